#pragma once
// Paint Shop Pro files ("~BK\0" blocks), in the block layout of major version 3 and of the later versions:
// the full-size composite image when the file has one (channels or JPEG), else the visible raster layers laid
// by their opacity and transparency masks onto white.
#include <cstdint>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

enum PspBlock : uint16_t {
    kPspImageBlock = 0, kPspColorBlock = 2, kPspLayerStartBlock = 3, kPspLayerBlock = 4, kPspChannelBlock = 5,
    kPspCompositeBankBlock = 16, kPspCompositeAttributesBlock = 17, kPspJpegBlock = 18
};
enum PspCompression : uint16_t { kPspNone = 0, kPspRle = 1, kPspLz77 = 2, kPspJpeg = 3 };

bool SniffPsp(const uint8_t* data, size_t size);
Raster DecodePsp(const uint8_t* data, size_t size);

// Run-length data of the channels: a count above 128 repeats the next byte count - 128 times, any other count
// copies that many bytes. Exactly `size` bytes must come out.
std::vector<uint8_t> UnpackPspRle(const uint8_t* data, size_t size, size_t outSize);

}  // namespace vx::codecs
