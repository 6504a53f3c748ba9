/*
 * Holds a file's bytes in a model object, shows them as a preview and writes them back to disk.
 * The bytes enter through the "ResourceData" stream property or by assignment and stay in data_.
 * The extension, stored apart from the name, picks the decoder for the preview and ends the file
 * name on disk. LoadPicture fills a picture that the caller passes in, and the collection's
 * SaveToFolder hands its items in turn to the item's own SaveToFolder.
 */
#include "framework/html_resources.h"

#include <filesystem>

#include "framework/public_unit.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/rtl/sysutils.h"

namespace vx {

// The extension is compared with its dot, so "logo.Png" is looked up as ".PNG" and the registered
// entries have to carry the dot too.
bool IsRegisteredGraphicExt(const std::string& fileName) {
    std::string ext = std::filesystem::path(fileName).extension().string();
    if (ext.empty()) return false;
    ext = UpperCase(ext);
    const TStringList& list = GraphicExtensions();
    for (const std::string& e : list.Strings())
        if (UpperCase(e) == ext) return true;
    return false;
}

const TClassInfo& THTMLResource::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<THTMLResource>("THTMLResource", &TXOMObject::StaticClass())
            .Str("ResourceName", &THTMLResource::ResourceName, &THTMLResource::SetResourceName)
            .Obj<TPicture>("Picture", &THTMLResource::Picture, nullptr, true)
            .Int("DisplayHeight", &THTMLResource::DisplayHeight, &THTMLResource::SetDisplayHeight)
            .Str("Extension", &THTMLResource::Extension, &THTMLResource::SetExtension)
            .Register();
    return info;
}

// The null test keeps an existing picture, but the height goes back to 21 whenever this runs.
void THTMLResource::AfterConstruction() {
    if (!picture_) picture_ = Construct<TPicture>();
    displayHeight_ = 21;
    TXOMObject::AfterConstruction();
}

THTMLResource::~THTMLResource() {
    delete picture_;
}

void THTMLResource::DefineProperties(TFiler& filer) {
    TXOMObject::DefineProperties(filer);
    // Reading replaces the old bytes instead of adding to them and leaves data_ at its start for
    // the next reader.
    filer.DefineBinaryProperty(
        "ResourceData",
        [this](TStream& in) {
            data_.Clear();
            data_.CopyFrom(in, 0);
            data_.SetPosition(0);
        },
        [this](TStream& out) { out.WriteBytes(data_.Bytes()); }, true);  // also when empty
}

// The bytes are not among the properties registered in StaticClass, so they are copied by hand.
// Without the test against this, Clear would empty the source before it is read.
void THTMLResource::AssignFrom(const TPersistent* source) {
    TXOMObject::AssignFrom(source);
    if (const auto* src = dynamic_cast<const THTMLResource*>(source); src && src != this) {
        data_.Clear();
        data_.WriteBytes(src->data_.Bytes());
        data_.SetPosition(0);
    }
}

namespace {
// Without data, or when the named bitmap is not found, the picture gets a plain 32 by 32 bitmap.
void Placeholder(TPicture* picture, bool hasData) {
    auto bitmap = std::make_unique<TBitmap>();
    const TDibGraphic* resourceFile = hasData ? PublicBitmap("RESOURCEFILE") : nullptr;
    if (resourceFile)
        bitmap->Assign(*resourceFile);
    else
        bitmap->SetSize(32, 32);
    picture->SetGraphic(std::move(bitmap));
}
}  // namespace

bool THTMLResource::LoadPicture(TPicture* picture) {
    if (!picture) return false;
    picture->Clear();
    const bool hasData = data_.Size() > 0;
    try {
        // The "*" stands in for a base name: std::filesystem sees no extension in a bare ".png",
        // but finds ".png" in "*.png". An extension stored without its dot ends in the
        // placeholder.
        if (!IsRegisteredGraphicExt("*" + extension_) || !hasData) {
            Placeholder(picture, hasData);
            return false;
        }
        std::unique_ptr<TDibGraphic> g = CreateGraphicForExtension(extension_);
        if (!g) {
            Placeholder(picture, hasData);
            return false;
        }
        TReadOnlyMemoryStream in(data_.Memory(), data_.Size());
        g->LoadFromStream(in);
        auto* gif = dynamic_cast<TGifGraphic*>(g.get());
        // A GIF with no frames at all is turned down here too, as is a graphic with an empty side.
        if ((gif && gif->FrameCount() != 1) || g->Width() == 0 || g->Height() == 0) {
            Placeholder(picture, hasData);  // animated GIFs are not previewed
            return false;
        }
        picture->SetGraphic(std::move(g));
        return true;
    } catch (const std::exception&) {
        // A decoder that throws on damaged bytes ends here; the half-loaded graphic is freed and
        // never reached the picture.
        Placeholder(picture, hasData);
        return false;
    }
}

void THTMLResource::SaveToFolder(const std::string& folder, const std::string& prefix, std::string& fileName) {
    // The joined name is what gets checked, so a separator in the prefix, the name or the
    // extension is caught alike. Prefix "a_", name "logo" and extension ".png" give "a_logo.png".
    const std::string leaf = prefix + resourceName_ + extension_;
    // Stored names choose a file inside the folder only: no separator, not "." or "..".
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos ||
        leaf.find('\\') != std::string::npos || leaf.find('\0') != std::string::npos) {
        fileName.clear();
        throw EFCreateError("Invalid resource name: " + leaf);
    }
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += leaf;
    try {
        std::filesystem::create_directories(folder.empty() ? std::string(".") : folder);
        WriteFileAtomic(path, data_.Bytes());
        // Set last, so the caller sees a path only once the file is written.
        fileName = path;
    } catch (const std::filesystem::filesystem_error& e) {
        fileName.clear();
        throw EFCreateError("Cannot create folder " + folder + ": " + e.code().message());
    } catch (...) {
        fileName.clear();
        throw;
    }
}

const TClassInfo& THTMLResources::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<THTMLResources>("THTMLResources", &TXOMClass::StaticClass()).Register();
    return info;
}

// An item that throws ends the loop, leaving earlier files in place and later ones unwritten.
void THTMLResources::SaveToFolder(const std::string& folder) {
    for (int i = 0; i < Count(); ++i) {
        std::string written;
        GetItem(i)->SaveToFolder(folder, "", written);
    }
}

// Letter case is ignored; among equal names the first in the collection wins, and null means none.
THTMLResource* THTMLResources::FindByName(const std::string& name) const {
    const std::string wanted = AnsiUpperCase(name);
    for (int i = 0; i < Count(); ++i)
        if (AnsiUpperCase(GetItem(i)->ResourceName()) == wanted) return GetItem(i);
    return nullptr;
}

}  // namespace vx
