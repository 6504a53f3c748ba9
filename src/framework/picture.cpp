/*
 * Copies and streams a picture whose concrete class is known only at run time. Both jobs turn on
 * the class name: it is looked up to make an empty graphic of that class, which is then filled by
 * assignment or from a stream. Streaming runs through two callbacks handed to the filer, and a
 * bitmap takes its own path there because its data carries a size in front.
 */
#include "framework/picture.h"

#include "platform/codecs/bmp_graphic.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {

const TClassInfo& TPicture::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPicture>("TPicture", &TPersistent::StaticClass()).Register();
    return info;
}

// The two fixed names are tested before the registry. For other names a graphic is built by one
// factory after another just to ask its class name, so the first match is returned and the
// rejected ones are destroyed.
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
    // The copy is finished before graphic_ is replaced, so an exception from Assign leaves the old
    // picture in place. A class that cannot be made by name falls back to TBitmap.
    std::unique_ptr<TDibGraphic> copy = CreateGraphicByClassName(src->graphic_->ClassName());
    if (!copy) copy = std::make_unique<TBitmap>();
    copy->Assign(*src->graphic_);
    graphic_ = std::move(copy);
}

namespace {
// A bitmap's data as the platform streams it: its size as four bytes, then the bitmap file.
void WriteBitmapData(const TDibGraphic& graphic, TStream& out) {
    TBitmapGraphic file;
    file.Assign(graphic);
    TMemoryStream bmp;
    file.SaveToStream(bmp);
    const auto size = static_cast<uint32_t>(bmp.Size());
    out.WriteBuffer(&size, 4);
    out.WriteBytes(bmp.Bytes());
}

// Reads that form, and also a bitmap file without the size in front (starting "BM").
std::unique_ptr<TDibGraphic> ReadBitmapData(TStream& in) {
    uint8_t head[2] = {0, 0};
    // The two bytes are only peeked at; going back lets either branch read from the start of the
    // data.
    const int64_t at = in.Position();
    in.Read(head, 2);
    in.SetPosition(at);
    TMemoryStream bmp;
    if (head[0] == 'B' && head[1] == 'M') {
        bmp.CopyFrom(in, in.Remaining());
    } else {
        uint32_t size = 0;
        in.ReadBuffer(&size, 4);
        // A zero size, or one beyond the end of the stream, gives null, which the caller stores as
        // an empty picture.
        if (size == 0 || size > in.Remaining()) return nullptr;
        bmp.CopyFrom(in, size);
    }
    bmp.SetPosition(0);
    TBitmapGraphic file;
    file.LoadFromStream(bmp);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(file);
    return bitmap;
}
}  // namespace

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
                if (name == "TBitmap") {
                    graphic_ = ReadBitmapData(in);
                    return;
                }
                std::unique_ptr<TDibGraphic> g = CreateGraphicByClassName(name);
                if (!g) return;
                g->LoadFromStream(in);
                graphic_ = std::move(g);
            } catch (const Exception&) {
                graphic_.reset();
            }
        },
        [this](TStream& out) {
            // The data is collected in memory first, so a failure halfway leaves no partial record
            // in the output.
            TMemoryStream data;
            try {
                std::string name = graphic_->ClassName();
                uint8_t length = static_cast<uint8_t>(name.size());
                data.WriteBuffer(&length, 1);
                data.WriteBuffer(name.data(), length);
                if (name == "TBitmap")
                    WriteBitmapData(*graphic_, data);
                else
                    graphic_->SaveToStream(data);
            } catch (const Exception&) {
                // A preview that cannot be written goes as no picture rather than failing the whole save.
                data.Clear();
                // One zero byte is a name of length 0, which keeps the record readable.
                data.WriteBytes({0});
            }
            out.WriteBytes(data.Bytes());
        },
        graphic_ && !graphic_->Empty());
}

}  // namespace vx
