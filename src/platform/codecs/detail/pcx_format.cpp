/*
 * Reads and writes PCX pictures, and DCX containers through the same code. Decoding parses the
 * 128-byte header, checks its geometry against the amount of data, expands the pixel bytes into
 * one flat buffer of scan lines and rearranges planes or packed bits into a raster. Encoding runs
 * the other way and compresses each plane of each row as a line of its own. A DCX is treated as an
 * offset table in front of a PCX: the first page is cut out and decoded, and a single page is
 * written.
 */
#include "platform/codecs/detail/pcx_format.h"

#include <algorithm>

#include "platform/codecs/detail/byte_io.h"

namespace vx::codecs {

namespace {

constexpr const char* kPcx = "PCX";
constexpr const char* kDcx = "DCX";

// The EGA colours version 3 files mean when their header palette is empty.
constexpr RgbColor kEgaDefault[16] = {
    {0, 0, 0},       {0, 0, 170},     {0, 170, 0},   {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},    {170, 170, 170}, {85, 85, 85},  {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

// Reads a little-endian value. Each byte is widened before its shift, since a top byte of 128 or
// more shifted by 24 would not fit a signed int.
uint32_t U32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// Takes the fields in file order, so the order of the reads is the layout. Only the signature byte
// and the length are checked here; the geometry, depth and encoding are left to DecodePcx.
PcxHeader ReadPcxHeader(const uint8_t* data, size_t size) {
    ByteReader in(data, size, kPcx);
    if (size < 128) ThrowCorrupt(kPcx, "header truncated");
    PcxHeader h;
    if (in.U8() != 0x0A) ThrowCorrupt(kPcx, "not a PCX file");
    h.version = in.U8();
    h.encoding = in.U8();
    h.bitsPerPixel = in.U8();
    h.xMin = in.U16LE(), h.yMin = in.U16LE(), h.xMax = in.U16LE(), h.yMax = in.U16LE();
    h.hDpi = in.U16LE(), h.vDpi = in.U16LE();
    for (auto& c : h.egaPalette) {
        c.r = in.U8(), c.g = in.U8(), c.b = in.U8();
    }
    // Byte 64 is not used, but must be consumed so that the plane count is read from offset 65.
    in.U8();
    h.planes = in.U8();
    h.bytesPerLine = in.U16LE();
    h.paletteInfo = in.U16LE();
    return h;
}

// A test that returns false instead of throwing; the length comes first because the other
// conditions index into the data.
bool SniffPcx(const uint8_t* data, size_t size) {
    return size >= 128 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1 &&
           (data[3] == 1 || data[3] == 2 || data[3] == 4 || data[3] == 8);
}

bool SniffDcx(const uint8_t* data, size_t size) { return size >= 8 && U32At(data) == kDcxMagic; }

// Expands until count bytes exist, without regard to scan lines, so a run may cross from one line
// or plane into the next. A byte with both top bits set carries a length in its low six bits: 0xC5
// 0x07 gives five bytes of 7. Input that ends early is rejected, and consumed receives the number
// of input bytes used.
std::vector<uint8_t> DecodePcxRle(const uint8_t* data, size_t size, size_t& consumed, uint64_t count) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(count));
    size_t i = 0;
    while (out.size() < count) {
        if (i >= size) ThrowCorrupt(kPcx, "pixel data truncated");
        const uint8_t b = data[i++];
        if ((b & 0xC0) == 0xC0) {
            if (i >= size) ThrowCorrupt(kPcx, "pixel data truncated");
            // The last run is clipped so that the output never exceeds count. A length of 0 adds
            // nothing but still uses up two input bytes, so the loop advances.
            const size_t n = std::min<size_t>(b & 0x3F, static_cast<size_t>(count - out.size()));
            out.insert(out.end(), n, data[i++]);
        } else {
            out.push_back(b);
        }
    }
    consumed = i;
    return out;
}

void EncodePcxRleLine(const uint8_t* line, size_t n, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 63 && line[i + run] == line[i]) ++run;
        // A lone byte of 0xC0 or more would be read back as a run length, so it needs a prefix
        // too: 0xC8 becomes 0xC1 0xC8, while a lone 0x05 stays one byte. Runs stop at 63, the most
        // that six bits hold.
        if (run > 1 || (line[i] & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

Raster DecodePcx(const uint8_t* data, size_t size) {
    const PcxHeader h = ReadPcxHeader(data, size);
    if (h.xMax < h.xMin || h.yMax < h.yMin) ThrowCorrupt(kPcx, "invalid picture size");
    // Both corners are inclusive, so columns 0 to 639 make a width of 640.
    const int64_t width = int64_t{h.xMax} - h.xMin + 1, height = int64_t{h.yMax} - h.yMin + 1;
    const int bpp = h.bitsPerPixel, planes = h.planes;
    const bool supported = (bpp == 1 && planes >= 1 && planes <= 4) || (bpp == 2 && planes == 1) ||
                           (bpp == 4 && planes == 1) || (bpp == 8 && (planes == 1 || planes == 3 || planes == 4));
    if (!supported) ThrowCorrupt(kPcx, "unsupported bit depth");
    if (h.encoding > 1) ThrowCorrupt(kPcx, "unsupported encoding");
    if (static_cast<int64_t>(h.bytesPerLine) * 8 < width * bpp) ThrowCorrupt(kPcx, "scan line too short");
    CheckSize(width, height, kPcx, size, h.encoding == 1 ? 63 * 8 : 8);

    const uint64_t lineBytes = static_cast<uint64_t>(h.bytesPerLine) * planes;
    // The limit below also bounds what DecodePcxRle reserves. Two input bytes yield at most 63, or
    // 31.5 each, hence the factor 32: 1000 bytes of run-length data admit up to 32064.
    const uint64_t total = lineBytes * static_cast<uint64_t>(height);
    // A run of two bytes gives at most 63; a scan line padded far beyond the width must still be backed by data.
    if (total > static_cast<uint64_t>(size - 128) * (h.encoding == 1 ? 32 : 1) + 64)
        ThrowCorrupt(kPcx, "picture larger than its data");
    std::vector<uint8_t> plain;
    if (h.encoding == 1) {
        size_t consumed = 0;
        plain = DecodePcxRle(data + 128, size - 128, consumed, total);
    } else {
        // The limit above leaves 64 bytes of slack, but uncompressed data is copied directly and
        // needs the exact length.
        if (total > size - 128) ThrowCorrupt(kPcx, "pixel data truncated");
        plain.assign(data + 128, data + 128 + total);
    }

    Raster out;
    const int w = static_cast<int>(width), hgt = static_cast<int>(height);
    if (bpp == 8 && planes >= 3) {
        out.Allocate(w, hgt, 24);
        for (int y = 0; y < hgt; ++y) {
            const uint8_t* line = plain.data() + static_cast<uint64_t>(y) * lineBytes;
            uint8_t* dst = out.Row(y);
            for (int x = 0; x < w; ++x) {
                // A line holds all red bytes, then all green, then all blue, while the raster
                // interleaves blue, green, red. A fourth plane is stepped over through lineBytes
                // and not used.
                dst[x * 3 + 2] = line[x];
                dst[x * 3 + 1] = line[h.bytesPerLine + x];
                dst[x * 3] = line[2 * h.bytesPerLine + x];
            }
        }
    } else if (bpp == 8) {
        // The 256-colour palette sits behind a 0x0C marker at the very end; without it the picture is grey.
        if (size >= 128 + 769 && data[size - 769] == 0x0C) {
            // Marker and palette take 1 + 256 * 3 = 769 bytes; the size condition keeps them from
            // overlapping the header.
            out.palette.resize(256);
            const uint8_t* p = data + size - 768;
            for (int i = 0; i < 256; ++i) out.palette[static_cast<size_t>(i)] = {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
        } else {
            out.palette = GreyPalette(256);
        }
        out.Allocate(w, hgt, 8);
        for (int y = 0; y < hgt; ++y)
            std::copy_n(plain.data() + static_cast<uint64_t>(y) * lineBytes, w, out.Row(y));
    } else if (bpp == 1 && planes == 1) {
        // Two-colour pictures use fixed black and white; the header palette is not consulted.
        out.palette = {{0, 0, 0}, {255, 255, 255}};
        out.Allocate(w, hgt, 1);
        for (int y = 0; y < hgt; ++y)
            std::copy_n(plain.data() + static_cast<uint64_t>(y) * lineBytes, (w + 7) / 8, out.Row(y));
    } else {
        // 16 colours from the header: planar 1-bit (EGA), 2-bit CGA or packed 4-bit.
        const bool empty = std::all_of(std::begin(h.egaPalette), std::end(h.egaPalette),
                                       [](const RgbColor& c) { return c == RgbColor{}; });
        // The choice rests on the header palette alone; h.version plays no part.
        out.palette.assign(empty ? std::begin(kEgaDefault) : std::begin(h.egaPalette),
                           empty ? std::end(kEgaDefault) : std::end(h.egaPalette));
        out.Allocate(w, hgt, 4);
        for (int y = 0; y < hgt; ++y) {
            const uint8_t* line = plain.data() + static_cast<uint64_t>(y) * lineBytes;
            for (int x = 0; x < w; ++x) {
                int index = 0;
                if (bpp == 1) {
                    // Plane p supplies bit p of the index, leftmost pixel in the top bit. Pixel 10
                    // is bit 5 of byte 1 in each plane; set in planes 0 and 2 only, it gives index
                    // 5.
                    for (int p = 0; p < planes; ++p)
                        index |= ((line[p * h.bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
                } else if (bpp == 2) {
                    // Four pixels share a byte, the leftmost on top: pixel 5 is in byte 1, shifted
                    // down by 4.
                    index = (line[x >> 2] >> (6 - 2 * (x & 3))) & 3;
                } else {
                    index = (x & 1) ? line[x >> 1] & 0x0F : line[x >> 1] >> 4;
                }
                out.SetIndex(x, y, index);
            }
        }
    }
    out.grey = IsGreyPalette(out.palette);
    out.dpiX = h.hDpi;
    out.dpiY = h.vDpi;
    return out;
}

// Writes 4-bit pictures as four 1-bit planes and 24-bit ones as three 8-bit planes; 1-bit and
// 8-bit ones keep a single plane. Other depths are rejected.
std::vector<uint8_t> EncodePcx(const Raster& image) {
    const int bpp = image.bitsPerPixel;
    const int w = image.width;
    int planes = 1, filebpp = 8;
    uint16_t bytesPerLine = 0;
    switch (bpp) {
        case 1: filebpp = 1, planes = 1, bytesPerLine = static_cast<uint16_t>((w + 7) / 8); break;
        case 4: filebpp = 1, planes = 4, bytesPerLine = static_cast<uint16_t>((w + 7) / 8); break;
        case 8: filebpp = 8, planes = 1, bytesPerLine = static_cast<uint16_t>(w); break;
        case 24: filebpp = 8, planes = 3, bytesPerLine = static_cast<uint16_t>(w); break;
        default: ThrowCorrupt(kPcx, "unsupported bit depth for writing");
    }
    if (w > 65535 || image.height > 65535) ThrowCorrupt(kPcx, "picture too large for PCX");
    bytesPerLine = static_cast<uint16_t>(bytesPerLine + (bytesPerLine & 1));  // even, as the format asks
    ByteWriter out;
    out.U8(0x0A), out.U8(5), out.U8(1), out.U8(static_cast<uint8_t>(filebpp));
    out.U16LE(0), out.U16LE(0);
    out.U16LE(static_cast<uint16_t>(w - 1)), out.U16LE(static_cast<uint16_t>(image.height - 1));
    // Clamped before the cast, because converting a double outside the range of the target type is
    // undefined; fractions are cut off.
    out.U16LE(static_cast<uint16_t>(std::clamp(image.dpiX, 0.0, 65535.0)));
    out.U16LE(static_cast<uint16_t>(std::clamp(image.dpiY, 0.0, 65535.0)));
    for (int i = 0; i < 16; ++i) {
        const RgbColor c = (bpp == 4 || bpp == 1) && i < static_cast<int>(image.palette.size())
                               ? image.palette[static_cast<size_t>(i)]
                               : RgbColor{};
        out.U8(c.r), out.U8(c.g), out.U8(c.b);
    }
    out.U8(0);
    out.U8(static_cast<uint8_t>(planes));
    out.U16LE(bytesPerLine);
    out.U16LE(image.grey ? 2 : 1);
    // The fields so far take 70 bytes; the rest is filled because pixel data starts at offset 128.
    out.Fill(0, 128 - out.Size());

    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.Row(y);
        for (int p = 0; p < planes; ++p) {
            // The 4-bit branch only sets bits and the others may leave a padding byte untouched,
            // so the previous plane must be cleared first.
            std::fill(line.begin(), line.end(), 0);
            if (bpp == 1 || bpp == 8) {
                std::copy_n(row, bpp == 1 ? (w + 7) / 8 : w, line.begin());
            } else if (bpp == 4) {
                for (int x = 0; x < w; ++x)
                    if ((image.Index(x, y) >> p) & 1) line[static_cast<size_t>(x >> 3)] |= 0x80 >> (x & 7);
            } else {
                // Planes go out as red, green, blue: p = 0 picks offset 2 of the pixel and p = 2
                // offset 0.
                for (int x = 0; x < w; ++x) line[static_cast<size_t>(x)] = row[x * 3 + 2 - p];
            }
            EncodePcxRleLine(line.data(), line.size(), out.Bytes());
        }
    }
    if (bpp == 8) {
        // Must stay the last block written, since DecodePcx looks for the marker 769 bytes before
        // the end. Short palettes are filled up to keep that distance.
        out.U8(0x0C);
        for (int i = 0; i < 256; ++i) {
            const RgbColor c = i < static_cast<int>(image.palette.size()) ? image.palette[static_cast<size_t>(i)]
                                                                          : RgbColor{};
            out.U8(c.r), out.U8(c.g), out.U8(c.b);
        }
    }
    return std::move(out.Bytes());
}

Raster DecodeDcx(const uint8_t* data, size_t size) {
    if (!SniffDcx(data, size)) ThrowCorrupt(kDcx, "not a DCX file");
    ByteReader in(data, size, kDcx);
    in.Skip(4);
    const uint32_t first = in.U32LE();
    if (first == 0) ThrowCorrupt(kDcx, "no pages");
    const uint32_t second = in.Remaining() >= 4 ? in.U32LE() : 0;
    if (first < 8 || first >= size) ThrowCorrupt(kDcx, "invalid page offset");
    // The page ends where the next begins; a zero, backward or too large second offset means the
    // end of the file. With offsets 4100 and 9000 the page is bytes 4100 to 8999. The exact end
    // matters because DecodePcx finds the 256-colour palette by counting back from it.
    const size_t end = second > first && second <= size ? second : size;
    return DecodePcx(data + first, end - first);
}

std::vector<uint8_t> EncodeDcx(const Raster& image) {
    const std::vector<uint8_t> page = EncodePcx(image);
    ByteWriter out;
    out.U32LE(kDcxMagic);
    // The first page follows the signature and a table of kDcxMaxPages + 1 offsets. This offset
    // fills the first entry and the zeros below the others, which ends the list after one page.
    out.U32LE(4 + 4 * (kDcxMaxPages + 1));
    out.Fill(0, 4 * kDcxMaxPages);
    out.Append(page.data(), page.size());
    return std::move(out.Bytes());
}

}  // namespace vx::codecs
