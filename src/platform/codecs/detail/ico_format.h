#pragma once
// Windows icon and cursor files: the directory, the choice of the largest entry, DIB entries (XOR pixels with
// an AND mask) and PNG entries, which are handed back undecoded.
#include <cstdint>
#include <vector>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

struct IcoEntry {
    int width = 0, height = 0;  // 0 in the directory means 256
    int bitCount = 0;           // from the directory; 0 when unknown
    uint32_t size = 0;
    uint32_t offset = 0;
};

constexpr int kIcoMaxEntries = 512;

// The directory, with each entry's data range checked against the file.
std::vector<IcoEntry> ReadIcoDirectory(const uint8_t* data, size_t size);
bool SniffIco(const uint8_t* data, size_t size);
// Largest area first, then the deepest colour.
size_t ChooseLargestIcoEntry(const std::vector<IcoEntry>& entries);
bool IsPngData(const uint8_t* data, size_t size);

// The chosen entry: a DIB entry decoded, or for a PNG entry its bytes in png (the caller decodes them).
struct IcoImage {
    Raster raster;
    std::vector<uint8_t> png;
};
IcoImage DecodeIco(const uint8_t* data, size_t size);
// One DIB entry of at most 256 by 256 pixels in the picture's own depth, fully opaque.
std::vector<uint8_t> EncodeIco(const Raster& image);

}  // namespace vx::codecs
