#pragma once
// ZSoft PCX (1/2/4/8 bits, 1 to 4 planes, the 16-colour header palette and the trailing 256-colour palette)
// and the DCX multi-page wrapper.
#include <cstdint>
#include <vector>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

struct PcxHeader {
    uint8_t version = 5;
    uint8_t encoding = 1;
    uint8_t bitsPerPixel = 8;
    uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t hDpi = 0, vDpi = 0;
    RgbColor egaPalette[16];
    uint8_t planes = 1;
    uint16_t bytesPerLine = 0;
    uint16_t paletteInfo = 1;  // 1 colour or mono, 2 grey
};

constexpr uint32_t kDcxMagic = 987654321;  // B1 68 DE 3A
constexpr int kDcxMaxPages = 1023;

PcxHeader ReadPcxHeader(const uint8_t* data, size_t size);
bool SniffPcx(const uint8_t* data, size_t size);
bool SniffDcx(const uint8_t* data, size_t size);

// PCX run codes: a byte with the two top bits set repeats the next byte (its low six bits times).
// Fills exactly `count` bytes or raises; runs may cross scan lines as many writers let them.
std::vector<uint8_t> DecodePcxRle(const uint8_t* data, size_t size, size_t& consumed, uint64_t count);
void EncodePcxRleLine(const uint8_t* line, size_t n, std::vector<uint8_t>& out);

Raster DecodePcx(const uint8_t* data, size_t size);
std::vector<uint8_t> EncodePcx(const Raster& image);

// The first page of a DCX file; the page ends at the next page's offset or at the end of the file.
Raster DecodeDcx(const uint8_t* data, size_t size);
std::vector<uint8_t> EncodeDcx(const Raster& image);

}  // namespace vx::codecs
