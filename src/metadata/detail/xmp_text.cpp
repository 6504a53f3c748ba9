/*
 * Turns packet bytes into UTF-8, choosing the encoding from the leading bytes. WideEncoding looks
 * for two- and four-byte units, and DecodeWide rebuilds code points from them, joining surrogate
 * pairs. Only when no wide form is recognised does UTF-8 validity decide between returning the
 * bytes unchanged and reading them as single-byte text.
 */
#include "metadata/detail/xmp_text.h"

#include <cstdint>

#include "metadata/detail/text_bytes.h"

namespace vx::detail {

namespace {

enum class Wide { None, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

uint8_t At(const std::string& b, size_t i) {
    return static_cast<uint8_t>(b[i]);
}

// By the byte-order mark, or by how "<" of the first "<?xpacket" is spelt when there is none.
Wide WideEncoding(const std::string& b) {
    // The four-byte tests must come before the two-byte ones: FF FE 00 00 also begins with the
    // UTF-16 mark FF FE.
    if (b.size() >= 4 && At(b, 0) == 0xFF && At(b, 1) == 0xFE && At(b, 2) == 0 && At(b, 3) == 0) return Wide::Utf32LE;
    if (b.size() >= 4 && At(b, 0) == 0 && At(b, 1) == 0 && At(b, 2) == 0xFE && At(b, 3) == 0xFF) return Wide::Utf32BE;
    if (b.size() >= 2 && At(b, 0) == 0xFF && At(b, 1) == 0xFE) return Wide::Utf16LE;
    if (b.size() >= 2 && At(b, 0) == 0xFE && At(b, 1) == 0xFF) return Wide::Utf16BE;
    if (b.size() >= 4 && b[0] == '<' && b[1] == 0 && b[2] == 0 && b[3] == 0) return Wide::Utf32LE;
    if (b.size() >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == '<') return Wide::Utf32BE;
    if (b.size() >= 2 && b[0] == '<' && b[1] == 0) return Wide::Utf16LE;
    if (b.size() >= 2 && b[0] == 0 && b[1] == '<') return Wide::Utf16BE;
    return Wide::None;
}

std::string DecodeWide(const std::string& b, Wide wide) {
    const bool big = wide == Wide::Utf16BE || wide == Wide::Utf32BE;
    const size_t unit = wide == Wide::Utf32LE || wide == Wide::Utf32BE ? 4 : 2;
    std::string out;
    out.reserve(b.size() / unit);
    uint32_t high = 0;
    // Closing bytes that do not fill a unit are dropped.
    for (size_t i = 0; i + unit <= b.size(); i += unit) {
        uint32_t c = 0;
        for (size_t k = 0; k < unit; ++k) c |= static_cast<uint32_t>(At(b, i + k)) << (8 * (big ? unit - 1 - k : k));
        // A high surrogate waits for its partner; if no low one follows directly, U+FFFD takes its
        // place.
        if (unit == 2 && c >= 0xD800 && c <= 0xDBFF) {
            if (high) AppendUtf8(out, 0xFFFD);
            high = c;
            continue;
        }
        if (unit == 2 && c >= 0xDC00 && c <= 0xDFFF && high) {
            // In hex, D83D DE00 gives 10000 + F400 + 200 = 1F600.
            c = 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00);
        } else if (high) {
            AppendUtf8(out, 0xFFFD);
        }
        high = 0;
        if (c == 0xFEFF && out.empty()) continue;  // the mark itself
        AppendUtf8(out, c);
    }
    if (high) AppendUtf8(out, 0xFFFD);
    return out;
}

}  // namespace

std::string XmpPacketToUtf8(const std::string& bytes, bool& utf8) {
    const Wide wide = WideEncoding(bytes);
    // The wide test is needed because ASCII text in UTF-16 without a mark, zero bytes included,
    // would also pass as valid UTF-8.
    utf8 = wide == Wide::None && IsValidUtf8(bytes);
    if (utf8) return bytes;
    return wide == Wide::None ? Windows1252ToUtf8(bytes) : DecodeWide(bytes, wide);
}

}  // namespace vx::detail
