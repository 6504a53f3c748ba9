#pragma once
// Character codings met in component streams: single-byte strings are Windows-1252, wide strings UTF-16LE.
#include <cstdint>
#include <string>

namespace vx::detail {

void AppendUtf8(std::string& out, uint32_t codePoint);
std::string Windows1252ToUtf8(const std::string& bytes);
std::string Utf16LeToUtf8(const uint8_t* data, size_t units);
bool IsAscii(const std::string& s);
// Decodes one code point at pos (advancing it); invalid bytes decode as U+FFFD one byte at a time.
uint32_t NextCodePoint(const std::string& s, size_t& pos);

}  // namespace vx::detail
