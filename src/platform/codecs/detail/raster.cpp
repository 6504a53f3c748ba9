/*
 * Implements the shared decode buffer: allocation, packed access to 1-, 4- and 8-bit indices,
 * colour lookup and grey ramps. Allocate passes sizes through CheckSize before it reserves memory,
 * and readers can call CheckSize earlier with the bytes at hand to bound a claimed size. Failures
 * leave through ThrowCorrupt as an ECodecError.
 */
#include "platform/codecs/detail/raster.h"

#include "platform/rtl/numeric.h"

namespace vx::codecs {

void Raster::Allocate(int w, int h, int bpp) {
    CheckSize(w, h, "picture");
    width = w;
    height = h;
    bitsPerPixel = bpp;
    pixels.assign(static_cast<size_t>(Stride() * h), 0);
    // The ramp goes in whenever the palette is empty, whatever the grey flag says, so a caller
    // with its own palette must set it before allocating.
    if (bpp <= 8 && palette.empty()) palette = GreyPalette(1 << bpp);
}

int Raster::Index(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (bitsPerPixel) {
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
        case 8: return row[x];
        default: return 0;
    }
}

void Raster::SetIndex(int x, int y, int index) {
    uint8_t* row = Row(y);
    switch (bitsPerPixel) {
        case 1: {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = static_cast<uint8_t>(index & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 4:
            // The left pixel of a pair sits in the high nibble: x = 5 changes the low nibble of
            // row[2] and keeps its neighbour.
            if (x & 1)
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
            else
                row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
            break;
        case 8: row[x] = static_cast<uint8_t>(index); break;
        default: break;
    }
}

RgbColor Raster::Color(int x, int y) const {
    if (bitsPerPixel == 24) {
        const uint8_t* p = Row(y) + x * 3;
        return {p[2], p[1], p[0]};
    }
    const int i = Index(x, y);
    // An index beyond the palette reads as black.
    return i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : RgbColor{};
}

std::vector<RgbColor> GreyPalette(int entries) {
    std::vector<RgbColor> pal(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        // With 16 entries, entry 5 becomes 5 * 255 / 15 = 85. The test avoids dividing by zero for
        // a single entry.
        const auto v = static_cast<uint8_t>(entries > 1 ? i * 255 / (entries - 1) : 0);
        pal[static_cast<size_t>(i)] = {v, v, v};
    }
    return pal;
}

bool IsGreyPalette(const std::vector<RgbColor>& palette) {
    return (palette.size() == 2 || palette.size() == 16 || palette.size() == 256) &&
           palette == GreyPalette(static_cast<int>(palette.size()));
}

void CheckSize(int64_t width, int64_t height, const char* format, uint64_t bytesAvailable, uint64_t pixelsPerByte) {
    if (width <= 0 || height <= 0) ThrowCorrupt(format, "invalid picture size");
    if (width > kMaxSide || height > kMaxSide) ThrowCorrupt(format, "picture too large");
    uint64_t pixels = 0;
    if (!CheckedMul(static_cast<uint64_t>(width), static_cast<uint64_t>(height), pixels) || pixels > MaxPicturePixels())
        ThrowCorrupt(format, "picture too large");
    // With 36 bytes and 8 pixels per byte the limit is (36 + 64) * 8 = 800 pixels, so 40 x 20
    // passes and 40 x 21 is refused.
    if (pixelsPerByte != 0) {
        uint64_t most = 0;
        // A few header bytes always describe at least a small picture.
        if (!CheckedMul(bytesAvailable + 64, pixelsPerByte, most)) return;
        if (pixels > most) ThrowCorrupt(format, "picture larger than its data");
    }
}

void ThrowCorrupt(const char* format, const std::string& what) {
    throw ECodecError(std::string("Invalid ") + format + " file: " + what);
}

}  // namespace vx::codecs
