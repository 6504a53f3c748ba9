#pragma once
// The picture-format registry: an ordered list of formats, each an extension with a description, a factory
// for its picture class, a load-only flag and an optional content sniffer. An entry may also carry a factory
// for a picture class that is not a pixel container (a TGraphic such as the JPEG picture class of the image
// library, which keeps the encoded file and decodes on demand); CreatePictureForFile prefers that class. Extensions are compared
// upper-cased and may be given as "JPG", ".jpg" or "*.jpg". The built-in formats come from the format table
// of the codecs (RegisterBuiltinGraphicFormats, codecs/format_table.h); the image library adds its own at
// start-up. All functions are safe to call from any thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/dib_graphic.h"

namespace vx {

using TGraphicFactory = std::function<std::unique_ptr<TDibGraphic>()>;
using TPictureFactory = std::function<std::unique_ptr<TGraphic>()>;
// True when the stream starts with this format; must leave the stream's position where it was.
using TGraphicSniffer = bool (*)(TStream& stream);

struct TGraphicFormat {
    std::string Extension;    // upper-case, without the dot: "JPG"
    std::string Description;  // "JPEG Image File"
    TGraphicFactory Factory;
    bool LoadOnly = false;
    TGraphicSniffer Sniff = nullptr;
    TPictureFactory PictureFactory = {};  // empty: the extension has no picture class of its own
};

// A factory for a picture class: NewGraphic<TPngGraphic>.
template <typename T>
std::unique_ptr<TDibGraphic> NewGraphic() {
    return std::make_unique<T>();
}

// A factory for a picture class that is not a pixel container: NewPicture<TJPEGImage>.
template <typename T>
std::unique_ptr<TGraphic> NewPicture() {
    return std::make_unique<T>();
}

// "jpg", ".jpg", "*.jpg" -> "JPG"; the extension of a file name is taken by ExtensionOf.
std::string NormalizeExtension(const std::string& extensionOrPattern);
// The upper-cased extension of a file name with its dot (".JPG"), or "" when it has none.
std::string ExtensionOf(const std::string& fileName);

// Appends a format. A second entry for an extension already registered is ignored (returns false).
bool RegisterGraphicFormat(TGraphicFormat format);
bool RegisterGraphicFormat(const std::string& extension, const std::string& description, TGraphicFactory factory,
                           bool loadOnly = false, TGraphicSniffer sniff = nullptr);
void UnregisterGraphicFormat(const std::string& extension);
bool IsGraphicFormatRegistered(const std::string& extensionOrPattern);
std::optional<TGraphicFormat> FindGraphicFormat(const std::string& extensionOrPattern);
// Every entry, in registration order.
std::vector<TGraphicFormat> GraphicFormats();

// A new empty picture of the class registered for the extension, or null when none is.
std::unique_ptr<TDibGraphic> CreateGraphicForExtension(const std::string& extensionOrPattern);
// The picture class for a file name's extension, or null.
std::unique_ptr<TDibGraphic> CreateGraphicForFile(const std::string& fileName);
// Registers a picture class for an extension. The extension's entry carries it from then on (a later
// registration replaces an earlier class); an extension without an entry gets a new one at the end, with no
// container class.
void RegisterPictureClass(const std::string& extension, const std::string& description, TPictureFactory factory);
// Takes the picture class off the extension; an entry left with no class at all is removed.
void UnregisterPictureClass(const std::string& extension);
// A new empty picture for the extension: of its picture class when one is registered, else of its container
// class, else null.
std::unique_ptr<TGraphic> CreatePictureForExtension(const std::string& extensionOrPattern);
std::unique_ptr<TGraphic> CreatePictureForFile(const std::string& fileName);
// The first registered format whose sniffer recognises the stream (position left unchanged).
std::optional<TGraphicFormat> SniffGraphicFormat(TStream& stream);

// "*.jpg;*.jpeg;*.png..." in registration order, each pattern once.
std::string GraphicFileMask();
// Upper-cased extensions with the dot (".JPG"), each once, in registration order.
std::vector<std::string> GraphicExtensionList();
// An open-dialog filter in Qt's form: "All pictures (*.jpg *.JPG ...);;JPEG Image File (*.jpg *.JPG
// *.jpeg *.JPEG);;...": the first entry lists every pattern, then one entry per description in order of
// first appearance. Both letter cases are given since file names on Linux are case-sensitive.
std::string GraphicFilter(const std::string& allCaption = "All pictures");

// Extensions that can be read but not written, besides the formats registered load-only (the image library
// adds those of formats it may not register, such as the RAW extensions).
void AddLoadOnlyExtension(const std::string& extension);
void SetLoadOnlyExtensions(const std::vector<std::string>& extensions);

// Whether the file's extension is that of a registered format.
bool IsSupportedImageFile(const std::string& fileName);
// Whether the file's extension is not a load-only one (an unknown extension counts as writable).
bool IsWritableImageFormat(const std::string& fileName);

// Clears every entry and the load-only list (tests).
void ResetGraphicRegistry();

}  // namespace vx
