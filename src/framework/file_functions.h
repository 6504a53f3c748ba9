#pragma once
// File and folder helpers. None of them raises: a missing file gives 0, false or the input unchanged.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/rtl/datetime.h"
#include "platform/rtl/stream.h"

namespace vx {


// A moment (seconds since 1970 UTC) as a local date-time at two-second resolution, like a DOS file date.
// Moments outside the DOS range (1980 to 2107) give 0.
TDateTime FileTimeToLocalDateTime(std::time_t fileTime);

// The file's size (64-bit); 0 when there is no such file, and for folders.
int64_t GetFileSizeByName(const std::string& fileName);
// Sets the last-write time from a local date-time (rounded down to an even second); false on any failure.
bool SetFileDateTime(const std::string& fileName, TDateTime dateTime);
// The last-write time as a local date-time at two-second resolution; 0 when missing or on any error.
TDateTime GetFileDateTime(const std::string& fileName);

// A plain name: not empty, and its part before the extension holds no control character, no 127 and none
// of " * / : < > ? \ |.
bool IsValidFileName(const std::string& name);
// For an existing file its absolute, normalised name; any other name unchanged. Names are exact here.
std::string GetTrueCaseFileName(const std::string& fileName);
// The name itself when free, else folder + base + before + counter + after + extension for the first free
// counter from 1 to 10000 (four digits with zeros from mode 2 on); the last candidate when none is free.
std::string MakeUniqueFileName(const std::string& fileName, int mode, const std::string& before,
                               const std::string& after);
// The name before its extension with unsafe and accented characters replaced, cut to 64 characters (code
// points), followed by the extension.
std::string MakeSafeFileName(const std::string& fileName);

// The program's private temporary folder (mode 0700, made on first use), ending with "/".
std::string GetTempFolder();
// Removes the private temporary folder with its content (at shutdown).
void RemoveTempFolder();
// The user's XDG pictures and documents folders; empty when unknown.
std::string GetMyPicturesFolder();
std::string GetPersonalFolder();

// The registered MIME type of the file name's extension; "application/octet-stream" when none.
std::string GetMimeType(const std::string& fileName);

// Searches the stream for the pattern in windows of 10240 bytes, forward from the start position or backward
// before it; finds a pattern straddling two windows; occurrence 2 and more continue after (before) the match.
// A backward search reports only matches that end at or before the start position.
bool FindInStream(TStream& stream, const std::string& pattern, int64_t& position, int64_t start, bool backward,
                  int occurrence);

}  // namespace vx
