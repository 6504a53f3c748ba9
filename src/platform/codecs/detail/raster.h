#pragma once
// The plain decode buffer every reader of this folder fills and every writer reads: rows top-down, each padded
// to a 4-byte stride like a DIB, 24-bit pixels in blue, green, red order. It knows nothing of the picture
// container, so the byte structures of each format can be tested on their own.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/dib_graphic.h"

namespace vx::codecs {

// A damaged or unsupported file: the picture library's error.
VX_DECLARE_EXCEPTION(ECodecError, EEnvisionError);

struct RgbColor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const RgbColor&) const = default;
};

// Caps shared by every reader: no side above kMaxSide, no picture above the container's MaxPicturePixels.
constexpr int64_t kMaxSide = 1 << 18;

struct Raster {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;            // 1, 4, 8 (palette indices) or 24 (BGR)
    bool grey = false;                // the palette is a plain grey ramp (grey formats)
    std::vector<RgbColor> palette;    // 2, 16 or 256 entries for 1/4/8 bits
    std::vector<uint8_t> pixels;      // height * Stride() bytes, top row first
    double dpiX = 0, dpiY = 0;        // 0 when the file says nothing
    bool transparent = false;         // a colour of the picture stands for "no pixel"
    RgbColor transparentColor;

    int64_t Stride() const { return StrideFor(width, bitsPerPixel); }
    uint8_t* Row(int y) { return pixels.data() + static_cast<int64_t>(y) * Stride(); }
    const uint8_t* Row(int y) const { return pixels.data() + static_cast<int64_t>(y) * Stride(); }

    // Allocates zeroed pixels after CheckSize; palette formats get a grey ramp when grey is set.
    void Allocate(int w, int h, int bpp);
    // Palette index (1/4/8 bits) at (x, y); SetIndex stores one.
    int Index(int x, int y) const;
    void SetIndex(int x, int y, int index);
    // Colour at (x, y) whatever the depth.
    RgbColor Color(int x, int y) const;

    static int64_t StrideFor(int64_t width, int bpp) { return ((width * bpp + 31) / 32) * 4; }
};

// Grey ramp of 2, 16 or 256 entries.
std::vector<RgbColor> GreyPalette(int entries);
bool IsGreyPalette(const std::vector<RgbColor>& palette);

// Refuses sizes that are not positive, exceed the caps, or claim more pixels than the bytes present can
// describe: pixelsPerByte is the most pixels one byte of the format's data can stand for (0: no such bound).
void CheckSize(int64_t width, int64_t height, const char* format, uint64_t bytesAvailable = 0,
               uint64_t pixelsPerByte = 0);

// The message of a damaged file, the same shape for every format.
[[noreturn]] void ThrowCorrupt(const char* format, const std::string& what);

}  // namespace vx::codecs
