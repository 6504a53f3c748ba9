#pragma once
// Netpbm PBM, PGM and PPM, plain (ASCII) and raw, with sample maxima up to 65535 (reduced to 8 bits).
#include <cstdint>
#include <vector>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

struct PnmHeader {
    char kind = '6';        // '1'..'6' of the magic "P1".."P6"
    uint64_t width = 0, height = 0;
    uint32_t maxValue = 1;  // 1 for bitmaps
    size_t dataOffset = 0;  // first byte after the single white-space that ends the header
};

// Header tokens are separated by white space; "#" starts a comment that runs to the end of the line.
PnmHeader ReadPnmHeader(const uint8_t* data, size_t size);
bool SniffPnm(const uint8_t* data, size_t size);

// Reads decimal tokens of a plain file; PBM digits need no separator.
class PnmTokenizer {
public:
    PnmTokenizer(const uint8_t* data, size_t size, size_t pos) : data_(data), size_(size), pos_(pos) {}
    uint64_t Number();   // raises at the end of data or on a non-digit
    int Bit();           // the next 0 or 1 of a plain PBM
    size_t Position() const { return pos_; }

private:
    void SkipSpace();
    const uint8_t* data_;
    size_t size_;
    size_t pos_;
};

// A sample of maximum maxValue scaled to 0..255, rounded.
uint8_t ScalePnmSample(uint32_t value, uint32_t maxValue);

// PBM -> 1 bit (index 0 black), PGM -> 8-bit grey, PPM -> 24 bits.
Raster DecodePnm(const uint8_t* data, size_t size);
// Raw forms: P4 for black-and-white pictures, P5 for grey ones, P6 otherwise.
std::vector<uint8_t> EncodePnm(const Raster& image);

}  // namespace vx::codecs
