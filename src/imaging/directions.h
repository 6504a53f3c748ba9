#pragma once
// Directions shared by frames, shadows, gradients and the canvas-size effect.
#include <cstdint>

namespace vx {

enum TWindDirection : uint8_t { wdCenter, wdN, wdE, wdS, wdW, wdNE, wdSE, wdSW, wdNW };
enum TShadowPosition : uint8_t { spOuter, spInner };
enum TGradientDirection : uint8_t { gdHorizontal, gdVertical, gdAuto, gdCircular };

}  // namespace vx
