#pragma once
// Truevision TGA: colour-mapped, true-colour and grey pictures, uncompressed or run-length coded, in any of
// the four origins.
#include <cstdint>
#include <vector>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;       // 1, 2, 3 plain; 9, 10, 11 run-length
    uint16_t colorMapFirst = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntryBits = 0;
    uint16_t width = 0, height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;      // bit 4 right-to-left, bit 5 top-to-bottom

    bool RightToLeft() const { return descriptor & 0x10; }
    bool TopToBottom() const { return descriptor & 0x20; }
    bool RunLength() const { return imageType >= 9; }
};

TgaHeader ReadTgaHeader(const uint8_t* data, size_t size);
// TGA has no magic number; the header's fields must be consistent.
bool SniffTga(const uint8_t* data, size_t size);

// Run-length packets of pixelBytes-sized pixels until `count` pixels are out; packets may cross rows.
std::vector<uint8_t> DecodeTgaRle(const uint8_t* data, size_t size, int pixelBytes, uint64_t count);
void EncodeTgaRle(const uint8_t* pixels, size_t count, int pixelBytes, std::vector<uint8_t>& out);

Raster DecodeTga(const uint8_t* data, size_t size);
// Run-length coded, bottom-left origin; 1/4-bit pictures are written as 8-bit colour-mapped.
std::vector<uint8_t> EncodeTga(const Raster& image, bool runLength = true);

}  // namespace vx::codecs
