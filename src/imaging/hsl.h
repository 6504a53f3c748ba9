#pragma once
// HSL conversions of the contrast and brightness transforms, in single precision.
#include <cstdint>

namespace vx {

struct THsl {
    float H;  // 0..1, -1 when the colour has no hue
    float S;
    float L;
};

THsl RgbToHsl(uint8_t r, uint8_t g, uint8_t b);
void HslToRgb(const THsl& hsl, uint8_t& r, uint8_t& g, uint8_t& b);

}  // namespace vx
