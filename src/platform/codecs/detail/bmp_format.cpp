/*
 * Turns bitmap bytes into a Raster and back. Reading checks for a file header or a packed DIB,
 * parses the info header, fills the palette and then hands the pixels to the run-length or the
 * plain decoder. The decoders rely on the header reader having matched depth with compression, and
 * on the raster being allocated before they run. Writing goes the other way: the DIB is built
 * first, and the file encoder puts 14 bytes in front of it.
 */
#include "platform/codecs/detail/bmp_format.h"

#include <algorithm>
#include <cmath>

namespace vx::codecs {

namespace {

// Names the format in each error raised here and in the readers built here.
constexpr const char* kFormat = "bitmap";
constexpr double kInchesPerMetre = 39.370079;

struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    int bits = 0;  // width of the mask's low run of ones
};

// Finds where a colour sits in the pixel: mask 0x07E0 gives shift 5, max 0x3F and 6 bits. A zero
// mask returns early because the search for its lowest set bit would find none.
MaskChannel MakeChannel(uint32_t mask) {
    MaskChannel c;
    c.mask = mask;
    if (mask == 0) return c;
    while (((mask >> c.shift) & 1) == 0) ++c.shift;
    c.max = mask >> c.shift;
    while (c.bits < 32 - c.shift && ((c.max >> c.bits) & 1)) ++c.bits;
    return c;
}

// Channels narrower than 8 bits repeat their bits (5 bits abcde become abcdeabc), as other readers do.
uint8_t Scale(const MaskChannel& c, uint32_t pixel) {
    if (c.max == 0) return 0;
    const int bits = c.bits;
    // Only the lowest unbroken run of ones counts; mask bits above a gap are dropped.
    const uint64_t v = ((pixel & c.mask) >> c.shift) & ((uint64_t{1} << bits) - 1);
    // The value is repeated until at least 8 bits are filled, then the surplus low bits go: 5-bit
    // 10000 becomes 1000010000, and shifting right by 2 gives 10000100, or 132. A 10-bit channel
    // simply loses its two lowest bits.
    uint64_t out = 0;
    int filled = 0;
    while (filled < 8) out = out << bits | v, filled += bits;
    return static_cast<uint8_t>(out >> (filled - 8));
}

// Rounding brings back whole resolutions: 96 dpi is stored as 3780 pels per metre, and 3780 /
// 39.370079 is 96.01, so 96 again. Zero or negative values mean unknown and give 0.
double DpiOf(int32_t pelsPerMetre) {
    return pelsPerMetre > 0 ? std::round(pelsPerMetre / kInchesPerMetre) : 0.0;
}

int32_t PelsPerMetre(double dpi) { return dpi > 0 ? static_cast<int32_t>(std::lround(dpi * kInchesPerMetre)) : 0; }

void DecodeUncompressed(const uint8_t* bits, uint64_t available, const DibHeader& h, Raster& out) {
    const int64_t srcStride = Raster::StrideFor(h.width, h.bitCount);
    // The bytes of a row that hold pixels, without padding: 5 pixels of 24 bits need 15.
    const uint64_t lastRow = static_cast<uint64_t>((h.width * h.bitCount + 7) / 8);
    // The last row need not have its padding, so a file that ends right after its final pixel is
    // accepted.
    if (static_cast<uint64_t>(srcStride) * static_cast<uint64_t>(h.height - 1) + lastRow > available)
        ThrowCorrupt(kFormat, "pixel data truncated");
    MaskChannel r, g, b;
    if (h.bitCount == 16 || h.bitCount == 32) {
        uint32_t m[3] = {h.masks[0], h.masks[1], h.masks[2]};
        // Without a bit-field compression the header's masks are ignored, and the standard layouts
        // apply: 5 bits per channel for 16-bit pixels, 8 for 32-bit ones.
        if (h.compression != kBiBitfields && h.compression != kBiAlphaBitfields) {
            if (h.bitCount == 16) {
                m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
            } else {
                m[0] = 0xFF0000, m[1] = 0xFF00, m[2] = 0xFF;
            }
        }
        r = MakeChannel(m[0]), g = MakeChannel(m[1]), b = MakeChannel(m[2]);
    }
    for (int64_t fileRow = 0; fileRow < h.height; ++fileRow) {
        const uint8_t* src = bits + fileRow * srcStride;
        // In a bottom-up file of 10 rows, file row 0 lands in y 9.
        const int y = static_cast<int>(h.topDown ? fileRow : h.height - 1 - fileRow);
        uint8_t* dst = out.Row(y);
        switch (h.bitCount) {
            case 1:
            case 4:
            case 8:
            // These depths have the same layout in the file and in the raster, so the pixel bytes
            // are copied without the padding.
            case 24: std::copy(src, src + lastRow, dst); break;
            case 2:
                // Four pixels share a byte, leftmost in the high bits: x 5 reads byte 1 shifted
                // right by 4. The raster holds these indexes at 4 bits.
                for (int x = 0; x < out.width; ++x) out.SetIndex(x, y, (src[x >> 2] >> (6 - 2 * (x & 3))) & 3);
                break;
            case 16:
            case 32:
                for (int x = 0; x < out.width; ++x) {
                    const uint8_t* p = src + x * (h.bitCount / 8);
                    const uint32_t v = h.bitCount == 16
                                           ? static_cast<uint32_t>(p[0] | p[1] << 8)
                                           : static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
                                                 static_cast<uint32_t>(p[3]) << 24;
                    // Raster pixels are stored blue, green, red. Bits outside the three masks,
                    // such as alpha, are lost.
                    dst[x * 3] = Scale(b, v);
                    dst[x * 3 + 1] = Scale(g, v);
                    dst[x * 3 + 2] = Scale(r, v);
                }
                break;
        }
    }
}

}  // namespace

bool IsDibHeaderSize(uint32_t size) {
    switch (size) {
        case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: return true;
        default: return false;
    }
}

DibHeader ReadDibHeader(ByteReader& in) {
    DibHeader h;
    // Header offsets count from here, since the reader need not be at position 0.
    const size_t start = in.Position();
    h.headerSize = in.U32LE();
    if (!IsDibHeaderSize(h.headerSize)) ThrowCorrupt(kFormat, "unknown header size");
    int64_t height = 0;
    if (h.headerSize == 12) {
        h.coreHeader = true;
        h.width = in.U16LE();
        height = in.U16LE();
        in.U16LE();  // planes
        h.bitCount = in.U16LE();
    } else {
        h.width = in.I32LE();
        height = in.I32LE();
        in.U16LE();
        h.bitCount = in.U16LE();
        // OS/2 2.x headers may stop after the bit count; missing fields are zero.
        auto field = [&](size_t endOffset) { return h.headerSize >= endOffset; };
        // Each number is the offset at which the field ends, so a field is read only if the header
        // holds it completely. A 16-byte header therefore stops before the compression.
        if (field(20)) h.compression = in.U32LE();
        if (field(24)) in.U32LE();  // image size, not trusted
        if (field(28)) h.xPelsPerMeter = in.I32LE();
        if (field(32)) h.yPelsPerMeter = in.I32LE();
        if (field(36)) h.colorsUsed = in.U32LE();
        if (field(40)) in.U32LE();  // important colours
        // This must come before the general check below, where 3 would pass as bit fields.
        if (h.headerSize == 16 || h.headerSize == 64) {
            // OS/2 2.x: compression 3 is Huffman and 4 RLE24 there; neither is supported.
            if (h.compression == 3 || h.compression == 4) ThrowCorrupt(kFormat, "OS/2 compression not supported");
        }
        if (h.headerSize >= 52) {
            for (auto& m : h.masks) m = in.U32LE();
        } else if (h.headerSize == 40 && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields)) {
            for (auto& m : h.masks) m = in.U32LE();
            // The fourth mask, for alpha, is read only to move past it.
            if (h.compression == kBiAlphaBitfields) in.U32LE();
        }
    }
    // A negative height marks top-down rows. It is held in 64 bits, so even -2147483648 can be
    // negated.
    if (height < 0) {
        h.topDown = true;
        height = -height;
    }
    h.height = height;
    // Longer headers have fields that are not read here; seeking to their end puts the reader at
    // the palette.
    const size_t afterHeader = start + h.headerSize;
    // Masks of a 40-byte header follow it; keep the reader after them in that case.
    if (in.Position() < afterHeader) in.Seek(afterHeader);
    switch (h.bitCount) {
        case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
        default: ThrowCorrupt(kFormat, "unsupported bit depth");
    }
    switch (h.compression) {
        case kBiRgb: break;
        case kBiRle8: if (h.bitCount != 8) ThrowCorrupt(kFormat, "RLE8 needs 8 bits per pixel"); break;
        case kBiRle4: if (h.bitCount != 4) ThrowCorrupt(kFormat, "RLE4 needs 4 bits per pixel"); break;
        case kBiBitfields:
        case kBiAlphaBitfields:
            if (h.bitCount != 16 && h.bitCount != 32) ThrowCorrupt(kFormat, "bit fields need 16 or 32 bits");
            break;
        default: ThrowCorrupt(kFormat, "unsupported compression");
    }
    return h;
}

bool SniffBmp(const uint8_t* data, size_t size) {
    // The size field of the info header lies at bytes 14 to 17, hence the minimum of 18.
    if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
    return IsDibHeaderSize(static_cast<uint32_t>(data[14] | data[15] << 8 | data[16] << 16 | data[17] << 24));
}

bool SniffPackedDib(const uint8_t* data, size_t size) {
    if (size < 16) return false;
    const uint32_t hs = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24);
    if (!IsDibHeaderSize(hs)) return false;
    // planes must be 1
    const size_t planes = hs == 12 ? 8 : 12;
    // The plane count follows two 16-bit sizes in the 12-byte header (4 + 2 + 2 = 8) and two
    // 32-bit sizes in the others (4 + 4 + 4 = 12).
    return data[planes] == 1 && data[planes + 1] == 0;
}

Raster DecodeDib(const uint8_t* data, size_t size, uint64_t pixelOffset, bool icon) {
    ByteReader in(data, size, kFormat);
    DibHeader h = ReadDibHeader(in);
    // An icon of 32 rows declares 64; halving comes before the size check and the allocation, so
    // both see the real picture.
    if (icon) h.height /= 2;
    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    // Plain rows need their bytes: refuse a size the file cannot hold before allocating the picture.
    const uint64_t perByte = rle ? 1024 : h.bitCount < 8 ? 8 / h.bitCount : 1;
    // perByte is the number of pixels a stored byte can give: 8 at 1 bit, 2 at 4 bits, 1 from 8
    // bits up. Run codes can expand far more, so they get a much looser limit.
    CheckSize(h.width, h.height, kFormat, size, perByte);

    Raster out;
    if (h.bitCount <= 8) {
        const uint32_t maxEntries = 1u << h.bitCount;
        // A count of 0 means the full palette, and larger counts are capped: at 4 bits, 0 and 300
        // both give 16 entries.
        uint32_t entries = h.colorsUsed == 0 ? maxEntries : std::min(h.colorsUsed, maxEntries);
        if (h.coreHeader) entries = maxEntries;
        const int entrySize = h.coreHeader ? 3 : 4;
        // Keep the whole palette of the depth so every index has a colour; unlisted entries are black.
        const int bits = h.bitCount == 2 ? 4 : h.bitCount;
        // A 2-bit picture is widened to 4 bits, so its palette has 16 places although the file
        // lists at most four.
        out.palette.assign(static_cast<size_t>(1) << bits, RgbColor{});
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* p = in.Take(static_cast<uint64_t>(entrySize));
            // The file stores blue, green, red; the fourth byte of newer entries is ignored.
            out.palette[i] = {p[2], p[1], p[0]};
        }
        if (h.colorsUsed > entries && !h.coreHeader) {
            // A count above the depth's maximum: skip the extra entries if present.
            const uint64_t extra = static_cast<uint64_t>(h.colorsUsed - entries) * 4;
            if (extra <= in.Remaining()) in.Skip(extra);
        }
        out.Allocate(static_cast<int>(h.width), static_cast<int>(h.height), bits);
        // Needs the finished palette, so it comes after the entries are read.
        out.grey = IsGreyPalette(out.palette);
    } else {
        // A palette may still be listed (as an optimisation hint); the pixels follow it.
        const uint64_t hint = static_cast<uint64_t>(h.colorsUsed) * 4;
        if (pixelOffset == 0 && hint <= in.Remaining()) in.Skip(hint);
        out.Allocate(static_cast<int>(h.width), static_cast<int>(h.height), 24);
    }
    out.dpiX = DpiOf(h.xPelsPerMeter);
    out.dpiY = DpiOf(h.yPelsPerMeter);

    // A given offset wins over the position reached after the palette; 0 means the pixels start
    // right there.
    if (pixelOffset != 0) in.Seek(pixelOffset);
    if (rle) {
        DecodeBmpRle(in, out, h.compression == kBiRle8 ? 8 : 4, h.topDown);
    } else {
        DecodeUncompressed(data + in.Position(), in.Remaining(), h, out);
    }
    return out;
}

Raster DecodeBmpFile(const uint8_t* data, size_t size) {
    if (SniffBmp(data, size)) {
        ByteReader in(data, size, kFormat);
        // Passes the signature, file size and reserved fields to reach the pixel offset at byte
        // 10.
        in.Skip(10);
        const uint32_t offset = in.U32LE();
        // Some writers leave the offset 0; the pixels then follow the palette.
        if (offset != 0 && (offset < 14 + 12 || offset >= size)) ThrowCorrupt(kFormat, "invalid pixel offset");
        // The stored offset counts from the start of the file, but DecodeDib counts from the info
        // header: 54 becomes 40.
        return DecodeDib(data + 14, size - 14, offset == 0 ? 0 : offset - 14, false);
    }
    if (SniffPackedDib(data, size)) return DecodeDib(data, size, 0, false);
    ThrowCorrupt(kFormat, "not a bitmap");
}

void DecodeBmpRle(ByteReader& in, Raster& out, int bits, bool topDown) {
    int64_t x = 0, y = 0;  // y counts rows in file order
    const int64_t w = out.width, h = out.height;
    auto put = [&](int index) {
        // Pixels outside the picture are dropped, yet x still moves on. A run too long for its row
        // is thus cut at the edge and does not wrap into the next one.
        if (x < w && y < h) out.SetIndex(static_cast<int>(x), static_cast<int>(topDown ? y : h - 1 - y), index);
        ++x;
    };
    while (y < h) {
        if (in.Remaining() < 2) return;  // a missing end-of-bitmap code leaves the rest as it is
        const uint8_t count = in.U8();
        const uint8_t value = in.U8();
        if (count > 0) {
            // An RLE4 run alternates between the two halves of its byte, high half first: count 3
            // with 0x12 gives 1, 2, 1.
            for (int i = 0; i < count; ++i)
                put(bits == 8 ? value : ((i & 1) ? value & 0x0F : value >> 4));
            continue;
        }
        switch (value) {
            case 0: x = 0, ++y; break;         // end of line
            case 1: return;                    // end of bitmap
            case 2: {                          // delta
                // Moves on without drawing, so skipped pixels keep the value they had. If y passes
                // the last row, the loop ends.
                x += in.U8();
                y += in.U8();
                break;
            }
            default: {                         // absolute run, padded to a 16-bit boundary
                // Codes 0 to 2 are taken, so a run has at least 3 pixels. Five pixels of 4 bits
                // need 3 bytes and take up 4 with padding.
                const int n = value;
                const int bytes = bits == 8 ? n : (n + 1) / 2;
                const uint8_t* p = in.Take(static_cast<uint64_t>(bytes + (bytes & 1)));
                for (int i = 0; i < n; ++i) put(bits == 8 ? p[i] : ((i & 1) ? p[i / 2] & 0x0F : p[i / 2] >> 4));
                break;
            }
        }
    }
}

std::vector<uint8_t> EncodeDib(const Raster& image, bool icon) {
    ByteWriter out;
    const int bpp = image.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) ThrowCorrupt(kFormat, "unsupported bit depth for writing");
    // The full palette of the depth is written, 16 entries at 4 bits for example, and
    // EncodeBmpFile counts on that for its pixel offset.
    const uint32_t entries = bpp <= 8 ? static_cast<uint32_t>(1u << bpp) : 0;
    const int64_t stride = image.Stride();
    out.U32LE(40);
    out.U32LE(static_cast<uint32_t>(image.width));
    out.U32LE(static_cast<uint32_t>(icon ? image.height * 2 : image.height));
    out.U16LE(1);
    out.U16LE(static_cast<uint16_t>(bpp));
    out.U32LE(kBiRgb);
    out.U32LE(static_cast<uint32_t>(stride * image.height));
    out.U32LE(static_cast<uint32_t>(PelsPerMetre(image.dpiX)));
    out.U32LE(static_cast<uint32_t>(PelsPerMetre(image.dpiY)));
    out.U32LE(entries);
    out.U32LE(0);
    for (uint32_t i = 0; i < entries; ++i) {
        // A raster palette shorter than the depth allows is filled up with default colours.
        const RgbColor c = i < image.palette.size() ? image.palette[i] : RgbColor{};
        out.U8(c.b), out.U8(c.g), out.U8(c.r), out.U8(0);
    }
    // Rows go out bottom first, as the positive height in the header promises, each with its full
    // stride.
    for (int y = image.height - 1; y >= 0; --y) out.Append(image.Row(y), static_cast<size_t>(stride));
    // The AND mask has one bit per pixel in padded rows; zero bits mean opaque.
    if (icon) out.Fill(0, static_cast<size_t>(Raster::StrideFor(image.width, 1) * image.height));
    return std::move(out.Bytes());
}

std::vector<uint8_t> EncodeBmpFile(const Raster& image) {
    const std::vector<uint8_t> dib = EncodeDib(image, false);
    const uint32_t entries = image.bitsPerPixel <= 8 ? (1u << image.bitsPerPixel) : 0;
    ByteWriter out;
    out.U8('B'), out.U8('M');
    out.U32LE(static_cast<uint32_t>(14 + dib.size()));
    out.U32LE(0);
    // The pixels follow both headers and the palette: 14 + 40 + 1024 = 1078 at 8 bits, and 54 at
    // 24 bits. This has to agree with what EncodeDib writes.
    out.U32LE(14 + 40 + entries * 4);
    out.Append(dib.data(), dib.size());
    return std::move(out.Bytes());
}

}  // namespace vx::codecs
