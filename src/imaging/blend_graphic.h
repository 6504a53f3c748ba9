#pragma once
// A graphic screened onto a picture: drawn keyed by its transparent colour onto black at (X, Y), then the
// black bitmap screened over the picture at full opacity. Overlays and watermarked captions use it.
#include "platform/graphics/dib_graphic.h"

namespace vx {

void BlendGraphicOnto(TDibGraphic& picture, const TGraphic& graphic, int x, int y);

}  // namespace vx
