#pragma once
// The shared start-up and shut-down of subsystem 1 and the small services beside it: globals, the
// interface language, versions, the time-zone offset, the picture extension list, resources and the
// built-in pictures. main calls InitPublic after the common-functions unit and DonePublic before it ends.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/graphic.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/string_list.h"

namespace vx {

class TDibGraphic;

// The program-wide start-up lock (also taken by other units' init and done functions).
std::recursive_mutex& UnitInitLock();

// Globals set at start-up.
TStringList& GraphicExtensions();  // ".JPG", ... each once, in registry order
std::string AppVersion();
int TimeZoneOffset();
int CatalogThumbStorageLevel();
std::string CatalogDir();
bool UseVolumeCache();
bool ShowTips();
void SetShowTips(bool show);
// The twelve translated comparison names (nothing in this program reads them).
const std::vector<std::string>& ComparisonNames();

// Start-up routines in the order InitPublic runs them.
void InitLanguage();
void InitTimeZoneBias();
void BuildGraphicExtList();
void InitPublic();
void DonePublic();
bool PublicInitialized();

// The second start-up routine: root settings "Sleepy" and "NotifyKind" into globals nobody reads.
void InitSleepySettings();
bool Sleepy();
int NotifyKind();

// Four 16-bit numbers; all 0 for a file without a version (every file but the program here).
void GetFileVersion(const std::string& fileName, uint16_t& major, uint16_t& minor, uint16_t& release,
                    uint16_t& build);
// "major.minor.release", with ".build" only when build is not 0.
std::string GetAppVersion();
std::string FormatVersion(uint16_t major, uint16_t minor, uint16_t release, uint16_t build);

// Resources are the program's own files under Qt's ":/vendrix/"; a name must be a plain name.
bool ResourceExists(const std::string& name);
// Appends the resource's bytes and rewinds the stream; nothing when the resource or the stream is missing.
void LoadResourceToStream(const std::string& name, const std::string& type, TStream* stream);
// Decodes the built-in JPEG "SAMPLEIMAGE" into the picture; nothing for a null picture.
void LoadSampleImage(TGraphic* picture);
// A bitmap loaded at start-up ("RESOURCEFILE", "FOLDER", ...), or null.
const TDibGraphic* PublicBitmap(const std::string& name);

// Cursor images registered at start-up: 31 "FOOTPRINT", 30 "NOCURSOR" (the UI makes cursors of them).
struct TCursorImage {
    std::vector<uint8_t> Png;
    int HotX = 0;
    int HotY = 0;
};
const TCursorImage* RegisteredCursor(int number);

}  // namespace vx
