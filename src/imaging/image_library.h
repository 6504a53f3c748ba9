#pragma once
// Unit-wide state of the image library: the lock around the short shared picture routines, the extension
// lists, the format registration run once at start, and the cached "ReadResolution" setting.
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/graphic_registry.h"

namespace vx {

// Re-entrant for the thread that holds it.
std::recursive_mutex& GraphicsLock();

// ".EPS", ".CRW", ... (22 entries) and ".THM", ".WAV", ... (7 entries), upper-case with the dot.
const std::vector<std::string>& LoadOnlyExtensions();
const std::vector<std::string>& CompanionExtensions();

// Set while a model is saved or an item's values are copied: PhotoDate then reads no file.
bool MetadataReadsSuppressed();
void SetMetadataReadsSuppressed(bool value);

// The picture classes the bridges provide; a kind without a factory is not registered.
enum class TLibraryClass { Bitmap, Icon, Metafile, Psd, Psp, Stn, Pdf, Raw };
void SetLibraryClassFactory(TLibraryClass kind, TGraphicFactory factory);
// Whether the RAW converter was found at start (the RAW rows are registered only then).
void SetRawConverterAvailable(bool available);

// Registers the library's formats with the registry (those not registered yet), rebuilds the shared
// extension list and hands the load-only list to the registry. Runs once per start; safe to repeat.
void RegisterGraphicFormats();

// The root setting "ReadResolution", read once per run (-1 until then).
int ReadResolutionSetting();
// Forgets the cached value (tests, and a new start).
void ResetReadResolutionSetting();

// dest := source under GraphicsLock.
void LockedAssignString(std::string& dest, const std::string& source);

// The image items' part of the library's start and end (InitImageLibrary runs them).
void InitImageItems();
void DoneImageItems();

}  // namespace vx
