/*
 * Resolves, mixes and converts packed colour values, and derives a set of six contrast colours
 * from a single one. For that set a colour is first resolved to plain RGB, then turned into
 * rounded hue, saturation and value, shifted by rules that depend on the hue, and packed again.
 * The channel readers and the HSV conversion do not resolve system colours, so a negative value
 * has to be resolved before it reaches them.
 */
#include "framework/colors.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/numeric.h"

namespace vx {

namespace {

// The classic defaults of the 31 system colours, as RGB(...) values.
constexpr int32_t kSystemColors[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240),
};

int R(int32_t c) { return c & 0xFF; }
int G(int32_t c) { return (c >> 8) & 0xFF; }
int B(int32_t c) { return (c >> 16) & 0xFF; }

THsvColor Hsv(double h, double s, double v) { return THsvColor{h, s, v}; }

}  // namespace

int32_t SystemColorToRgb(int32_t color) {
    if (color >= 0) return color;
    // The low byte is the index: a negative colour ending in 13 gives RGB(0, 120, 215). An index
    // past the table gives black.
    const int index = color & 0xFF;
    return index < static_cast<int>(std::size(kSystemColors)) ? kSystemColors[index] : 0;
}

int32_t InvertColor(int32_t color) {
    const int32_t c = SystemColorToRgb(color);
    return RGB(255 - R(c), 255 - G(c), 255 - B(c));
}

int32_t AddColors(int32_t color1, int32_t color2) {
    const int32_t a = SystemColorToRgb(color1);
    return RGB(std::min(255, R(a) + R(color2)), std::min(255, G(a) + G(color2)), std::min(255, B(a) + B(color2)));
}

int32_t ColorToGray(int32_t color, int mode) {
    const int r = R(color), g = G(color), b = B(color);
    // The mean is a whole-number division. RGB(200, 100, 50) has mean 116, so modes 0 to 3 give
    // 55, 84, 150 and 116.
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b}), mean = (r + g + b) / 3;
    int grey;
    switch (mode) {
        case 0: grey = 255 - mx; break;
        case 1: grey = mx - mean; break;
        case 2: grey = mx - mn; break;
        case 3: grey = mean; break;
        default: grey = 128;
    }
    return RGB(grey, grey, grey);
}

THsvColor RgbToHsv(int32_t color) {
    const double r = R(color), g = G(color), b = B(color);
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    THsvColor hsv;
    hsv.Value = mx * 100 / 255;
    // Black has no largest channel to divide by, so its saturation is set to 0.
    hsv.Saturation = mx == 0 ? 0 : (mx - mn) * 100 / mx;
    // A grey keeps hue 0; for other colours the maximum and minimum differ, so d is not zero.
    if (hsv.Saturation != 0) {
        const double d = mx - mn;
        // The strongest channel sets the base angle and the other two the offset from it: RGB(255,
        // 128, 0) gives 128 * 60 / 255, rounded to hue 30.
        if (mx == r) hsv.Hue = (g - b) * 60 / d;
        else if (mx == g) hsv.Hue = (b - r) * 60 / d + 120;
        else hsv.Hue = (r - g) * 60 / d + 240;
        // Red strongest with more blue than green gives a negative angle: RGB(255, 0, 128) goes
        // from about -30 to 330.
        if (hsv.Hue < 0) hsv.Hue += 360;
    }
    hsv.Hue = Round(hsv.Hue);
    hsv.Saturation = Round(hsv.Saturation);
    hsv.Value = Round(hsv.Value);
    return hsv;
}

void HsvToRgb(const THsvColor& hsv, uint8_t& red, uint8_t& green, uint8_t& blue) {
    // Without saturation the hue has no effect; 2.55 scales the percentage to 0 to 255.
    if (hsv.Saturation == 0) {
        red = green = blue = RoundToByte(2.55 * hsv.Value);
        return;
    }
    const double s = hsv.Saturation / 100, v = hsv.Value / 100, h = hsv.Hue / 60;
    // The whole part selects a 60-degree sector and f is the position within it. Hue 72 at full
    // saturation and value gives i = 1, f = 0.2 and q = 0.8, hence RGB(204, 255, 0).
    const int i = static_cast<int>(std::floor(h));
    const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - (1 - f) * s);
    double r, g, b;
    switch (i) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q;
    }
    red = RoundToByte(r * 255);
    green = RoundToByte(g * 255);
    blue = RoundToByte(b * 255);
}

int32_t HsvToColor(const THsvColor& hsv) {
    uint8_t r, g, b;
    HsvToRgb(hsv, r, g, b);
    return RGB(r, g, b);
}

double ClampToRange(double value, double maximum) {
    if (value < 0) return 0;
    if (value > maximum) return maximum;
    return value;
}

// For RGB(0, 120, 215) the rounded HSV is 207, 100, 84 and V2 is 54. The companions get hues 47
// and 37, and the greys have values 16 and 84.
TContrastColors GetContrastColor(int32_t color) {
    const int32_t c = SystemColorToRgb(color);
    const THsvColor hsv = RgbToHsv(c);
    const double H = hsv.Hue, S = hsv.Saturation, V = hsv.Value;
    // The shift turns around at 70, so V2 stays within 0 to 100 without clamping.
    const double V2 = V > 70 ? V - 30 : V + 30;
    auto clamp = [](double x) { return ClampToRange(x, 100); };
    THsvColor w, x;
    if (H < 30) {
        w = Hsv(H + 20, S, V), x = Hsv(H + 20, S, V2);
    } else if (H < 60) {
        w = Hsv(H + 150, clamp(S - 30), clamp(V - 20)), x = Hsv(H + 150, clamp(S - 70), clamp(V + 20));
    } else if (H < 180) {
        w = Hsv(H - 40, S, V), x = Hsv(H - 40, S, V2);
    } else if (H < 220) {
        w = Hsv(H - 160, S, V), x = Hsv(H - 170, S, V2);
    } else if (H < 300) {
        w = Hsv(H, clamp(S - 60), V), x = Hsv(H, clamp(S - 60), V2);
    } else {
        // Hues from 300 up can pass 360 here and are wrapped: 345 becomes 5.
        const double h2 = static_cast<double>(static_cast<int64_t>(Round(H + 20)) % 360);
        const double s2 = S > 50 ? S - 40 : S + 40;
        w = Hsv(h2, s2, V), x = Hsv(h2, s2, V2);
    }
    return {c, HsvToColor(Hsv(H, S, V2)), HsvToColor(w), HsvToColor(x), HsvToColor(Hsv(0, 0, 100 - V)),
            HsvToColor(Hsv(0, 0, V))};
}

}  // namespace vx
