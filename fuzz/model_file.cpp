// Fuzzes model-file loading: the input as a plain or deflated component stream, then as the text form, into
// a model with classes, a relation and every property kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/xom_model.h"
#include "imaging/batch_effects.h"
#include "imaging/image_collections.h"
#include "imaging/image_item.h"

namespace {

// Item class of the fuzzed model. Six fields are published through StaticClass as properties of
// different kinds, while the blob goes through DefineProperties, so input that names them reaches
// both the registered setters and the binary callbacks.
class TFuzzItem : public vx::TXOMObject {
public:
    VX_CLASS_INFO()
    int count = 0;
    bool flag = false;
    double when = 0;
    std::string text;
    std::vector<std::string> lines;
    vx::Variant value;
    std::vector<uint8_t> blob;
    void DefineProperties(vx::TFiler& filer) override {
        // The blob is absent from the class info and exists only through these two callbacks. The
        // reader sizes its read by the stream it is handed, so that stream has to hold the blob
        // and nothing else.
        filer.DefineBinaryProperty(
            "Blob", [this](vx::TStream& s) { blob = s.ReadBytes(s.Size()); },
            [this](vx::TStream& s) { s.WriteBytes(blob); }, true);
    }
};

// Model the input is loaded into: a class of TFuzzItem, a relation from that class to itself, and
// an image collection. StaticClass publishes all three by name.
class TFuzzModel : public vx::TXOMModel {
public:
    VX_CLASS_INFO()
    TFuzzModel() : vx::TXOMModel(nullptr) {}
    vx::TXOMClass* Items = nullptr;
    vx::TXOMRelation* Links = nullptr;
    vx::TImageItems* Images = nullptr;
    // The base runs first, then the classes, then the relation, because SetRelation takes Items as
    // both of its ends and would get null if it ran earlier.
    void AfterConstruction() override {
        vx::TXOMModel::AfterConstruction();
        CreateClassOnce(Items, TFuzzItem::StaticClass(), "Items", vx::kClassOwnRelations, this);
        CreateClassOnce(Images, "Images", 0, this);
        // The null check keeps a repeated call from building a second relation over the first.
        if (!Links) {
            Links = vx::Construct<vx::TXOMRelation>(TFuzzItem::StaticClass(), "Links", "", "", this);
            Links->SetRelation(Items, Items, nullptr, vx::kRelationRestrict);
        }
    }
};

const vx::TClassInfo& TFuzzItem::StaticClass() {
    // The function-local static makes registration run once, on the first call. Asking for the
    // parent's class info in the argument gets that ready before this class is built.
    static const vx::TClassInfo& info =
        vx::TClassBuilder<TFuzzItem>("TFuzzItem", &vx::TXOMObject::StaticClass())
            .Int(
                "Count", [](const TFuzzItem& o) { return o.count; }, [](TFuzzItem& o, int v) { o.count = v; })
            .Bool(
                "Flag", [](const TFuzzItem& o) { return o.flag; }, [](TFuzzItem& o, bool v) { o.flag = v; })
            .DateTime(
                "When", [](const TFuzzItem& o) { return o.when; }, [](TFuzzItem& o, double v) { o.when = v; })
            .Str(
                "Text", [](const TFuzzItem& o) { return o.text; },
                [](TFuzzItem& o, const std::string& v) { o.text = v; })
            .Strings(
                "Lines", [](const TFuzzItem& o) { return o.lines; },
                [](TFuzzItem& o, const std::vector<std::string>& v) { o.lines = v; })
            .Var(
                "Value", [](const TFuzzItem& o) { return o.value; },
                [](TFuzzItem& o, const vx::Variant& v) { o.value = v; })
            .Register();
    return info;
}

const vx::TClassInfo& TFuzzModel::StaticClass() {
    // These properties have a getter but nullptr where TFuzzItem's have a setter, so no code here
    // replaces the objects made in AfterConstruction.
    static const vx::TClassInfo& info = vx::TClassBuilder<TFuzzModel>("TFuzzModel", &vx::TXOMModel::StaticClass())
                                            .Obj<vx::TXOMClass>(
                                                "Items", [](const TFuzzModel& m) { return m.Items; }, nullptr, true)
                                            .Obj<vx::TXOMRelation>(
                                                "Links", [](const TFuzzModel& m) { return m.Links; }, nullptr, true)
                                            .Obj<vx::TImageItems>(
                                                "Images", [](const TFuzzModel& m) { return m.Images; }, nullptr, true)
                                            .Register();
    return info;
}

}  // namespace

// The same bytes go through three models in turn. Each is built before its try blocks and freed
// after them, so a load that throws a vx::Exception still reaches FreeObject; any other exception
// type escapes and ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* model = vx::Construct<TFuzzModel>();
    for (bool compressed : {false, true}) {
        try {
            // A fresh stream per pass starts again at the first byte. The model is not fresh: the
            // deflated pass loads into whatever the plain pass left, even one that threw halfway.
            vx::TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
            model->LoadModelFromStream(in, compressed);
            vx::TMemoryStream out;
            // Reached only when the load did not throw, and written in the same form that was
            // read.
            model->SaveModelToStream(out, compressed);
        } catch (const vx::Exception&) {
        }
    }
    try {
        // Runs on the model already used by both stream passes, in its own try so that their
        // failures cannot skip it.
        model->SetAsText(std::string(reinterpret_cast<const char*>(data), size));
        model->GetAsText();
    } catch (const vx::Exception&) {
    }
    vx::FreeObject(model);
    auto* images = vx::Construct<vx::TImageModel>();
    for (bool compressed : {false, true}) {
        try {
            vx::TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
            images->LoadModelFromStream(in, compressed);
            vx::TMemoryStream out;
            images->SaveModelToStream(out, compressed);
        } catch (const vx::Exception&) {
        }
    }
    vx::FreeObject(images);
    auto* batch = vx::Construct<vx::TBatchEffectProcessor>();
    try {
        vx::TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
        // Only the deflated form is tried here, and nothing is saved.
        batch->LoadModelFromStream(in, true);
    } catch (const vx::Exception&) {
    }
    vx::FreeObject(batch);
    return 0;
}
