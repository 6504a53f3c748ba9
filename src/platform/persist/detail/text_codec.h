#pragma once
// Character codings met in component streams beyond the runtime's: wide strings are UTF-16LE.
#include <cstdint>
#include <string>

#include "platform/rtl/text_encoding.h"

namespace vx::detail {

std::string Utf16LeToUtf8(const uint8_t* data, size_t units);
bool IsAscii(const std::string& s);
// Decodes one code point at pos (advancing it); invalid bytes decode as U+FFFD one byte at a time.
uint32_t NextCodePoint(const std::string& s, size_t& pos);

}  // namespace vx::detail
