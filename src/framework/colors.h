#pragma once
// Colour helpers over the platform's colour values: red in the low byte, then green and blue; a negative
// value names a system colour.
#include <array>
#include <cstdint>

#include "platform/graphics/graphic.h"  // RGB

namespace vx {

struct THsvColor {
    double Hue = 0;         // degrees, 0 to 360
    double Saturation = 0;  // percent
    double Value = 0;       // percent
};

// The colour itself, its contrast colour, two companions, a grey of the inverse and of the same brightness.
using TContrastColors = std::array<int32_t, 6>;


// A system colour resolved to the classic desktop defaults (there is no system palette below the UI).
int32_t SystemColorToRgb(int32_t color);
int32_t InvertColor(int32_t color);
// Channel-wise sum capped at 255; only the first colour is resolved when it is a system colour.
int32_t AddColors(int32_t color1, int32_t color2);
// Modes: 0 255 - max, 1 max - mean, 2 max - min, 3 mean, others 128.
int32_t ColorToGray(int32_t color, int mode);
THsvColor RgbToHsv(int32_t color);
void HsvToRgb(const THsvColor& hsv, uint8_t& red, uint8_t& green, uint8_t& blue);
int32_t HsvToColor(const THsvColor& hsv);
double ClampToRange(double value, double maximum);
TContrastColors GetContrastColor(int32_t color);

}  // namespace vx
