#pragma once
// The MD5 message digest (RFC 1321).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

using TMD5Digest = std::array<uint8_t, 16>;

struct TMD5Context {
    uint32_t State[4];
    uint32_t Count[2];  // bit count, low word first
    uint8_t Buffer[64];
};

void MD5Init(TMD5Context& context);
void MD5Update(TMD5Context& context, const void* bytes, size_t count);
// Gives the digest, then clears the whole context.
TMD5Digest MD5Final(TMD5Context& context);

TMD5Digest MD5String(std::string_view text);
// 32 lower-case hexadecimal digits in digest order.
std::string MD5Print(const TMD5Digest& digest);
std::string MD5Hex(std::string_view text);

}  // namespace vx
