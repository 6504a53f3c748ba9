/*
 * Converts between TGA bytes in memory and Raster pictures. Decoding sniffs the header, bounds the
 * size, takes the colour map, expands the pixels into one plain buffer in file order, and only
 * then places them in raster rows according to the origin bits. Encoding writes the header and
 * map, then codes row by row from the bottom up. The decoder relies on the sniffer's checks of
 * image type, pixel depth and map entry size.
 */
#include "platform/codecs/detail/tga_format.h"

#include <algorithm>
#include <cstring>

#include "platform/codecs/detail/byte_io.h"

namespace vx::codecs {

namespace {

constexpr const char* kTga = "TGA";

// The low three bits are the kind shared by the plain and the run-length type, so 10 & 7 = 2 is
// judged like type 2.
bool ValidPixelBits(const TgaHeader& h) {
    switch (h.imageType & 7) {
        case 1: return h.pixelBits == 8 || h.pixelBits == 16;
        case 2: return h.pixelBits == 15 || h.pixelBits == 16 || h.pixelBits == 24 || h.pixelBits == 32;
        case 3: return h.pixelBits == 8 || h.pixelBits == 16;
        default: return false;
    }
}

RgbColor From16(uint16_t v) {
    // Scales five bits to eight with rounding: 31 gives 255, 16 gives (4080 + 15) / 31 = 132. The
    // top bit of the 16 is dropped.
    auto five = [](int x) { return static_cast<uint8_t>((x * 255 + 15) / 31); };
    return {five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31)};
}

// Pixels and map entries are stored blue first; the fourth byte of a 32-bit value is ignored.
RgbColor FromBytes(const uint8_t* p, int bits) {
    if (bits == 15 || bits == 16) return From16(static_cast<uint16_t>(p[0] | p[1] << 8));
    return {p[2], p[1], p[0]};
}

}  // namespace

TgaHeader ReadTgaHeader(const uint8_t* data, size_t size) {
    ByteReader in(data, size, kTga);
    TgaHeader h;
    h.idLength = in.U8();
    h.colorMapType = in.U8();
    h.imageType = in.U8();
    h.colorMapFirst = in.U16LE();
    h.colorMapLength = in.U16LE();
    h.colorMapEntryBits = in.U8();
    in.U16LE(), in.U16LE();  // origin on screen
    h.width = in.U16LE();
    h.height = in.U16LE();
    h.pixelBits = in.U8();
    h.descriptor = in.U8();
    return h;
}

bool SniffTga(const uint8_t* data, size_t size) {
    if (size < 18) return false;
    const TgaHeader h = ReadTgaHeader(data, size);
    const int type = h.imageType;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
    // A map must be present exactly when the kind is 1: a true-colour file that carries a map is
    // refused, and so is a mapped file without one.
    if (h.colorMapType > 1 || ((type & 7) == 1) != (h.colorMapType == 1)) return false;
    if (h.colorMapType == 1 && h.colorMapEntryBits != 15 && h.colorMapEntryBits != 16 &&
        h.colorMapEntryBits != 24 && h.colorMapEntryBits != 32)
        return false;
    return h.width > 0 && h.height > 0 && ValidPixelBits(h) && (h.descriptor & 0xC0) == 0;
}

std::vector<uint8_t> DecodeTgaRle(const uint8_t* data, size_t size, int pixelBytes, uint64_t count) {
    std::vector<uint8_t> out;
    const auto pb = static_cast<size_t>(pixelBytes);
    // The whole output is reserved up front, so the caller has to bound count first; DecodeTga
    // does so with CheckSize.
    out.reserve(static_cast<size_t>(count) * pb);
    const size_t want = static_cast<size_t>(count) * pb;
    size_t i = 0;
    while (out.size() < want) {
        if (i >= size) ThrowCorrupt(kTga, "pixel data truncated");
        const uint8_t packet = data[i++];
        // A packet that promises more than is left is cut: 0xFF stands for 128 pixels but yields
        // 10 when 10 are missing. n is at least 1 here, because out grows by whole pixels and is
        // still short of want.
        const size_t n = std::min<size_t>((packet & 0x7F) + 1u, (want - out.size()) / pb);
        if (packet & 0x80) {
            if (size - i < pb) ThrowCorrupt(kTga, "pixel data truncated");
            for (size_t k = 0; k < n; ++k) out.insert(out.end(), data + i, data + i + pb);
            i += pb;
        } else {
            if ((size - i) / pb < n) ThrowCorrupt(kTga, "pixel data truncated");
            out.insert(out.end(), data + i, data + i + n * pb);
            i += n * pb;
        }
    }
    return out;
}

// Codes greedily: the pixels A A B C C become 0x81 A, 0x00 B, 0x81 C. The packets are appended, so
// rows can be coded one after another into the same vector.
void EncodeTgaRle(const uint8_t* pixels, size_t count, int pixelBytes, std::vector<uint8_t>& out) {
    const auto pb = static_cast<size_t>(pixelBytes);
    auto same = [&](size_t a, size_t b) { return std::memcmp(pixels + a * pb, pixels + b * pb, pb) == 0; };
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) ++run;
        if (run > 1) {
            // The low seven bits hold the length minus one, hence the limit of 128 in both loops.
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), pixels + i * pb, pixels + (i + 1) * pb);
            i += run;
            continue;
        }
        size_t raw = 1;  // up to the next run of two or more
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) ++raw;
        out.push_back(static_cast<uint8_t>(raw - 1));
        out.insert(out.end(), pixels + i * pb, pixels + (i + raw) * pb);
        i += raw;
    }
}

Raster DecodeTga(const uint8_t* data, size_t size) {
    if (!SniffTga(data, size)) ThrowCorrupt(kTga, "not a TGA file or an unsupported kind");
    const TgaHeader h = ReadTgaHeader(data, size);
    // Checked before any buffer is sized from the header. A run packet gives up to 128 pixels,
    // while a plain pixel takes at least one byte.
    CheckSize(h.width, h.height, kTga, size, h.RunLength() ? 128 : 1);
    ByteReader in(data, size, kTga);
    in.Skip(18 + uint64_t{h.idLength});

    std::vector<RgbColor> map;
    if (h.colorMapType == 1) {
        const int entryBytes = (h.colorMapEntryBits + 7) / 8;
        const uint8_t* p = in.Take(static_cast<uint64_t>(h.colorMapLength) * entryBytes);
        map.resize(h.colorMapLength);
        for (size_t i = 0; i < map.size(); ++i) map[i] = FromBytes(p + i * entryBytes, h.colorMapEntryBits);
    }
    const int pixelBytes = (h.pixelBits + 7) / 8;
    const uint64_t count = uint64_t{h.width} * h.height;
    std::vector<uint8_t> plain;
    if (h.RunLength()) {
        plain = DecodeTgaRle(data + in.Position(), in.Remaining(), pixelBytes, count);
    } else {
        const uint8_t* p = in.Take(count * static_cast<uint64_t>(pixelBytes));
        plain.assign(p, p + count * static_cast<uint64_t>(pixelBytes));
    }

    Raster out;
    const int kind = h.imageType & 7;
    // Colour maps of up to 256 entries that start at 0 keep their indices; others become true colour.
    const bool keepIndices = kind == 1 && h.pixelBits == 8 && h.colorMapFirst + map.size() <= 256;
    // Entries go to the slots their indices name: 16 entries with first index 16 fill slots 16 to
    // 31, and the rest keep the default colour.
    if (keepIndices) {
        out.palette.assign(256, RgbColor{});
        std::copy(map.begin(), map.end(), out.palette.begin() + h.colorMapFirst);
        out.Allocate(h.width, h.height, 8);
    } else if (kind == 3) {
        out.palette = GreyPalette(256);
        out.grey = true;
        out.Allocate(h.width, h.height, 8);
    } else {
        out.Allocate(h.width, h.height, 24);
    }
    for (int fy = 0; fy < h.height; ++fy) {
        // fy and fx count in file order, y and x in the raster: a bottom-up file of 10 rows puts
        // its first row at y = 9.
        const int y = h.TopToBottom() ? fy : h.height - 1 - fy;
        uint8_t* dst = out.Row(y);
        for (int fx = 0; fx < h.width; ++fx) {
            const int x = h.RightToLeft() ? h.width - 1 - fx : fx;
            const uint8_t* p = plain.data() + (static_cast<uint64_t>(fy) * h.width + fx) * pixelBytes;
            if (keepIndices || kind == 3) {
                dst[x] = p[0];  // the low byte: grey, or the index; 16-bit grey carries alpha in its high byte
                continue;
            }
            RgbColor c;
            if (kind == 1) {
                const unsigned index = h.pixelBits == 8 ? p[0] : static_cast<unsigned>(p[0] | p[1] << 8);
                // Unsigned, so an index below the first entry wraps to a huge value, which the
                // first test below rules out. Indices outside the map leave c at its default.
                const unsigned at = index - h.colorMapFirst;
                if (index >= h.colorMapFirst && at < map.size()) c = map[at];
            } else {
                c = FromBytes(p, h.pixelBits);
            }
            dst[x * 3] = c.b, dst[x * 3 + 1] = c.g, dst[x * 3 + 2] = c.r;
        }
    }
    return out;
}

std::vector<uint8_t> EncodeTga(const Raster& image, bool runLength) {
    if (image.width > 65535 || image.height > 65535) ThrowCorrupt(kTga, "picture too large for TGA");
    const bool mapped = image.bitsPerPixel <= 8 && !image.grey;
    const bool grey = image.bitsPerPixel <= 8 && image.grey;
    ByteWriter out;
    out.U8(0);
    out.U8(mapped ? 1 : 0);
    const uint8_t type = mapped ? 1 : grey ? 3 : 2;
    out.U8(static_cast<uint8_t>(runLength ? type + 8 : type));
    out.U16LE(0);
    // The map has 256 entries whatever the palette's length; the loop below pads it to match.
    out.U16LE(mapped ? 256 : 0);
    out.U8(mapped ? 24 : 0);
    out.U16LE(0), out.U16LE(0);
    out.U16LE(static_cast<uint16_t>(image.width));
    out.U16LE(static_cast<uint16_t>(image.height));
    out.U8(mapped || grey ? 8 : 24);
    out.U8(0);  // bottom-left origin
    if (mapped) {
        for (int i = 0; i < 256; ++i) {
            const RgbColor c = i < static_cast<int>(image.palette.size()) ? image.palette[static_cast<size_t>(i)]
                                                                          : RgbColor{};
            out.U8(c.b), out.U8(c.g), out.U8(c.r);
        }
    }
    const int pb = image.bitsPerPixel <= 8 ? 1 : 3;
    std::vector<uint8_t> line(static_cast<size_t>(image.width) * pb);
    for (int y = image.height - 1; y >= 0; --y) {
        if (pb == 3) {
            std::copy_n(image.Row(y), line.size(), line.begin());
        } else {
            for (int x = 0; x < image.width; ++x) {
                // Grey pictures of 1 or 4 bits store their grey level, palettes their index.
                line[static_cast<size_t>(x)] =
                    grey ? image.Color(x, y).r : static_cast<uint8_t>(image.Index(x, y));
            }
        }
        // Each row is coded on its own, so packets written here do not cross rows.
        if (runLength)
            EncodeTgaRle(line.data(), static_cast<size_t>(image.width), pb, out.Bytes());
        else
            out.Append(line.data(), line.size());
    }
    return std::move(out.Bytes());
}

}  // namespace vx::codecs
