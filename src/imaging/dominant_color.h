#pragma once
// The picture's dominant colour: per channel the median of its 256-bin histogram, as the automatic colour
// of frames and captions takes it.
#include "platform/graphics/dib_graphic.h"

namespace vx {

TColor PictureDominantColor(const TGraphic& picture);

}  // namespace vx
