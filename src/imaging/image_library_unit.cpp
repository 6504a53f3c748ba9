/*
 * Starts and stops the image library and holds the values the rest of the program asks it for: the
 * default user and the paths of the colour profiles. Starts are counted, so the first one does the
 * work and the last matching stop undoes it. Start, stop and the path getters share one state
 * under UnitInitLock. Outside a start and its stop the paths are empty and there is no default
 * user.
 */
#include "imaging/image_library_unit.h"

#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "imaging/catalog_user.h"
#include "imaging/effect_objects.h"
#include "imaging/image_library.h"
#include "platform/rtl/file_names.h"

namespace vx {

namespace {

constexpr const char* kDefaultUserGuid = "{6C0D41E8-8F0C-489A-8904-2741F1FB70BE}";
constexpr const char* kSrgbFileName = "sRGB Color Space Profile.icm";

// Filled by the first InitImageLibrary and emptied by the last DoneImageLibrary. The state owns
// defaultUser.
struct TLibraryState {
    int initCount = 0;
    TzqUser* defaultUser = nullptr;
    std::string profileFolder;
    std::string adobeRgb;
    std::string srgb;
    std::string lastEmbedded;
};

TLibraryState& State() {
    static TLibraryState state;
    return state;
}

// $XDG_DATA_HOME/icc/, the freedesktop place for a user's colour profiles.
std::string UserProfileFolder() {
    std::string base;
    // A relative XDG_DATA_HOME is ignored, as the XDG rules demand an absolute path. Next comes
    // HOME, and /tmp when neither is usable.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0]) {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp";
    }
    return IncludeTrailingPathDelimiter(base) + "icc/";
}

// The colour profiles' home must exist for the conversions, but a start without it still runs.
void MakeFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
}

// The sRGB profile Windows ships is missing here; LittleCMS builds the same space.
void ProvideSrgbProfile(const std::string& fileName) {
    // An existing file is never overwritten, so a profile the user put there stays.
    if (FileExists(fileName)) return;
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile) return;
    cmsUInt32Number size = 0;
    std::vector<uint8_t> bytes;
    // Two passes: the call without a buffer yields the size, the second fills the bytes. If either
    // fails, bytes is empty and no file is written.
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
    }
    cmsCloseProfile(profile);
    if (bytes.empty()) return;
    try {
        WriteFileAtomic(fileName, bytes);
    } catch (const std::exception&) {
        // A read-only or missing folder leaves the conversions without a default profile.
    }
}

}  // namespace

void InitImageLibrary() {
    std::lock_guard guard(UnitInitLock());
    TLibraryState& s = State();
    // The first call sees 0 and goes on; a second sees 1, leaves the count at 2 and returns.
    if (s.initCount++ > 0) return;
    if (!s.defaultUser) {
        s.defaultUser = Construct<TzqUser>();
        s.defaultUser->SetGUID(kDefaultUserGuid);
        s.defaultUser->UserName = "Admin";
        s.defaultUser->FullUserName = "Administrator";
    }
    s.profileFolder = UserProfileFolder();
    MakeFolder(s.profileFolder);
    s.adobeRgb = ReadRegistryString("ICM", "AdobeFileName", s.profileFolder + "adod6522.icm");
    const std::string defaultSrgb = s.profileFolder + kSrgbFileName;
    s.srgb = ReadRegistryString("ICM", "sRGBFileName", defaultSrgb);
    s.lastEmbedded = s.profileFolder + "Lumoria Last Embedded Profile.icm";
    // A path the user set for another sRGB profile is left alone; only the default file is
    // generated.
    if (s.srgb == defaultSrgb) ProvideSrgbProfile(s.srgb);
    BuildEffectTable();
    InitImageItems();
}

void DoneImageLibrary() {
    std::lock_guard guard(UnitInitLock());
    TLibraryState& s = State();
    // With a count of 2 the call just lowers it to 1; the next reaches 0 and clears up. A surplus
    // call finds 0 and returns, so the count cannot go negative.
    if (s.initCount == 0 || --s.initCount > 0) return;
    FreeAndNil(s.defaultUser);
    s.profileFolder.clear();
    s.adobeRgb.clear();
    s.srgb.clear();
    s.lastEmbedded.clear();
    ClearEffectTable();
    DoneImageItems();
}

bool ImageLibraryInitialized() {
    std::lock_guard guard(UnitInitLock());
    return State().initCount > 0;
}

// The library keeps ownership: callers must not free the user or keep the pointer past the last
// DoneImageLibrary.
TzqUser* DefaultUser() {
    return State().defaultUser;
}
// Returns a copy made under the lock, so the caller's string outlives the clearing in
// DoneImageLibrary.
std::string ColorProfileFolder() {
    std::lock_guard guard(UnitInitLock());
    return State().profileFolder;
}
std::string AdobeRgbProfileName() {
    std::lock_guard guard(UnitInitLock());
    return State().adobeRgb;
}
std::string SrgbProfileName() {
    std::lock_guard guard(UnitInitLock());
    return State().srgb;
}
std::string LastEmbeddedProfileName() {
    std::lock_guard guard(UnitInitLock());
    return State().lastEmbedded;
}

}  // namespace vx
