#pragma once
// Windows bitmap structures: the file header, every info-header version (OS/2 core, INFO, V2..V5), palettes,
// bit fields and the RLE4/RLE8 run codes. The same DIB code serves .BMP, .DIB, .RLE and icon entries.
#include <cstdint>
#include <vector>

#include "platform/codecs/detail/byte_io.h"
#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

enum BmpCompression : uint32_t {
    kBiRgb = 0,
    kBiRle8 = 1,
    kBiRle4 = 2,
    kBiBitfields = 3,
    kBiJpeg = 4,
    kBiPng = 5,
    kBiAlphaBitfields = 6,
};

struct DibHeader {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;      // always positive; topDown tells the row order
    bool topDown = false;
    uint16_t bitCount = 0;
    uint32_t compression = kBiRgb;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue for 16/32 bits
    bool coreHeader = false;        // OS/2 1.x: 16-bit sizes and 3-byte palette entries
};

// True for the header sizes Windows and OS/2 have used.
bool IsDibHeaderSize(uint32_t size);

// Reads the info header (and the masks that follow a 40-byte BITFIELDS header); leaves the reader at the palette.
DibHeader ReadDibHeader(ByteReader& in);

// "BM" followed by a known info-header size.
bool SniffBmp(const uint8_t* data, size_t size);
// A packed DIB (no file header) as .DIB files and the clipboard carry it.
bool SniffPackedDib(const uint8_t* data, size_t size);

// A whole .BMP/.DIB/.RLE file: with a file header, or a packed DIB.
Raster DecodeBmpFile(const uint8_t* data, size_t size);

// A DIB starting at data: header, palette, then pixels at pixelOffset from data (0: right after the palette).
// With icon set the header's height counts the XOR and AND bitmaps together and only the XOR part is decoded.
Raster DecodeDib(const uint8_t* data, size_t size, uint64_t pixelOffset, bool icon);

// RLE8 (bits 8) or RLE4 (bits 4) into an allocated raster; rows counted from the bottom unless topDown.
void DecodeBmpRle(ByteReader& in, Raster& out, int bits, bool topDown);

// BI_RGB with a 40-byte header, keeping 1/4/8-bit palettes and 24 bits.
std::vector<uint8_t> EncodeBmpFile(const Raster& image);
// Header + palette + XOR pixels; with icon the height is doubled and an all-opaque AND mask follows.
std::vector<uint8_t> EncodeDib(const Raster& image, bool icon);

}  // namespace vx::codecs
