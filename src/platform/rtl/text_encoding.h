#pragma once
// Text encodings met in files: UTF-8 (ours) and Windows-1252 (single-byte strings of old files).
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Every byte as its Windows-1252 character; the five unassigned bytes (0x81 0x8D 0x8F 0x90 0x9D) map to the
// control characters of the same number, so nothing is lost.
std::string Windows1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; characters it cannot hold become `replacement`. Invalid UTF-8 bytes are taken as
// Windows-1252 bytes already.
std::string Utf8ToWindows1252(std::string_view text, char replacement = '?');

bool IsValidUtf8(std::string_view text);
// Text of unknown origin: valid UTF-8 stays as it is (a BOM is dropped), anything else is Windows-1252.
std::string DecodeLegacyText(std::string_view bytes);

// Code points of a UTF-8 text (invalid bytes count one each).
size_t Utf8Length(std::string_view text);
// The first `count` code points (never cuts a character in two).
std::string Utf8Left(std::string_view text, size_t count);
// Appends one code point as UTF-8 (invalid ones as U+FFFD).
void AppendUtf8(std::string& out, uint32_t codePoint);

}  // namespace vx
