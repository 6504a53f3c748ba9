// Fuzzes the stored signature caption: a caption model's text read as the main window reads its "Caption"
// setting, then every caption drawn on a small picture.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "imaging/captions.h"
#include "picture_fuzz.h"

namespace {
void EnsureGui() {
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "caption_model";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureGui();
    vx::fuzzing::CapPictureSize();
    auto* model = vx::Construct<vx::TImageCaptionModel>();
    try {
        model->SetAsText(std::string(reinterpret_cast<const char*>(data), size));
        for (int i = 0; i < model->Captions()->Count(); ++i) {
            vx::TBitmap picture;
            picture.NewImage(24, 16, vx::ifTrueColor);
            try {
                model->Captions()->GetItem(i)->Draw(&picture);
            } catch (const vx::Exception&) {
            }
        }
    } catch (const vx::Exception&) {
    }
    vx::FreeObject(model);
    return 0;
}
