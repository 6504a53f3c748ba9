// Fuzzes stored frame designs: a model of designs read from its component stream (mask and texture
// streams included), then every design rendered onto a 24 x 16 picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gui_fuzz.h"
#include "imaging/frame_render.h"
#include "picture_fuzz.h"
#include "platform/codecs/format_table.h"

namespace {

// Gives the fuzzer a small model whose one collection, Designs, is filled from the input bytes and
// then rendered design by design. The collection is created in AfterConstruction and published
// under the same name in StaticClass, which is how the stream loader can reach it. Formats and the
// GUI are set up before any model exists.
class TFuzzDesigns : public vx::TXOMModel {
public:
    VX_CLASS_INFO()
    TFuzzDesigns() : vx::TXOMModel(nullptr) {}
    vx::TXOMClassOf<vx::TFrameDesign>* Designs = nullptr;
    void AfterConstruction() override {
        vx::TXOMModel::AfterConstruction();
        CreateClassOnce(Designs, vx::TFrameDesign::StaticClass(), "Designs", 0, this);
    }
};

const vx::TClassInfo& TFuzzDesigns::StaticClass() {
    static const vx::TClassInfo& info =
        vx::TClassBuilder<TFuzzDesigns>("TFuzzDesigns", &vx::TXOMModel::StaticClass())
            .Obj<vx::TXOMClass>(
                "Designs", [](const TFuzzDesigns& m) { return m.Designs; }, nullptr, true)
            .Register();
    return info;
}

void EnsureGui() {
    // The comma expression runs both steps in order, and the static makes them happen once per
    // process.
    static const bool ready = (vx::RegisterBuiltinGraphicFormats(), vx::fuzzing::EnsureGui("frame_design"), true);
    (void)ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureGui();
    vx::fuzzing::CapPictureSize();
    auto* model = vx::Construct<TFuzzDesigns>();
    try {
        vx::TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
        model->LoadModelFromStream(in, false);
        vx::TBitmap source;
        source.NewImage(24, 16, vx::ifTrueColor);
        // Column and row occupy separate bits, so every pixel differs: (23,15) gives 230 | 61440 =
        // 61670.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) source.SetPixelColor(x, y, static_cast<uint32_t>(x * 10 | y << 12));
        for (int i = 0; i < model->Designs->Count(); ++i) {
            vx::TBitmap target;
            // A design that throws is dropped alone; the next still gets its turn with a new
            // target.
            try {
                vx::ApplyFrameDesign(*model->Designs->GetItem(i), source, target);
            } catch (const vx::Exception&) {
            }
        }
    } catch (const vx::Exception&) {
    }
    // Reached after rejected input too, since both handlers swallow the project's exceptions.
    vx::FreeObject(model);
    return 0;
}
