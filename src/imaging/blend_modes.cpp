/*
 * Combines two pictures byte by byte, and draws the linear gradients that can be multiplied over a
 * picture. Blend looks up the mode's channel function and hands it to BlendCore; the other
 * blending methods go through Blend. BlendCore brings both pictures to one 24-bit size, tabulates
 * the function with the opacity for every pair of bytes, and fills a separate result that is
 * swapped into the target at the end. The target can therefore also be one of the inputs. Each
 * channel function has to accept every pair from 0 to 255, so those that divide guard against zero
 * themselves.
 */
#include "imaging/blend_modes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "imaging/resize_transform.h"
#include "platform/graphics/gradient_fill.h"
#include "platform/rtl/numeric.h"

namespace vx {

namespace {

// The channel functions, as integer arithmetic on non-negative values.
uint8_t Normal(int, int b) {
    return uint8_t(b);
}
uint8_t Average(int a, int b) {
    return uint8_t((a + b) / 2);
}
// Dividing by 256 rather than 255 rounds down: 255 and 255 give 254.
uint8_t Multiply(int a, int b) {
    return uint8_t(a * b / 256);
}
// The inverse of multiplying the inverses. The division truncates, so b = 0 gives a + 1 for any a
// below 255: 100 becomes 255 - 154 = 101.
uint8_t Screen(int a, int b) {
    return uint8_t(255 - (255 - a) * (255 - b) / 256);
}
uint8_t Darken(int a, int b) {
    return uint8_t(std::min(a, b));
}
uint8_t Lighten(int a, int b) {
    return uint8_t(std::max(a, b));
}
uint8_t Difference(int a, int b) {
    return uint8_t(std::abs(a - b));
}
// Rises to 255 where a + b is 255 and falls again beyond it: 200 and 100 give 255 - 45 = 210.
uint8_t Negation(int a, int b) {
    return uint8_t(255 - std::abs(255 - a - b));
}
uint8_t Exclusion(int a, int b) {
    return uint8_t((a + b - a * b / 127) & 255);
}  // wraps: 255, 255 -> 254
// The bottom byte picks the half: dark values are multiplied, light ones screened, both at double
// strength.
uint8_t Overlay(int a, int b) {
    return uint8_t(a < 128 ? a * b / 128 : 255 - (255 - a) * (255 - b) / 128);
}
// Here the top byte picks the half. The divisor 127 makes b = 128 return a unchanged.
uint8_t HardLight(int a, int b) {
    return uint8_t(b < 128 ? a * b / 128 : 255 - (255 - b) * (255 - a) / 127);
}
// Can only darken: b from 128 up leaves a alone. The effect is strongest in the middle, where a =
// 128, b = 0 gives 128 - 64 = 64, while 0 and 255 stay put.
uint8_t SoftLight(int a, int b) {
    return uint8_t(b >= 128 ? a : a - (16384 - (128 - a) * (128 - a)) * (128 - b) / 32768);
}
// Mixes the multiplied value c and the screened value s, weighted by a: for 128 and 128, c = 64
// and s = 192, giving 64 + 128 * 128 / 256 = 128.
uint8_t SoftLight2(int a, int b) {
    const int c = a * b / 256, s = 255 - (255 - a) * (255 - b) / 256;
    return uint8_t(c + (s - c) * a / 256);
}
// b = 255 would divide by zero and is answered first; quotients above 255 are capped. 100 and 128
// give 25600 / 127 = 201.
uint8_t ColorDodge(int a, int b) {
    return uint8_t(b == 255 ? 255 : std::min(255, a * 256 / (255 - b)));
}
// b = 0 is the zero divisor here, and negative results stop at 0. 200 and 128 give 255 - 110 =
// 145.
uint8_t ColorBurn(int a, int b) {
    return uint8_t(b == 0 ? 0 : std::max(0, 255 - (255 - a) * 256 / b));
}
uint8_t InverseColorDodge(int a, int b) {
    return uint8_t(a == 255 ? 255 : std::min(255, b * 256 / (255 - a)));
}
uint8_t InverseColorBurn(int a, int b) {
    return uint8_t(a == 0 ? 0 : std::max(0, 255 - (255 - b) * 256 / a));
}
// In the second branch a is at least 1, because a + b reaches 256 and b is at most 255, so only
// the first branch needs a zero check.
uint8_t SoftDodge(int a, int b) {
    if (a + b < 256) return uint8_t(b == 255 ? 255 : std::min(255, a * 128 / (255 - b)));
    return uint8_t(std::max(0, 255 - (255 - b) * 128 / a));
}
// SoftDodge with its arguments exchanged; here b is the one that cannot be 0 in the second branch.
uint8_t SoftBurn(int a, int b) {
    if (a + b < 256) return uint8_t(a == 255 ? 255 : std::min(255, b * 128 / (255 - a)));
    return uint8_t(std::max(0, 255 - (255 - a) * 128 / b));
}
// The squared bottom byte over the inverse of the top one: 100 and 155 give 10000 / 100 = 100.
// Glow is the same with a and b exchanged.
uint8_t Reflect(int a, int b) {
    return uint8_t(b == 255 ? 255 : std::min(255, a * a / (255 - b)));
}
uint8_t Glow(int a, int b) {
    return uint8_t(a == 255 ? 255 : std::min(255, b * b / (255 - a)));
}
// Reflect worked on inverted bytes, with b = 0 as the zero divisor; Heat exchanges a and b.
uint8_t Freeze(int a, int b) {
    return uint8_t(b == 0 ? 0 : std::max(0, 255 - (255 - a) * (255 - a) / b));
}
uint8_t Heat(int a, int b) {
    return uint8_t(a == 0 ? 0 : std::max(0, 255 - (255 - b) * (255 - b) / a));
}
uint8_t Additive(int a, int b) {
    return uint8_t(std::min(255, a + b));
}
// Only the part of the sum above 256 is left: 200 and 100 give 44.
uint8_t Subtractive(int a, int b) {
    return uint8_t(std::max(0, a + b - 256));
}

// Half a cosine wave rising from 0 at index 0 to 126 at index 255, so two entries add up to at
// most 252. The local static is built on first use, and the language guarantees one initialisation
// even with several threads.
const std::array<int, 256>& InterpolationTable() {
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = static_cast<int>(Round(63 - 63 * std::cos(i * M_PI / 255)));
        return t;
    }();
    return table;
}
uint8_t Interpolation(int a, int b) {
    const auto& t = InterpolationTable();
    return uint8_t(std::min(255, t[a] + t[b]));
}
// b counts double around a neutral 128, which returns a; smaller values darken and larger ones
// lighten.
uint8_t Stamp(int a, int b) {
    return uint8_t(std::min(255, std::max(0, a + 2 * b - 256)));
}
uint8_t Xor(int a, int b) {
    return uint8_t(a ^ b);
}

// Indexed by mode number, so the order has to match TBlendMode entry for entry; a new mode goes
// into both and raises kBlendModeCount.
constexpr TBlendFunction kFunctions[kBlendModeCount] = {
    Normal,           Average,       Multiply,  Screen,    Darken,     Lighten,    Difference, Negation,
    Exclusion,        Overlay,       HardLight, SoftLight, SoftLight2, ColorDodge, ColorBurn,  InverseColorDodge,
    InverseColorBurn, SoftDodge,     SoftBurn,  Reflect,   Glow,       Freeze,     Heat,       Additive,
    Subtractive,      Interpolation, Stamp,     Xor,
};

// A 24-bit picture of the given size with `source` drawn at (0, 0); black where it does not reach.
void CopyAt(const TGraphic& source, int width, int height, TDibGraphic& out) {
    TDibGraphic converted;
    converted.Assign(source);
    converted.ConvertTo(ifTrueColor);
    // When the size already fits, the converted picture is swapped out instead of being copied row
    // by row.
    if (converted.Width() == width && converted.Height() == height) {
        out.SwapImage(converted);
        return;
    }
    out.NewImage(width, height, ifTrueColor);
    const int w = std::min(width, converted.Width()), h = std::min(height, converted.Height());
    for (int y = 0; y < h; ++y) std::copy_n(converted.ScanLine(y), size_t(w) * 3, out.ScanLine(y));
}

// A 24-bit TDibGraphic of the right size can be read as it is; anything else is copied.
const TDibGraphic* Direct(const TGraphic& g, int width, int height) {
    const auto* dib = dynamic_cast<const TDibGraphic*>(&g);
    if (dib && dib->ImageFormat() == ifTrueColor && dib->Width() == width && dib->Height() == height) return dib;
    return nullptr;
}

}  // namespace

TBlendFunction TBlender::GetBlendFunction(int mode) {
    // The remainder of a negative number is negative in C++, hence the second step: -126 becomes 2
    // (bmMultiply), -1 becomes 127 and has no function.
    mode = ((mode % 128) + 128) % 128;
    return mode < kBlendModeCount ? kFunctions[mode] : nullptr;
}

void TBlender::Blend(int mode, const TGraphic& bottom, const TGraphic& top, TDibGraphic& target, TColor keyColor,
                     TColor replacement, uint8_t channels, int opacity) {
    if (const TBlendFunction f = GetBlendFunction(mode))
        BlendCore(bottom, top, f, target, keyColor, replacement, channels, opacity);
}

void TBlender::BlendCore(const TGraphic& bottom, const TGraphic& top, TBlendFunction function, TDibGraphic& target,
                         TColor keyColor, TColor replacement, uint8_t channels, int opacity) {
    opacity = std::clamp(opacity, 0, 256);
    BeginProgress();
    int width = bottom.Width(), height = bottom.Height();
    // Pictures of different size are blended over the larger width and the larger height. The
    // black padding of the smaller one takes part like any other pixel, also in the key colour
    // test.
    if (top.Width() != width || top.Height() != height)
        width = std::max(width, top.Width()), height = std::max(height, top.Height());
    TDibGraphic copyA, copyB;
    const TDibGraphic* a = Direct(bottom, width, height);
    if (!a) CopyAt(bottom, width, height, copyA), a = &copyA;
    const TDibGraphic* b = Direct(top, width, height);
    if (!b) CopyAt(top, width, height, copyB), b = &copyB;

    // The function with the opacity folded in, once per pair of bytes.
    std::vector<uint8_t> table(65536);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            const int f = function(x, y);
            // Moves x towards f by opacity / 256: x = 100, f = 200 at 128 gives 150. At 256 f is
            // stored directly, at 0 x remains.
            table[x * 256 + y] = uint8_t(opacity == 256 ? f : x + (f - x) * opacity / 256);
        }
    const bool keyed = keyColor != -1;
    const bool replace = replacement != -1;
    // Blue first, the byte order of a pixel in a scan line, because both this array and the
    // channel flags are indexed by c.
    const uint8_t rep[3] = {uint8_t(GetBValue(replacement)), uint8_t(GetGValue(replacement)),
                            uint8_t(GetRValue(replacement))};
    const bool on[3] = {(channels & 4) != 0, (channels & 2) != 0, (channels & 1) != 0};  // blue, green, red

    TDibGraphic result;
    result.NewImage(width, height, ifTrueColor);
    // Each call writes only its own rows of the result and otherwise just reads shared data, so
    // the bands do not depend on each other.
    ForRows(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* pa = a->ScanLine(y);
            const uint8_t* pb = b->ScanLine(y);
            uint8_t* pt = result.ScanLine(y);
            for (int x = 0; x < width; ++x, pa += 3, pb += 3, pt += 3) {
                // The key is compared exactly with the top pixel. A match bypasses the table, so
                // neither the opacity nor the channel mask affects the replacement colour.
                if (keyed && RGB(pb[2], pb[1], pb[0]) == keyColor) {
                    for (int c = 0; c < 3; ++c) pt[c] = replace ? rep[c] : pa[c];
                    continue;
                }
                for (int c = 0; c < 3; ++c) pt[c] = on[c] ? table[pa[c] * 256 + pb[c]] : pa[c];
            }
        }
    });
    target.SwapImage(result);
    target.Changed();
    ReportPercent(100);
}

void TBlender::ScreenKeyed(const TGraphic& bottom, const TGraphic& top, TDibGraphic& target, TColor keyColor,
                           int opacity) {
    Blend(bmScreen, bottom, top, target, keyColor, -1, 7, opacity);
}

void TBlender::ScreenMask(const TGraphic& base, const TGraphic& overlay, TDibGraphic& target, TColor color) {
    TDibGraphic copy;
    // The overlay is const and may need resizing, so the work is done on a copy.
    copy.Assign(overlay);
    if (copy.Width() != base.Width() || copy.Height() != base.Height()) {
        TResizeTransform resize;
        resize.Width = base.Width(), resize.Height = base.Height();
        resize.Apply(copy);
    }
    // White in the overlay is the key and gets the plain colour, unblended. A pixel of 254 in one
    // channel no longer matches and is screened.
    Blend(bmScreen, base, copy, target, 0xFFFFFF, color, 7, 256);
}

void TBlender::BlendInto(int mode, const TGraphic& bottom, const TGraphic& top, TDibGraphic& dest, TColor keyColor,
                         TColor replacement, uint8_t channels, int opacity) {
    TDibGraphic temporary;
    Blend(mode, bottom, top, temporary, keyColor, replacement, channels, opacity);
    // For a mode without a function Blend leaves the temporary empty; the test keeps that empty
    // picture from replacing dest.
    if (GetBlendFunction(mode)) dest.Assign(temporary);
}

void TBlender::GradientOverlay(const TGraphic* source, TDibGraphic* target, TColor fromColor, TColor toColor,
                               TGradientDirection direction, int position) {
    if (!source || !target) return;
    // clNone as the start colour selects this fixed blue; the end colour has no such default.
    if (fromColor == clNone) fromColor = RGB(97, 148, 231);
    TBitmap gradient;
    gradient.NewImage(source->Width(), source->Height(), ifTrueColor);
    DrawGradient(gradient.Canvas(), fromColor, toColor, Rect(0, 0, source->Width(), source->Height()), direction,
                 position);
    TDibGraphic temporary;
    Blend(bmMultiply, *source, gradient, temporary, -1, -1, 7, 256);
    target->Assign(temporary);
}

void DrawGradient(TCanvas& canvas, TColor fromColor, TColor toColor, const TRect& rect, TGradientDirection direction,
                  int position) {
    position = std::clamp(position, 0, 100);
    if (direction == gdAuto) {
        // The automatic direction follows the canvas's clip rectangle, not rect: square or taller
        // means vertical.
        const TRect clip = canvas.ClipRect();
        direction = clip.Width() <= clip.Height() ? gdVertical : gdHorizontal;
    }
    if (direction != gdHorizontal && direction != gdVertical) return;  // circular: nothing to draw
    const TColor mid =
        RGB((GetRValue(fromColor) + GetRValue(toColor)) / 2, (GetGValue(fromColor) + GetGValue(toColor)) / 2,
            (GetBValue(fromColor) + GetBValue(toColor)) / 2);
    auto vertex = [](int x, int y, TColor c) {
        // TTriVertex takes 16-bit channels, so the byte goes into the high half.
        return TTriVertex{x, y, uint16_t(GetRValue(c) << 8), uint16_t(GetGValue(c) << 8), uint16_t(GetBValue(c) << 8),
                          0};
    };
    std::vector<TTriVertex> v;
    if (direction == gdHorizontal) {
        // Three rectangles make up the fill: start to end colour up to 2p, mean to end colour from
        // p to x3, and solid end colour from x3 on. With Right = 200 and position 25, p = 50 and
        // x3 = 100. At position 75 the first runs on to 300, which keeps the mean at 150, and the
        // last has no width.
        const int p = MulDiv(rect.Right, position, 100), x3 = std::min(rect.Right, 2 * p);
        v = {vertex(rect.Left, rect.Top, fromColor),
             vertex(2 * p, rect.Bottom, toColor),
             vertex(p, rect.Top, mid),
             vertex(x3, rect.Bottom, toColor),
             vertex(x3, rect.Top, toColor),
             vertex(rect.Right, rect.Bottom, toColor)};
    } else {
        // The same three rectangles stacked downwards, with p and y3 measured on the bottom
        // coordinate.
        const int p = MulDiv(rect.Bottom, position, 100), y3 = std::min(rect.Bottom, 2 * p);
        v = {vertex(rect.Left, rect.Top, fromColor),
             vertex(rect.Right, 2 * p, toColor),
             vertex(rect.Left, p, mid),
             vertex(rect.Right, y3, toColor),
             vertex(rect.Left, y3, toColor),
             vertex(rect.Right, rect.Bottom, toColor)};
    }
    GradientFill(
        canvas, v, {{0, 1}, {2, 3}, {4, 5}},
        direction == gdHorizontal ? TGradientFillMode::GRADIENT_FILL_RECT_H : TGradientFillMode::GRADIENT_FILL_RECT_V);
}

}  // namespace vx
