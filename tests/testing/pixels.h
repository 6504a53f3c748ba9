#pragma once
// Pictures compared pixel by pixel, whatever their formats.
#include "platform/graphics/dib_graphic.h"

namespace vx::testing {

inline bool SamePixels(const TDibGraphic& a, const TDibGraphic& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.PixelColor(x, y) != b.PixelColor(x, y)) return false;
    return true;
}

}  // namespace vx::testing
