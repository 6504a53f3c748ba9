/*
 * Recognises EPS data in its two forms, reads the section table of the DOS binary form, and turns
 * the hexadecimal preview in the PostScript text into an 8-bit grey raster. The three entry points
 * share no state and do not depend on each other's order. A structure that is absent gives false
 * or nullopt, while one that is present but inconsistent goes to ThrowCorrupt.
 */
#include "platform/codecs/detail/eps_format.h"

#include <cstring>
#include <string_view>

namespace vx::codecs {

namespace {

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes one unsigned decimal from the front of s and leaves s just behind it, so repeated calls
// read a list: "48 32 1 32" gives 48, then 32, and so on. Leading blanks are skipped; a sign or a
// letter fails.
bool ReadNumber(std::string_view& s, int64_t& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return false;
    out = 0;
    while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
        out = out * 10 + (s.front() - '0');
        // Tested after each digit, so out stays far below the int64_t range however long the run
        // of digits is.
        if (out > (int64_t{1} << 40)) return false;
        s.remove_prefix(1);
    }
    return true;
}

}  // namespace

bool SniffEps(const uint8_t* data, size_t size) {
    if (size >= 4 && data[0] == 0xC5 && data[1] == 0xD0 && data[2] == 0xD3 && data[3] == 0xC6) return true;
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    if (!head.starts_with("%!PS-Adobe-")) return false;
    // EPSF must stand on the first line. Without a line end eol is npos and substr takes all the
    // data.
    const size_t eol = head.find_first_of("\r\n");
    return head.substr(0, eol).find("EPSF") != std::string_view::npos;
}

std::optional<EpsDosHeader> ReadEpsDosHeader(const uint8_t* data, size_t size) {
    if (size < 30 || !(data[0] == 0xC5 && data[1] == 0xD0 && data[2] == 0xD3 && data[3] == 0xC6)) return std::nullopt;
    EpsDosHeader h;
    h.psOffset = Le32(data + 4);
    h.psLength = Le32(data + 8);
    h.wmfOffset = Le32(data + 12);
    h.wmfLength = Le32(data + 16);
    h.tiffOffset = Le32(data + 20);
    h.tiffLength = Le32(data + 24);
    // An empty section passes whatever its offset. Offsets below 30 would point into the header
    // itself, and the sum is made in 64 bits because 0xFFFFFFFF + 2 would wrap to 1 in 32.
    auto inside = [size](uint32_t offset, uint32_t length) {
        return length == 0 || (offset >= 30 && uint64_t{offset} + length <= size);
    };
    if (!inside(h.psOffset, h.psLength) || !inside(h.wmfOffset, h.wmfLength) || !inside(h.tiffOffset, h.tiffLength))
        ThrowCorrupt("EPS", "a section lies outside the file");
    return h;
}

std::optional<Raster> DecodeEpsiPreview(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t begin = text.find("%%BeginPreview:");
    if (begin == std::string_view::npos) return std::nullopt;
    std::string_view header = text.substr(begin + 15);
    header = header.substr(0, header.find_first_of("\r\n"));
    int64_t width = 0, height = 0, depth = 0, lines = 0;
    if (!ReadNumber(header, width) || !ReadNumber(header, height) || !ReadNumber(header, depth) ||
        !ReadNumber(header, lines))
        ThrowCorrupt("EPS", "the preview header is incomplete");
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8)
        ThrowCorrupt("EPS", "the preview depth is not 1, 2, 4 or 8");
    const size_t end = text.find("%%EndPreview", begin);
    const std::string_view body =
        text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    // Two hexadecimal digits a byte: the data bounds the size before anything is allocated.
    CheckSize(width, height, "EPS", body.size(), static_cast<uint64_t>(8 / depth) / 2 + 1);
    // Rows fill whole bytes: 10 pixels at depth 1 take (10 + 7) / 8 = 2.
    const int64_t rowBytes = (width * depth + 7) / 8;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(rowBytes * height));
    size_t pos = body.find_first_of("\r\n");
    // Kept across lines, so a byte whose two digits fall on different lines is still put together.
    int high = -1;
    while (pos != std::string_view::npos && pos < body.size() &&
           static_cast<int64_t>(bytes.size()) < rowBytes * height) {
        size_t next = body.find_first_of("\r\n", pos + 1);
        std::string_view line =
            body.substr(pos + 1, next == std::string_view::npos ? std::string_view::npos : next - pos - 1);
        pos = next;
        // CR LF leaves an empty line between its two characters, dropped here along with lines
        // that lack the percent sign.
        if (line.empty() || line.front() != '%') continue;
        for (char c : line.substr(1)) {
            const int v = HexValue(c);
            if (v < 0) continue;
            if (high < 0) {
                high = v;
            } else {
                bytes.push_back(static_cast<uint8_t>(high << 4 | v));
                high = -1;
            }
        }
    }
    if (static_cast<int64_t>(bytes.size()) < rowBytes * height)
        ThrowCorrupt("EPS", "the preview data is shorter than its size");
    Raster r;
    r.grey = true;
    r.Allocate(static_cast<int>(width), static_cast<int>(height), 8);
    const int max = (1 << depth) - 1;
    for (int y = 0; y < r.height; ++y) {
        const uint8_t* row = bytes.data() + y * rowBytes;
        uint8_t* out = r.Row(y);
        for (int x = 0; x < r.width; ++x) {
            const int64_t bit = static_cast<int64_t>(x) * depth;
            // The leftmost pixel sits in the high bits. At depth 2, x = 5 starts at bit 10: byte
            // 1, shifted right by 8 - 2 - 2 = 4. A value of 1 then becomes 255 - 255 / 3 = 170.
            const int v = (row[bit / 8] >> (8 - depth - bit % 8)) & max;
            out[x] = static_cast<uint8_t>(255 - v * 255 / max);  // 0 is white
        }
    }
    return r;
}

}  // namespace vx::codecs
