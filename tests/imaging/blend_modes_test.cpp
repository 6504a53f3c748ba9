/*
 * Holds the blender to a plain restatement of its arithmetic. Reference computes one result from a
 * bottom value and a top value. The first test compares it with whole pictures: once over the full
 * 256 x 256 table at full opacity, then over two noise pictures for partial opacities and channel
 * masks. The later tests pin single values, colour keys, size changes and gradients by hand-worked
 * figures. In both Reference and the blend functions the bottom value comes first, and several
 * modes give another result when the two are swapped.
 */
#include "imaging/blend_modes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "picture_helpers.h"

namespace vx {
namespace {

// The modes written out once more, plainly, as the judge of the table-driven blend.
int Reference(int mode, int a, int b) {
    auto clampHi = [](int v) { return std::min(255, v); };
    auto clampLo = [](int v) { return std::max(0, v); };
    switch (mode) {
        case 0:
            return b;
        case 1:
            return (a + b) / 2;
        case 2:
            // Dividing by 256 and not 255 costs a level: 255 * 255 / 256 is 254, so multiplying
            // with white darkens slightly. The blender has to show the same loss.
            return a * b / 256;
        case 3:
            return 255 - (255 - a) * (255 - b) / 256;
        case 4:
            return std::min(a, b);
        case 5:
            return std::max(a, b);
        case 6:
            return std::abs(a - b);
        case 7:
            // Peaks where the two add up to 255 and falls off on both sides, so two whites give
            // 255 - 255 = 0.
            return 255 - std::abs(255 - a - b);
        case 8:
            // The sum can drop below zero, and % keeps the sign in C++, hence the second + 256.
            // For 255 and 255: 510 - 65025 / 127 = 510 - 512 = -2, which wraps to 254.
            return ((a + b - a * b / 127) % 256 + 256) % 256;
        case 9:
            // This mode chooses its half by the bottom value, the next one by the top value. Their
            // upper halves also divide differently, by 128 here and by 127 there: 128 with 0 gives
            // 255 - 253 = 2 here, while 0 with 128 gives 0 there.
            return a < 128 ? a * b / 128 : 255 - (255 - a) * (255 - b) / 128;
        case 10:
            return b < 128 ? a * b / 128 : 255 - (255 - b) * (255 - a) / 127;
        case 11:
            // A top value of 128 or more leaves the bottom alone. Below that the darkening is
            // strongest at mid-levels: a = 128, b = 0 gives 128 - 16384 * 128 / 32768 = 64, while
            // a = 0 and a = 255 stay put.
            return b >= 128 ? a : a - (16384 - (128 - a) * (128 - a)) * (128 - b) / 32768;
        case 12: {
            // Mixes the product c and the screened value s, with the bottom value as the weight.
            // For 128 and 128: c = 64, s = 192, result 64 + 128 * 128 / 256 = 128.
            const int c = a * b / 256, s = 255 - (255 - a) * (255 - b) / 256;
            return c + (s - c) * a / 256;
        }
        case 13:
            // The test for 255 keeps the divisor above zero; the clamp catches quotients past
            // white, as 200 with 100 gives 51200 / 155 = 330, cut to 255.
            return b == 255 ? 255 : clampHi(a * 256 / (255 - b));
        case 14:
            return b == 0 ? 0 : clampLo(255 - (255 - a) * 256 / b);
        case 15:
            return a == 255 ? 255 : clampHi(b * 256 / (255 - a));
        case 16:
            return a == 0 ? 0 : clampLo(255 - (255 - b) * 256 / a);
        case 17:
            // No division by zero is possible in the second half: a sum of 256 or more needs a to
            // be at least 1, since b stops at 255. Mode 18 is the same formula with the operands
            // exchanged.
            return a + b < 256 ? (b == 255 ? 255 : clampHi(a * 128 / (255 - b))) : clampLo(255 - (255 - b) * 128 / a);
        case 18:
            return a + b < 256 ? (a == 255 ? 255 : clampHi(b * 128 / (255 - a))) : clampLo(255 - (255 - a) * 128 / b);
        case 19:
            return b == 255 ? 255 : clampHi(a * a / (255 - b));
        case 20:
            return a == 255 ? 255 : clampHi(b * b / (255 - a));
        case 21:
            return b == 0 ? 0 : clampLo(255 - (255 - a) * (255 - a) / b);
        case 22:
            return a == 0 ? 0 : clampLo(255 - (255 - b) * (255 - b) / a);
        case 23:
            return clampHi(a + b);
        case 24:
            return clampLo(a + b - 256);
        case 25: {
            // A cosine ramp from 0 to 126, rounded to nearest and not truncated. Two whites
            // therefore reach 252 and not 255.
            auto t = [](int i) { return int(std::nearbyint(63 - 63 * std::cos(i * M_PI / 255))); };
            return clampHi(t(a) + t(b));
        }
        case 26:
            return std::min(255, std::max(0, a + 2 * b - 256));
        case 27:
            return a ^ b;
    }
    // No byte equals -1, so a mode counted by kBlendModeCount but lacking a case above fails its
    // first comparison.
    return -1;
}

// The generator's sequence for a given seed is fixed by the C++ standard, so a failure shows up
// again at the same pixel.
TDibGraphic Noise(int w, int h, unsigned seed) {
    TDibGraphic p;
    p.NewImage(w, h, ifTrueColor);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x) p.ScanLine(y)[x] = uint8_t(rng());
    return p;
}

using testing::Solid;

int Channel(const TDibGraphic& p, int x, int y, int c) {
    return p.ScanLine(y)[3 * x + c];
}

TEST(BlendModes, EveryModeOpacityAndChannelMatchesThePixelDefinition) {
    const TDibGraphic a = Noise(64, 41, 1), b = Noise(64, 41, 2);
    // Every pair of bytes once: row y of A holds y, column x of B holds x.
    TDibGraphic allA, allB;
    allA.NewImage(256, 256, ifTrueColor), allB.NewImage(256, 256, ifTrueColor);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            for (int c = 0; c < 3; ++c)
                allA.ScanLine(y)[3 * x + c] = uint8_t(y), allB.ScanLine(y)[3 * x + c] = uint8_t(x);
    // One blender serves all modes in turn, so anything it carried over from the previous mode
    // would show as a mismatch.
    TBlender blender;
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        TDibGraphic out;
        // Mask 7 takes in the three channels and opacity 256 is the full blend: av + (f - av) *
        // 256 / 256 is f itself. Comparing channel 0 is enough here because a pixel's three bytes
        // are equal.
        blender.Blend(mode, allA, allB, out, -1, -1, 7, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(Channel(out, x, y, 0), Reference(mode, y, x)) << mode << " " << y << " " << x;
        for (int opacity : {0, 1, 77, 128, 255}) {
            for (uint8_t channels : {uint8_t(7), uint8_t(1), uint8_t(6)}) {
                blender.Blend(mode, a, b, out, -1, -1, channels, opacity);
                for (int y = 0; y < a.Height(); ++y)
                    for (int x = 0; x < a.Width(); ++x)
                        for (int c = 0; c < 3; ++c) {
                            // Byte 0 of a pixel belongs to bit 4 and byte 2 to bit 1, so mask 1
                            // changes just the last byte and mask 6 the first two.
                            const int bit = c == 0 ? 4 : c == 1 ? 2 : 1;
                            const int av = Channel(a, x, y, c), f = Reference(mode, av, Channel(b, x, y, c));
                            // The division truncates toward zero, which a right shift would not
                            // do: av = 100, f = 50, opacity 77 gives -3850 / 256 = -15 and so 85,
                            // where a shift would end at 84.
                            const int want = !(channels & bit) ? av : av + (f - av) * opacity / 256;
                            ASSERT_EQ(Channel(out, x, y, c), want)
                                << mode << " op " << opacity << " ch " << int(channels);
                        }
            }
        }
    }
}

TEST(BlendModes, EdgeCases) {
    EXPECT_EQ(TBlender::GetBlendFunction(bmScreen)(0, 0), 1);
    EXPECT_EQ(TBlender::GetBlendFunction(bmScreen)(128, 0), 129);
    EXPECT_EQ(TBlender::GetBlendFunction(bmScreen)(255, 0), 255);
    EXPECT_EQ(TBlender::GetBlendFunction(bmColorDodge)(200, 100), 255);
    EXPECT_EQ(TBlender::GetBlendFunction(bmColorBurn)(10, 5), 0);
    EXPECT_EQ(TBlender::GetBlendFunction(bmExclusion)(255, 255), 254);
    EXPECT_EQ(TBlender::GetBlendFunction(bmExclusion)(255, 0), 255);
    EXPECT_EQ(TBlender::GetBlendFunction(bmInterpolation)(255, 255), 252);
    // Not every number past the last mode is refused: 130 finds the multiply function, while 28
    // and 127 find nothing.
    EXPECT_EQ(TBlender::GetBlendFunction(130), TBlender::GetBlendFunction(bmMultiply));
    EXPECT_EQ(TBlender::GetBlendFunction(28), nullptr);
    EXPECT_EQ(TBlender::GetBlendFunction(127), nullptr);

    TBlender blender;
    TDibGraphic out;
    // Opacity 128 is half way: 100 + 100 * 128 / 256 and 200 - 100 * 128 / 256 both give 150.
    blender.Blend(bmNormal, Solid(2, 2, RGB(100, 200, 0)), Solid(2, 2, RGB(200, 100, 0)), out, -1, -1, 7, 128);
    EXPECT_EQ(out.PixelColor(1, 1), ColorToPacked(RGB(150, 150, 0)));

    // Mode 28 leaves the target as it was.
    TDibGraphic kept = Solid(3, 1, RGB(1, 2, 3));
    blender.Blend(28, Solid(2, 2, 0), Solid(2, 2, 0), kept, -1, -1, 7, 256);
    EXPECT_EQ(kept.Width(), 3);

    // A white key with no replacement shows the bottom pixel whatever the opacity; with one, the replacement.
    TDibGraphic top = Solid(2, 1, clWhite);
    top.SetPixelColor(1, 0, ColorToPacked(RGB(0, 0, 0)));
    blender.Blend(bmDifference, Solid(2, 1, RGB(10, 20, 30)), top, out, clWhite, -1, 7, 100);
    EXPECT_EQ(out.PixelColor(0, 0), ColorToPacked(RGB(10, 20, 30)));
    blender.ScreenMask(Solid(2, 1, RGB(10, 20, 30)), top, out, RGB(7, 8, 9));
    EXPECT_EQ(out.PixelColor(0, 0), ColorToPacked(RGB(7, 8, 9)));
    EXPECT_EQ(out.PixelColor(1, 0), ColorToPacked(RGB(11, 21, 31)));  // screened with black: 255 - 245 * 255 div 256
    // A negative key other than -1 matches nothing.
    blender.Blend(bmNormal, Solid(1, 1, RGB(1, 1, 1)), Solid(1, 1, RGB(5, 5, 5)), out, -2, -1, 7, 256);
    EXPECT_EQ(out.PixelColor(0, 0), ColorToPacked(RGB(5, 5, 5)));

    // BlendInto may write into its own bottom picture.
    TDibGraphic self = Solid(2, 2, RGB(100, 100, 100));
    blender.BlendInto(bmAdditive, self, self, self, -1, -1, 7, 256);
    EXPECT_EQ(self.PixelColor(0, 1), ColorToPacked(RGB(200, 200, 200)));

    // Different sizes: both become the larger size.
    blender.Blend(bmLighten, Solid(4, 1, RGB(9, 9, 9)), Solid(1, 3, RGB(1, 1, 1)), out, -1, -1, 7, 256);
    EXPECT_EQ(out.Width(), 4);
    EXPECT_EQ(out.Height(), 3);
    EXPECT_EQ(out.PixelColor(0, 0), ColorToPacked(RGB(9, 9, 9)));
}

TEST(BlendModes, Gradients) {
    TBitmap b;
    b.NewImage(100, 4, ifTrueColor);
    DrawGradient(b.Canvas(), RGB(0, 0, 0), RGB(200, 100, 50), Rect(0, 0, 100, 4), gdHorizontal, 0);
    // With a last argument of 0 the end colour fills the whole width, the first column included.
    for (int x : {0, 50, 99}) EXPECT_EQ(b.PixelColor(x, 2), ColorToPacked(RGB(200, 100, 50))) << x;
    DrawGradient(b.Canvas(), RGB(0, 0, 0), RGB(200, 100, 50), Rect(0, 0, 100, 4), gdHorizontal, 50);
    EXPECT_EQ(b.PixelColor(0, 0), 0u);
    EXPECT_EQ(b.PixelColor(50, 0), ColorToPacked(RGB(100, 50, 25)));
    // The end colour is not quite reached, since column 99 stands for 99 / 100 of the way: 198, 99
    // and 49.5 cut to 49.
    EXPECT_EQ(b.PixelColor(99, 3), ColorToPacked(RGB(198, 99, 49)));
    // Auto on a tall rectangle runs vertically.
    TBitmap tall;
    tall.NewImage(4, 100, ifTrueColor);
    DrawGradient(tall.Canvas(), RGB(0, 0, 0), RGB(200, 100, 50), Rect(0, 0, 4, 100), gdAuto, 50);
    // Run horizontally, column 3 of 4 would be three quarters of the way, not half.
    EXPECT_EQ(tall.PixelColor(3, 50), ColorToPacked(RGB(100, 50, 25)));

    TBlender blender;
    const TDibGraphic white = Solid(10, 10, clWhite);
    TDibGraphic out;
    blender.GradientOverlay(&white, &out, clNone, clBlack, gdHorizontal, 100);
    EXPECT_EQ(out.PixelColor(0, 5), ColorToPacked(RGB(96, 147, 230)));  // $E79461 multiplied into white
    // A null source leaves the target with the picture from the call before.
    blender.GradientOverlay(nullptr, &out, clNone, clBlack, gdHorizontal, 100);
    EXPECT_EQ(out.Width(), 10);
}

}  // namespace
}  // namespace vx
