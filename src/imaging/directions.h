#pragma once
// Directions shared by frames, shadows, gradients, captions and the canvas-size effect.
#include <cstdint>

namespace vx {

enum TWindDirection : uint8_t { wdCenter, wdN, wdE, wdS, wdW, wdNE, wdSE, wdSW, wdNW };
enum TShadowPosition : uint8_t { spOuter, spInner };
enum TGradientDirection : uint8_t { gdHorizontal, gdVertical, gdAuto, gdCircular };
// Where a caption, an overlay or a stamp is anchored on a picture.
enum TOffSetLocation : uint8_t {
    olUpperLeft,
    olLowerLeft,
    olUpperRight,
    olLowerRight,
    olCentered,
    olUpperCentered,
    olLowerCentered
};

}  // namespace vx
