/*
 * Converts UTF-16 bytes to UTF-8 and reads UTF-8 one code point at a time, putting U+FFFD in place
 * of malformed input instead of failing.
 */
#include "platform/persist/detail/text_codec.h"

namespace vx::detail {

using vx::AppendUtf8;

// The count is in 16-bit units, so data must hold twice as many bytes.
std::string Utf16LeToUtf8(const uint8_t* data, size_t units) {
    std::string out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = data[2 * i] | (data[2 * i + 1] << 8);
        // A pair is tried only if another unit exists, so the read of lo stays in bounds.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            uint32_t lo = data[2 * i + 2] | (data[2 * i + 3] << 8);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u);  // lone surrogates become U+FFFD
    }
    return out;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Needs pos < s.size(), and always advances it, so a caller's loop ends.
uint32_t NextCodePoint(const std::string& s, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(pos);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A bad lead byte or cut-off sequence uses up one byte, and decoding resumes at the next.
    if (len == 0 || pos + len > s.size()) {
        ++pos;
        return len == 1 ? c : 0xFFFD;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char d = byte(pos + k);
        if ((d >> 6) != 2) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    pos += len;
    // Beyond Unicode, or a UTF-16 half: no character any reader of the text form could take back.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

}  // namespace vx::detail
