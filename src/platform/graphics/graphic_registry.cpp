// The picture-format registry.
#include "platform/graphics/graphic_registry.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace vx {

namespace {

// Keeps one ordered list of picture formats and one set of load-only extensions for the whole
// process, both guarded by the same mutex. Extensions are normalised before they are stored or
// searched for, so matching is plain string equality. Lookups hand out copies of entries, which
// lets factories and sniffers run after the lock is released and call back into the registry. The
// list's order decides which sniffer is tried first and how masks and filters are arranged.
struct Registry {
    std::mutex lock;
    std::vector<TGraphicFormat> formats;
    std::set<std::string> loadOnly;
};

// The local static is built on first use, so formats can be registered during static
// initialisation, and concurrent first calls still create one registry.
Registry& TheRegistry() {
    static Registry* registry = new Registry;  // lives to the end of the process: lookups may run at exit
    return *registry;
}

// Changes ASCII letters only, whatever the locale; the bytes of other UTF-8 characters pass
// through unchanged.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The caller must hold the lock and pass a normalised extension. The pointer leads into the
// vector, so it is good only until the lock is released or the list changes.
const TGraphicFormat* FindLocked(Registry& r, const std::string& ext) {
    for (const auto& f : r.formats)
        if (f.Extension == ext) return &f;
    return nullptr;
}

}  // namespace

// Removes at most one star and then one dot, in that order: "*.jpg" becomes ".jpg", then "jpg",
// then "JPG". Inputs such as "*." come out empty, which the registering functions refuse.
std::string NormalizeExtension(const std::string& extensionOrPattern) {
    std::string s = extensionOrPattern;
    if (s.rfind("*", 0) == 0) s.erase(0, 1);
    if (s.rfind(".", 0) == 0) s.erase(0, 1);
    return Upper(s);
}

std::string ExtensionOf(const std::string& fileName) {
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a directory: in "/a.b/file" the dot is at 2 and the
    // slash at 4, so there is no extension. With several dots the last one counts, and "x.tar.gz"
    // gives ".GZ".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Upper(fileName.substr(dot));
}

bool RegisterGraphicFormat(TGraphicFormat format) {
    format.Extension = NormalizeExtension(format.Extension);
    if (format.Extension.empty()) return false;
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // The check and the append share one lock, so two threads registering the same extension
    // cannot both add it.
    if (FindLocked(r, format.Extension)) return false;
    r.formats.push_back(std::move(format));
    return true;
}

bool RegisterGraphicFormat(const std::string& extension, const std::string& description, TGraphicFactory factory,
                           bool loadOnly, TGraphicSniffer sniff) {
    return RegisterGraphicFormat(TGraphicFormat{extension, description, std::move(factory), loadOnly, sniff});
}

void UnregisterGraphicFormat(const std::string& extension) {
    const std::string ext = NormalizeExtension(extension);
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    std::erase_if(r.formats, [&](const TGraphicFormat& f) { return f.Extension == ext; });
}

bool IsGraphicFormatRegistered(const std::string& extensionOrPattern) {
    return FindGraphicFormat(extensionOrPattern).has_value();
}

std::optional<TGraphicFormat> FindGraphicFormat(const std::string& extensionOrPattern) {
    const std::string ext = NormalizeExtension(extensionOrPattern);
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // The entry is copied while the lock is still held, since another thread may change the list
    // as soon as it is released.
    if (const TGraphicFormat* f = FindLocked(r, ext)) return *f;
    return std::nullopt;
}

std::vector<TGraphicFormat> GraphicFormats() {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    return r.formats;
}

std::unique_ptr<TDibGraphic> CreateGraphicForExtension(const std::string& extensionOrPattern) {
    auto f = FindGraphicFormat(extensionOrPattern);
    // An entry made by RegisterPictureClass may have no container factory, and calling an empty
    // std::function would throw.
    if (!f || !f->Factory) return nullptr;
    return f->Factory();
}

std::unique_ptr<TDibGraphic> CreateGraphicForFile(const std::string& fileName) {
    const std::string ext = ExtensionOf(fileName);
    if (ext.empty()) return nullptr;
    return CreateGraphicForExtension(ext);
}

void RegisterPictureClass(const std::string& extension, const std::string& description, TPictureFactory factory) {
    const std::string ext = NormalizeExtension(extension);
    if (ext.empty() || !factory) return;
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    for (auto& f : r.formats) {
        if (f.Extension != ext) continue;
        f.PictureFactory = std::move(factory);
        return;
    }
    // The null container factory marks an entry that exists only for its picture class;
    // UnregisterPictureClass relies on it to decide what to remove.
    TGraphicFormat format{ext, description, nullptr};
    format.PictureFactory = std::move(factory);
    r.formats.push_back(std::move(format));
}

void UnregisterPictureClass(const std::string& extension) {
    const std::string ext = NormalizeExtension(extension);
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    for (auto& f : r.formats)
        if (f.Extension == ext) f.PictureFactory = nullptr;
    // Runs after the picture factory is cleared, so what it removes has no class left; an entry
    // with a container factory stays in its place.
    std::erase_if(r.formats, [&](const TGraphicFormat& f) { return f.Extension == ext && !f.Factory; });
}

std::unique_ptr<TGraphic> CreatePictureForExtension(const std::string& extensionOrPattern) {
    auto f = FindGraphicFormat(extensionOrPattern);
    if (!f) return nullptr;
    if (f->PictureFactory) return f->PictureFactory();
    if (f->Factory) return f->Factory();
    return nullptr;
}

std::unique_ptr<TGraphic> CreatePictureForFile(const std::string& fileName) {
    const std::string ext = ExtensionOf(fileName);
    if (ext.empty()) return nullptr;
    return CreatePictureForExtension(ext);
}

std::optional<TGraphicFormat> SniffGraphicFormat(TStream& stream) {
    // Iterates over a snapshot, so sniffers read the stream without holding the registry lock.
    for (const auto& f : GraphicFormats()) {
        if (!f.Sniff) continue;
        const int64_t pos = stream.Position();
        bool hit = false;
        try {
            hit = f.Sniff(stream);
        } catch (const Exception&) {
            hit = false;
        }
        // Restored after a hit, a miss or a caught exception, so the next sniffer, or the caller's
        // loader, starts from the same place.
        stream.SetPosition(pos);
        if (hit) return f;
    }
    return std::nullopt;
}

std::string GraphicFileMask() {
    std::string mask;
    for (const auto& f : GraphicFormats()) {
        if (!mask.empty()) mask += ';';
        // No duplicate check is needed, because registration keeps one entry per extension.
        mask.append("*.").append(Lower(f.Extension));
    }
    return mask;
}

std::vector<std::string> GraphicExtensionList() {
    std::vector<std::string> out;
    for (const auto& f : GraphicFormats()) {
        const std::string e = "." + f.Extension;
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    }
    return out;
}

std::string GraphicFilter(const std::string& allCaption) {
    const auto formats = GraphicFormats();
    // Gives both letter cases of one extension: "JPG" becomes "*.jpg *.JPG".
    auto patterns = [](const std::string& ext) {
        std::string p("*.");
        p.append(Lower(ext)).append(" *.").append(ext);
        return p;
    };
    std::string all;
    std::vector<std::pair<std::string, std::string>> groups;  // description, patterns
    for (const auto& f : formats) {
        if (!all.empty()) all += ' ';
        all += patterns(f.Extension);
        // A linear search over a vector keeps the groups in order of first appearance. JPG and
        // JPEG entries with the same description end up in one group with four patterns.
        auto it = std::find_if(groups.begin(), groups.end(), [&](auto& g) { return g.first == f.Description; });
        if (it == groups.end())
            groups.emplace_back(f.Description, patterns(f.Extension));
        else
            it->second.append(" ").append(patterns(f.Extension));
    }
    std::string filter = allCaption;
    filter.append(" (").append(all).append(")");
    for (const auto& [description, pats] : groups)
        filter.append(";;").append(description).append(" (").append(pats).append(")");
    return filter;
}

void AddLoadOnlyExtension(const std::string& extension) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    r.loadOnly.insert(NormalizeExtension(extension));
}

void SetLoadOnlyExtensions(const std::vector<std::string>& extensions) {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // Clearing and refilling under one lock keeps other threads from seeing a partly filled set.
    r.loadOnly.clear();
    for (const auto& e : extensions) r.loadOnly.insert(NormalizeExtension(e));
}

bool IsSupportedImageFile(const std::string& fileName) {
    const std::string ext = ExtensionOf(fileName);
    return !ext.empty() && IsGraphicFormatRegistered(ext);
}

bool IsWritableImageFormat(const std::string& fileName) {
    // ExtensionOf keeps the dot while the stored extensions have none, so it is stripped before
    // the direct lookups below.
    const std::string ext = NormalizeExtension(ExtensionOf(fileName));
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // The set is asked first and overrides the entry's own flag, so a format registered as
    // writable can still be barred from saving.
    if (r.loadOnly.count(ext)) return false;
    const TGraphicFormat* f = FindLocked(r, ext);
    return !(f && f->LoadOnly);
}

void ResetGraphicRegistry() {
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    r.formats.clear();
    r.loadOnly.clear();
}

}  // namespace vx
