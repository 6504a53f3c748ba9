#pragma once
// The bytes of an XMP packet as text: packets may be UTF-16 or UTF-32 (the standard allows them, marked by
// the byte-order mark of their xpacket header) and, from old writers, single-byte text.
#include <string>

namespace vx::detail {

// The packet as UTF-8; utf8 tells whether the bytes already were (then the result is the bytes themselves).
std::string XmpPacketToUtf8(const std::string& bytes, bool& utf8);

}  // namespace vx::detail
