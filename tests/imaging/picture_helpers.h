#pragma once
// Small pictures for the imaging tests.
#include "platform/graphics/dib_graphic.h"

namespace vx::testing {

inline TDibGraphic Solid(int w, int h, TColor c) {
    TDibGraphic p;
    p.NewImage(w, h, ifTrueColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.SetPixelColor(x, y, ColorToPacked(c));
    return p;
}

}  // namespace vx::testing
