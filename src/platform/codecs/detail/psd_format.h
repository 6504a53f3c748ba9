#pragma once
// Photoshop (version 1) files: the merged picture only. Layers, masks and image resources are skipped by their
// lengths; extra channels are dropped.
#include <cstdint>

#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

enum class PsdMode : uint16_t {
    Bitmap = 0, Grey = 1, Indexed = 2, Rgb = 3, Cmyk = 4, Multichannel = 7, Duotone = 8, Lab = 9
};

bool SniffPsd(const uint8_t* data, size_t size);

// Raw and run-length coded data at 1 (bitmap), 8 and 16 bits; 16-bit samples are reduced to 8. Bitmap gives
// 1 bit, grey, duotone and multichannel (first channel) 8-bit grey, indexed 8-bit, the rest 24-bit.
Raster DecodePsd(const uint8_t* data, size_t size);

}  // namespace vx::codecs
