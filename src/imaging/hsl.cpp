/*
 * Converts between 8-bit RGB and hue, saturation and lightness. Both directions cut the hue circle
 * into the same six sectors: RgbToHsl finds the sector from the largest and smallest channel, and
 * HslToRgb rebuilds the channels from the sector and the position within it. A hue of -1 marks
 * greys on both sides.
 */
#include "imaging/hsl.h"

#include <algorithm>

#include "platform/rtl/numeric.h"

namespace vx {

namespace {
using X = long double;  // expressions evaluate in extended precision; stored values are single
}

THsl RgbToHsl(uint8_t r, uint8_t g, uint8_t b) {
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    THsl hsl;
    hsl.L = static_cast<float>(X(mn + mx) / X(510));
    // Greys must leave here, as the hue formulas below would divide zero by zero.
    if (mn == mx) {
        hsl.S = 0.0f;
        hsl.H = -1.0f;
        return hsl;
    }
    const float M = static_cast<float>(X(mx) / X(255)), m = static_cast<float>(X(mn) / X(255));
    const float delta = static_cast<float>(X(M) - m);
    hsl.S = hsl.L < 0.5f ? static_cast<float>(X(delta) / (X(M) + m)) : static_cast<float>(X(delta) / (X(2) - M - m));
    float sixths;
    // Orange 255, 128, 0 has r largest and b smallest: sixths is 128 / 255, about 0.5, and H about
    // 0.084.
    if (r == mx)
        sixths = b == mn ? static_cast<float>(X(g - b) / X(r - b)) : static_cast<float>(X(5) + X(r - b) / X(r - g));
    else if (g == mx)
        sixths =
            b == mn ? static_cast<float>(X(1) + X(g - r) / X(g - b)) : static_cast<float>(X(3) - X(g - b) / X(g - r));
    else
        sixths =
            r == mn ? static_cast<float>(X(3) + X(b - g) / X(b - r)) : static_cast<float>(X(5) - X(b - r) / X(b - g));
    hsl.H = static_cast<float>(X(sixths) / X(6));
    return hsl;
}

void HslToRgb(const THsl& hsl, uint8_t& r, uint8_t& g, uint8_t& b) {
    const float L = hsl.L, S = hsl.S, H = hsl.H;
    if (S == 0.0f || H == -1.0f) {
        r = g = b = ClampByte(static_cast<int>(Trunc(X(L) * 255 + X(0.5L))));
        return;
    }
    // m2 is the largest channel and m1 the smallest; their mean is L.
    const float m2 = L < 0.5f ? static_cast<float>((X(1) + S) * L) : static_cast<float>(X(L) + S - X(L) * S);
    const float m1 = static_cast<float>(X(2) * L - m2);
    // A hue of exactly 1 gives sector 6 with f 0, which the default case turns into the same
    // colour as hue 0.
    const int64_t sector = Trunc(X(6) * H);
    const float f = static_cast<float>((X(m2) - m1) * (X(6) * H - X(sector)));
    const float rising = static_cast<float>(X(m1) + f), falling = static_cast<float>(X(m2) - f);
    float rv, gv, bv;
    switch (sector) {
        case 1:
            rv = falling, gv = m2, bv = m1;
            break;
        case 2:
            rv = m1, gv = m2, bv = rising;
            break;
        case 3:
            rv = m1, gv = falling, bv = m2;
            break;
        case 4:
            rv = rising, gv = m1, bv = m2;
            break;
        case 5:
            rv = m2, gv = m1, bv = falling;
            break;
        default:
            rv = m2, gv = rising, bv = m1;
            break;
    }
    auto channel = [](float v) { return ClampByte(static_cast<int>(Round(X(v) * 255))); };
    r = channel(rv), g = channel(gv), b = channel(bv);
}

}  // namespace vx
