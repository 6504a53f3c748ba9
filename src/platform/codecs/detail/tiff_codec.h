#pragma once
// The bridge to libtiff: pages of a TIFF held in memory decoded into a raster, and a raster written as a
// single-page TIFF. libtiff's messages are caught and become the exception's text.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

bool SniffTiff(const uint8_t* data, size_t size);

int TiffPageCount(const uint8_t* data, size_t size);
// page counts from 0; -1 is the last page.
Raster DecodeTiff(const uint8_t* data, size_t size, int page = 0);

struct TiffWriteOptions {
    uint16_t compression = 5;  // libtiff's COMPRESSION_* code; LZW by default
    bool group3TwoD = false;   // with CCITT group 3: 2-D coding
    int jpegQuality = 75;
    std::string software;      // the Software tag; none when empty
};

// CCITT codes apply to black-and-white pictures and JPEG to grey and true colour only; other pictures
// fall back to LZW so that nothing is refused for its compression.
std::vector<uint8_t> EncodeTiff(const Raster& image, const TiffWriteOptions& options);

}  // namespace vx::codecs
