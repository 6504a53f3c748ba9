/*
 * Holds the program-wide state and fills it at start-up from settings, embedded resources and the
 * system. InitPublic does the work once under a recursive lock, in an order where later steps use
 * earlier ones: the setting keys come first, then the language, then the translated texts. The
 * small accessors read the same state without taking the lock. DonePublic writes the tips setting
 * back and releases the pictures, after which InitPublic may run again.
 */
#include "framework/public_unit.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "framework/common_strings.h"
#include "framework/file_functions.h"
#include "framework/settings_store.h"
#include "framework/translation.h"
#include "framework/volume_info.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/codecs/png_graphic.h"
#include "platform/graphics/graphic_registry.h"

#ifndef VX_VERSION
// Used when the build does not define the version.
#define VX_VERSION "0.0.0"
#endif

namespace vx {

namespace {

// One instance holds these values; the initial ones are what the accessors return before
// InitPublic has run.
struct PublicState {
    bool Initialized = false;
    TStringList Extensions;
    std::string Version = "0.0.0";
    int TimeZone = 0;
    int ThumbStorageLevel = 3;
    std::string Catalog;
    bool VolumeCache = false;
    bool Tips = true;
    bool SleepyFlag = false;
    int Notify = 1;
    std::vector<std::string> Comparisons;
    std::map<std::string, std::unique_ptr<TDibGraphic>> Bitmaps;
    std::map<int, TCursorImage> Cursors;
};

PublicState& State() {
    // Allocated once and not deleted, so code running during static destruction can still use it.
    static auto* state = new PublicState;
    return *state;
}

// Refusing separators and dot names keeps the lookup inside the resource folder.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// ":/vendrix/NAME.*", the first file of that base name.
QString ResourcePath(const std::string& name) {
    if (!IsPlainName(name)) return {};
    const QDir dir(QStringLiteral(":/vendrix"));
    const QStringList hits = dir.entryList({QString::fromStdString(name) + QStringLiteral(".*")}, QDir::Files);
    return hits.isEmpty() ? QString() : dir.filePath(hits.first());
}

std::vector<uint8_t> ResourceBytes(const std::string& name) {
    QFile file(ResourcePath(name));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return std::vector<uint8_t>(data.begin(), data.end());
}

// Missing parts become 0, so "1.2" gives 1, 2, 0, 0. Parsing of a part stops at its first
// non-digit.
void ParseVersion(const char* text, uint16_t v[4]) {
    std::istringstream in(text);
    std::string part;
    for (int i = 0; i < 4; ++i) {
        v[i] = 0;
        if (std::getline(in, part, '.')) v[i] = static_cast<uint16_t>(std::strtoul(part.c_str(), nullptr, 10));
    }
}

std::string ProgramFile() {
    std::error_code ec;
    // If the link cannot be read the result is an empty path, which GetFileVersion treats as no
    // version.
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

void LoadBitmaps(PublicState& s) {
    static const char* const kNames[] = {"RESOURCEFILE", "FOLDER", "FOLDERUP", "SELECTED", "UNSELECTED",
                                         "CATALOG", "RATINGSTAR_0", "RATINGSTAR_1", "RATINGSTAR_2",
                                         "RATINGSTAR_3", "RATINGSTAR_4", "RATINGSTAR_5", "MENUBUMP", "PEN",
                                         "LOCK", "CHECK", "SPEAKER", "PREVIEW", "VERSION", "OFFLINE", "ONLINE"};
    for (const char* name : kNames) {
        auto bitmap = std::make_unique<TPngGraphic>();
        TMemoryStream stream(ResourceBytes(name));
        try {
            // An empty stream is not decoded. The entry is still stored, so PublicBitmap returns
            // an empty bitmap for a missing resource and null just for a name outside the list.
            if (stream.Size() > 0) bitmap->LoadFromStream(stream);
        } catch (const Exception&) {
            bitmap = std::make_unique<TPngGraphic>();  // a missing or damaged resource leaves it empty
        }
        const std::string n = name;
        if (n != "RESOURCEFILE" && n != "SELECTED" && n != "UNSELECTED") bitmap->SetTransparent(true);
        s.Bitmaps[n] = std::move(bitmap);
        // The version is set as a side effect of reaching this name; taking it out of the list
        // would leave AppVersion at "0.0.0".
        if (n == "FOLDERUP") s.Version = GetAppVersion();
    }
}

}  // namespace

// Recursive, so a thread that already holds it may call another start-up function that takes it
// too.
std::recursive_mutex& UnitInitLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

TStringList& GraphicExtensions() { return State().Extensions; }
std::string AppVersion() { return State().Version; }
int TimeZoneOffset() { return State().TimeZone; }
int CatalogThumbStorageLevel() { return State().ThumbStorageLevel; }
std::string CatalogDir() { return State().Catalog; }
bool UseVolumeCache() { return State().VolumeCache; }
bool ShowTips() { return State().Tips; }
void SetShowTips(bool show) { State().Tips = show; }
const std::vector<std::string>& ComparisonNames() { return State().Comparisons; }
bool PublicInitialized() { return State().Initialized; }
bool Sleepy() { return State().SleepyFlag; }
int NotifyKind() { return State().Notify; }

void InitLanguage() {
    std::string language = VarToStr(ReadRegistryValue("", "Language", Variant("")));
    // An absent or unknown code is replaced by the sole installed language, or by "en" when there
    // are none or several. The choice is stored, so the next start finds it.
    if (!IsLanguageCode(language)) {
        const std::vector<std::string> installed = InstalledLanguages();
        language = installed.size() == 1 ? installed.front() : "en";
        WriteRegistryValue("", "Language", Variant(language));
    }
    UseLanguage(language);
}

void InitTimeZoneBias() {
    // The platform's bias: minutes west of UTC in standard time; the offset is -(bias div 60), truncating.
    ::tzset();
    // timezone counts seconds west of UTC. For UTC+5:30 it is -19800, so the bias is -330 minutes
    // and the offset 5; the half hour is dropped.
    const long bias = ::timezone / 60;
    State().TimeZone = static_cast<int>(-(bias / 60));
}

void BuildGraphicExtList() {
    TStringList& list = State().Extensions;
    // Emptied first, so the list can be rebuilt without keeping old entries.
    list.Clear();
    TStringList patterns;
    SplitString(GraphicFileMask(), ";", patterns);
    for (const std::string& pattern : patterns.Strings()) {
        if (pattern.empty()) continue;
        std::string ext = ".";
        ext += NormalizeExtension(pattern);
        // A pattern that leaves nothing after the dot is skipped, and a repeated extension is
        // added once.
        if (ext.size() > 1 && list.IndexOf(ext) < 0) list.Add(ext);
    }
}

void GetFileVersion(const std::string& fileName, uint16_t& major, uint16_t& minor, uint16_t& release,
                    uint16_t& build) {
    uint16_t v[4] = {0, 0, 0, 0};
    std::error_code ec;
    const std::string self = ProgramFile();
    // The test is whether both paths lead to the same file, so a link to the program counts as
    // well. A path that cannot be examined gives false, and the four numbers stay 0.
    if (!self.empty() && std::filesystem::equivalent(fileName, self, ec)) ParseVersion(VX_VERSION, v);
    major = v[0], minor = v[1], release = v[2], build = v[3];
}

std::string FormatVersion(uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release);
    if (build != 0) text.append(".").append(std::to_string(build));
    return text;
}

std::string GetAppVersion() {
    uint16_t v[4];
    GetFileVersion(ProgramFile(), v[0], v[1], v[2], v[3]);
    return FormatVersion(v[0], v[1], v[2], v[3]);
}

bool ResourceExists(const std::string& name) { return !ResourcePath(name).isEmpty(); }

void LoadResourceToStream(const std::string& name, const std::string& /*type*/, TStream* stream) {
    if (!stream || !ResourceExists(name)) return;
    const std::vector<uint8_t> bytes = ResourceBytes(name);
    // Written after whatever the stream already holds; the rewind below then lets the caller read
    // from the start, earlier content included.
    stream->Seek(0, SeekOrigin::End);
    if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream->SetPosition(0);
}

void LoadSampleImage(TGraphic* picture) {
    if (!picture) return;
    TMemoryStream stream;
    LoadResourceToStream("SAMPLEIMAGE", "BINARY", &stream);
    // Decoding goes to a temporary, so the picture is touched just after it has succeeded.
    TJpegGraphic jpeg;
    jpeg.LoadFromStream(stream);
    picture->Assign(jpeg);
}

// The bitmap stays owned by the shared state; DonePublic destroys it, so the pointer must not be
// kept beyond that.
const TDibGraphic* PublicBitmap(const std::string& name) {
    auto& bitmaps = State().Bitmaps;
    const auto it = bitmaps.find(name);
    return it == bitmaps.end() ? nullptr : it->second.get();
}

// The pointer is valid until DonePublic empties the map.
const TCursorImage* RegisteredCursor(int number) {
    auto& cursors = State().Cursors;
    const auto it = cursors.find(number);
    return it == cursors.end() ? nullptr : &it->second;
}

void InitSleepySettings() {
    State().SleepyFlag = ReadRegistryValue("", "Sleepy", Variant(0)).AsInteger() != 0;
    State().Notify = ReadRegistryValue("", "NotifyKind", Variant(1)).AsInteger();
}

void InitPublic() {
    std::lock_guard guard(UnitInitLock());
    PublicState& s = State();
    // Tested under the lock: a second thread waits for a running start-up and then finds it done.
    if (s.Initialized) return;
    VolumeCacheLock();
    // Both keys must be set before InitLanguage, which makes the first read of a setting.
    SetCompanyKey("Sondrel");
    SetApplicationKey("QVB");
    InitLanguage();
    // DonePublic leaves these names in place, so a second start-up would otherwise add them twice.
    // The language must be chosen by now because the names are translated here.
    s.Comparisons.clear();
    for (const char* name : {"Equals", "Not Equals", "Contains", "Does Not Contain", "Starts With",
                             "Does Not Start With", "Ends With", "Dos Not End With", "Greater Than", "Smaller Than",
                             "Greater Than Or Equals", "Smaller Than Or Equals"})
        s.Comparisons.push_back(_(name));
    s.ThumbStorageLevel = ReadRegistryValue("Catalog", "CatalogThumbStorageLevel", Variant(3)).AsInteger();
    BuildGraphicExtList();
    LoadBitmaps(s);
    s.Tips = ReadRegistryValue("Tips", "Show", Variant(true)).AsBoolean();
    s.Cursors[31] = TCursorImage{ResourceBytes("FOOTPRINT"), 6, 28};
    s.Cursors[30] = TCursorImage{ResourceBytes("NOCURSOR"), 0, 0};
    const std::string programCatalog = ProgramFolder() + "/Catalog";
    s.Catalog = VarToStr(ReadRegistryValue("", "CatalogDir", Variant(programCatalog)));
    std::error_code ec;
    // A stored folder that no longer exists is replaced for this run; the setting itself is not
    // rewritten.
    if (!std::filesystem::is_directory(s.Catalog, ec)) s.Catalog = programCatalog;
    InitTimeZoneBias();
    InitSleepySettings();
    // Set last, so an exception in an earlier step leaves the unit uninitialized and the next call
    // repeats the whole start-up.
    s.Initialized = true;
}

void DonePublic() {
    std::lock_guard guard(UnitInitLock());
    PublicState& s = State();
    if (!s.Initialized) return;
    s.Bitmaps.clear();
    s.Cursors.clear();
    s.VolumeCache = false;
    // SetShowTips changes just the value in memory; this is where it reaches the settings.
    WriteRegistryValue("Tips", "Show", Variant(s.Tips));
    s.Extensions.Clear();
    s.Initialized = false;
}

}  // namespace vx
