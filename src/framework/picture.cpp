#include "framework/picture.h"

#include "platform/graphics/graphic_registry.h"

namespace vx {

const TClassInfo& TPicture::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPicture>("TPicture", &TPersistent::StaticClass()).Register();
    return info;
}

std::unique_ptr<TDibGraphic> CreateGraphicByClassName(const std::string& className) {
    if (className == "TBitmap") return std::make_unique<TBitmap>();
    if (className == "TDibGraphic") return std::make_unique<TDibGraphic>();
    for (const TGraphicFormat& format : GraphicFormats()) {
        if (!format.Factory) continue;
        std::unique_ptr<TDibGraphic> g = format.Factory();
        if (g && g->ClassName() == className) return g;
    }
    return nullptr;
}

void TPicture::Assign(const TPersistent* source) {
    const auto* src = dynamic_cast<const TPicture*>(source);
    if (!src) {
        if (!source) {
            Clear();
            return;
        }
        TPersistent::Assign(source);
        return;
    }
    if (src == this) return;
    if (!src->graphic_) {
        Clear();
        return;
    }
    std::unique_ptr<TDibGraphic> copy = CreateGraphicByClassName(src->graphic_->ClassName());
    if (!copy) copy = std::make_unique<TBitmap>();
    copy->Assign(*src->graphic_);
    graphic_ = std::move(copy);
}

void TPicture::DefineProperties(TFiler& filer) {
    filer.DefineBinaryProperty(
        "Data",
        [this](TStream& in) {
            // A preview that cannot be read leaves the picture empty; it is rebuilt from its source anyway.
            try {
                uint8_t length = 0;
                if (in.Read(&length, 1) != 1) return;
                std::string name(length, '\0');
                in.ReadBuffer(name.data(), length);
                std::unique_ptr<TDibGraphic> g = CreateGraphicByClassName(name);
                if (!g) return;
                g->LoadFromStream(in);
                graphic_ = std::move(g);
            } catch (const Exception&) {
                graphic_.reset();
            }
        },
        [this](TStream& out) {
            std::string name = graphic_->ClassName();
            uint8_t length = static_cast<uint8_t>(name.size());
            out.WriteBuffer(&length, 1);
            out.WriteBuffer(name.data(), length);
            graphic_->SaveToStream(out);
        },
        graphic_ && !graphic_->Empty());
}

}  // namespace vx
