#pragma once
// Reduction of a true-colour picture to at most 256 colours for palette formats (GIF): the exact colours when
// there are few enough, otherwise median cut over a 5-bit-per-channel histogram with nearest-colour mapping.
#include "platform/codecs/detail/raster.h"

namespace vx::codecs {

// An 8-bit palette picture of the same size; palette pictures come back as 8-bit with their own palette.
Raster QuantizeTo256(const Raster& image, int maxColors = 256);

}  // namespace vx::codecs
