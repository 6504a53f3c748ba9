/*
 * Converts text between UTF-8 and Windows-1252 and decides which of the two a text of unknown
 * origin is in. The UTF-8 readers share one decoder, which reports how many bytes to step over;
 * that is at least one even for bad input, so their loops always end. Code points turn into UTF-8
 * through one encoder. Both directions of the Windows-1252 mapping read the same table, so a byte
 * converted to UTF-8 comes back as the same byte.
 */
#include "platform/rtl/text_encoding.h"

namespace vx {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the unassigned bytes (kept as C1 controls).
constexpr uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePointOf1252(uint8_t b) {
    if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0) return kHigh[b - 0x80];
    return b;
}

// Decodes one UTF-8 sequence at pos; false (and length 1) when it is not valid UTF-8.
bool NextUtf8(std::string_view s, size_t pos, uint32_t& cp, size_t& len) {
    const uint8_t b0 = static_cast<uint8_t>(s[pos]);
    // Set before any test, so a caller that ignores the result still moves on by one byte after a
    // failure.
    len = 1;
    if (b0 < 0x80) {
        cp = b0;
        return true;
    }
    size_t n;
    // Smallest code point that needs n bytes; anything below it is an overlong form. C0 80 decodes
    // to 0, which is under 0x80, and is refused.
    uint32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else
        return false;
    if (pos + n > s.size()) return false;
    for (size_t i = 1; i < n; ++i) {
        const uint8_t b = static_cast<uint8_t>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 82 AC builds up 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    len = n;
    return true;
}

}  // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // 0x20AC splits into 0x2, 0x02 and 0x2C and is written as E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendUtf8(out, CodePointOf1252(static_cast<uint8_t>(c)));
    return out;
}

std::string Utf8ToWindows1252(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        uint32_t cp;
        size_t len;
        if (!NextUtf8(text, pos, cp, len)) {
            // Only one byte is passed through before decoding resumes, so a valid sequence right
            // after a bad byte is still converted.
            out += text[pos];
            pos += 1;
            continue;
        }
        pos += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = replacement;
        for (int i = 0; i < 32; ++i) {
            // An unassigned slot stands for its own byte value, so U+0081 becomes byte 0x81.
            // U+0080 matches no slot, because slot 0 holds 0x20AC, and gives the replacement.
            const uint32_t assigned = kHigh[i] != 0 ? kHigh[i] : 0x80u + i;
            if (assigned == cp) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        uint32_t cp;
        size_t len;
        if (!NextUtf8(text, pos, cp, len)) return false;
        pos += len;
    }
    return true;
}

std::string DecodeLegacyText(std::string_view bytes) {
    // A BOM alone settles the choice for UTF-8; the validity check runs only without one.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    else if (!IsValidUtf8(bytes))
        return Windows1252ToUtf8(bytes);
    return std::string(bytes);
}

size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) {
        uint32_t cp;
        size_t len;
        // The result is not needed: len is 1 for an invalid byte, which then counts as one.
        NextUtf8(text, pos, cp, len);
        pos += len;
    }
    return count;
}

std::string Utf8Left(std::string_view text, size_t count) {
    size_t pos = 0;
    // A count beyond the end returns the whole text, and pos rests on a sequence boundary after
    // each step.
    for (size_t n = 0; n < count && pos < text.size(); ++n) {
        uint32_t cp;
        size_t len;
        NextUtf8(text, pos, cp, len);
        pos += len;
    }
    return std::string(text.substr(0, pos));
}

}  // namespace vx
