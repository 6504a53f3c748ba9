/*
 * Runs the image transforms on tiny pictures whose results can be worked out by hand, covering
 * colour modes, preset filters, levels, masking, blur, noise, convolution and despeckling. Small
 * builders make a picture from a colour function, a transform is set up and applied in place or
 * onto a destination, and pixels are read back and compared. Most tests are tables of settings and
 * expected pixels. Apart from the arithmetic they check limits at 0 and 255, rounding, edge
 * handling, progress reports and what happens to picture formats a transform does not work on.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "imaging/convolution_ex_transform.h"
#include "imaging/despeckle_transform.h"
#include "imaging/dorlap_transforms.h"
#include "imaging/filter_transforms.h"
#include "imaging/level_transforms.h"
#include "picture_helpers.h"

namespace vx {
namespace {

using testing::At;
using testing::Rgb;

// A 24-bit picture (72 by 150 dpi, so a lost resolution shows) filled by colour(x, y).
TDibGraphic Make(int w, int h, const std::function<Rgb(int, int)>& colour, TImageFormat format = ifTrueColor) {
    TDibGraphic p;
    p.NewImage(w, h, format, nullptr, 72, 150);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            // Blue goes in the low byte and red in the third, so {200, 100, 50} becomes 0xC86432.
            // Swapping them would exchange red and blue in every test.
            p.SetPixelColor(x, y, uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16);
        }
    return p;
}
TDibGraphic Flat(int w, int h, Rgb c) {
    return Make(w, h, [c](int, int) { return c; });
}
// Grey values in a row.
TDibGraphic Row(std::vector<int> values) {
    return Make(int(values.size()), 1, [&](int x, int) { return Rgb{values[x], values[x], values[x]}; });
}
// Reads only the green channel, row by row from the top; this stands for the whole pixel where the
// three channels are equal.
std::vector<int> Greys(const TDibGraphic& p) {
    std::vector<int> out;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) out.push_back(At(p, x, y).g);
    return out;
}

// Every transform reports 0 first, 100 last, and never the same percent twice in a row.
void ExpectProgress(const std::vector<int>& seen) {
    // The assertion leaves this helper when nothing was reported, because front and back must not
    // be called on an empty vector.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);
}

// ---- colour modes and preset filters ----

TEST(DorlapColorTransform, ColourModesOnOnePixel) {
    struct Case {
        int mode, strength;
        Rgb in, out;
    };
    // In mode 1 the channels move away from 125 by about an eighth of their distance per strength
    // step: 200 rises by 9, 100 falls by 3, 50 falls by 9. At strength -3 the shifts are 28, 9 and
    // 28 in the same directions. Mode 2 moves them towards 125 instead.
    const Rgb px{200, 100, 50};  // mid (200 + 50) div 2 = 125
    const Case cases[] = {
        {1, 1, px, {209, 97, 41}},          {1, -3, px, {228, 91, 22}},  // the strength counts by its size
        {2, 1, px, {191, 103, 59}},         {3, 1, px, {205, 98, 44}},
        {4, 1, px, {195, 102, 56}},         {5, 1, px, {212, 137, 100}},
        {6, 1, px, {187, 93, 46}},          {7, 1, px, {200, 112, 50}},
        {8, 1, px, {200, 100, 68}},         {9, 1, px, {187, 100, 50}},
        {10, 1, px, {200, 100, 56}},        {11, 1, px, {181, 100, 50}},
        {12, 1, px, {200, 93, 50}},         {13, 1, px, px},
        {1, 5, {255, 0, 0}, {255, 0, 0}},  // limited at both ends
        {5, 1, {0, 255, 0}, {62, 253, 62}}, {6, 1, {255, 255, 255}, {239, 239, 239}},
    };
    for (const Case& c : cases) {
        TDorlapColorTransform t;
        t.ColorMode = uint8_t(c.mode);
        t.SetStrength(c.strength);
        TDibGraphic p = Flat(2, 2, c.in);
        t.Apply(p);
        EXPECT_EQ(At(p, 1, 1), c.out) << "mode " << c.mode << " strength " << c.strength;
        EXPECT_EQ(p.XPelsPerMeter(), Flat(1, 1, px).XPelsPerMeter());
    }
    TDorlapColorTransform t;
    // Strengths beyond the range are limited to 5 or -5 and keep their sign, although the sign
    // makes no difference to the colours.
    t.SetStrength(9);
    EXPECT_EQ(t.Strength(), 5);
    t.SetStrength(-9);
    EXPECT_EQ(t.Strength(), -5);
}

TEST(WrzDorlapTransform, PresetFiltersTakeTheCentreForNeighboursOutside) {
    struct Case {
        int preset;
        std::vector<int> in, out;
    };
    // The results of preset 3 fit weights of 6 for the next pixel and 4 for the one after, over
    // the divisor 84: at x = 0 that is (6 x 84 + 4 x 252) / 84 = 18. Preset 1 fits a quarter taken
    // from the right neighbour: 40 + (80 - 40) / 4 = 50, while the last pixel has none and stays
    // 120.
    const Case cases[] = {
        // Preset 3 is 5x5: at x = 0 the two left neighbours and all other rows are the pixel itself.
        {3, {0, 84, 252}, {18, 90, 228}},
        {9, {0, 84, 252}, {0, 84, 252}},
        // 3x3 on one row: the rows above and below stand in as the pixel itself.
        {7, {10, 100, 10}, {0, 255, 0}},
        {1, {40, 80, 120}, {50, 90, 120}},
    };
    for (const Case& c : cases) {
        TWrzDorlapTransform t;
        t.FilterPreset = uint8_t(c.preset);
        std::vector<int> progress;
        t.OnProgress = [&](TImageTransform&, int percent) { progress.push_back(percent); };
        TDibGraphic p = Row(c.in);
        t.Apply(p);
        EXPECT_EQ(Greys(p), c.out) << "preset " << c.preset;
        ExpectProgress(progress);
    }
    // A palette picture is worked on in 24 bits; the colour mode runs before the filter.
    TWrzDorlapTransform t;
    t.ColorMode = 6;
    // Preset 9 leaves pixels as they are, as the table above shows, so the 239 below comes from
    // colour mode 6 alone.
    t.FilterPreset = 9;
    TDibGraphic grey = Make(
        3, 3,
        [](int, int) {
            return Rgb{255, 255, 255};
        },
        ifGray256);
    t.Apply(grey);
    EXPECT_EQ(grey.ImageFormat(), ifTrueColor);
    EXPECT_EQ(At(grey, 1, 1), (Rgb{239, 239, 239}));
    EXPECT_EQ(DorlapPreset(3).Divisor, 84);
}

// ---- levels ----

TEST(AdjustByPercent, RaisesLowersAndLimits) {
    struct Case {
        int percent;
        double value, result;
    };
    // The result is value x (1 + percent / 100), limited to 0..255 but not rounded, so 12.5
    // survives. The limit applies even at 0 percent, where 300 becomes 255.
    const Case cases[] = {{10, 100, 110}, {-10, 100, 90}, {0, 300, 255},  {50, 200, 255},
                          {-200, 100, 0}, {1, 100, 101},  {0, 12.5, 12.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(AdjustByPercent(c.percent, c.value), c.result) << c.percent;
}

TEST(AutoContrastTransform, StretchesEachChannelAndKeepsZero) {
    // Red runs 10..200, green is 0 everywhere, blue 100 everywhere.
    TDibGraphic p = Make(3, 1, [](int x, int) { return Rgb{std::vector{10, 105, 200}[x], 0, 100}; });
    TAutoContrastTransform t;
    t.Apply(p);
    EXPECT_EQ(At(p, 0, 0), (Rgb{0, 0, 255}));
    // (105 - 10) x 255 / 190 is 127.5, and the fraction is dropped.
    EXPECT_EQ(At(p, 1, 0), (Rgb{127, 0, 255}));
    EXPECT_EQ(At(p, 2, 0), (Rgb{255, 0, 255}));
    // A flat channel has no range to stretch: a level above 0 goes to 255, while the green above
    // stays at 0.
    TDibGraphic red = Flat(2, 2, {100, 100, 100});
    t.Apply(red);
    EXPECT_EQ(At(red, 1, 1), (Rgb{255, 255, 255}));
    TDibGraphic empty;
    EXPECT_NO_THROW(t.Apply(empty));
}

TEST(AutoLevelTransform, StretchesFromThePercentLevels) {
    struct Case {
        std::function<void(TAutoLevelTransform&)> setUp;
        std::vector<Rgb> out;  // for the greys 50, 100, 150, 200
    };
    // Each output is (grey - 50) x factor, rounded: with 1.7 a grey of 100 gives 85. In the last
    // case red has an explicit 0 and keeps 1.7, while green and blue use 1.785, so 200 would reach
    // 267.75 and is limited to 255.
    const Case cases[] = {
        // lo 50, hi 200: factor (150 + 105) / 150 = 1.7 on every channel.
        {[](TAutoLevelTransform&) {}, {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
        // Round(105 x 0.5) = 52, halves to even: factor 202 / 150.
        {[](TAutoLevelTransform& t) { t.Strength = 0.5; }, {{0, 0, 0}, {67, 67, 67}, {135, 135, 135}, {202, 202, 202}}},
        // Channels without an entry take LevelPercent: k = (1.7 x 1.1 + 1.7) / 2 = 1.785.
        {[](TAutoLevelTransform& t) {
             t.LevelPercent = 10;
             SetLevel(&t.Colors(), alcRed, 0);
         },
         {{0, 0, 0}, {85, 89, 89}, {170, 178, 178}, {255, 255, 255}}},  // 178.5 to even
    };
    for (const Case& c : cases) {
        TAutoLevelTransform t;
        c.setUp(t);
        TDibGraphic p = Make(4, 1, [](int x, int) { return Rgb{50 * (x + 1), 50 * (x + 1), 50 * (x + 1)}; });
        std::vector<int> progress;
        t.OnProgress = [&](TImageTransform&, int percent) { progress.push_back(percent); };
        t.Apply(p);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(p, x, 0), c.out[x]) << x;
        // The levels found during Apply stay readable afterwards, and all four entries agree
        // because the picture is grey.
        EXPECT_EQ(t.LowLevels(), (std::array<int, 4>{50, 50, 50, 50}));
        ExpectProgress(progress);
    }
    // A range of 0 keeps the factor 1.0; the levels stop at 254.
    TAutoLevelTransform t;
    // With one value per channel the highest and lowest levels coincide, so a computed factor
    // would divide by zero. Green is 255 throughout, yet its low level is reported as 254.
    TDibGraphic flat = Flat(3, 3, {120, 255, 255});
    t.Apply(flat);
    EXPECT_EQ(t.Factors(), (std::array<double, 4>{1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(t.LowLevels()[1], 120);
    EXPECT_EQ(t.LowLevels()[2], 254);
}

TEST(SephiaTransform, TonesTheGreyAndLimitsBothEnds) {
    struct Case {
        std::function<void(TSephiaTransform&)> setUp;
        Rgb in, out;
    };
    // The default toning multiplies the grey by 1.2 for red, 1 for green and 0.7 for blue, so 100
    // gives 120, 100 and 70. Without any levels the plain grey remains. A red level of -50 takes
    // red down to 0 here, whereas in the colour balance it halves the channel. The negative weight
    // makes the grey itself negative, which is limited to 0.
    const Case cases[] = {
        {[](TSephiaTransform&) {}, {255, 255, 255}, {255, 255, 178}},  // 255 x 0.7 = 178.5, halves to even
        {[](TSephiaTransform&) {}, {100, 100, 100}, {120, 100, 70}},
        {[](TSephiaTransform&) {}, {255, 0, 0}, {91, 76, 53}},  // grey 76
        {[](TSephiaTransform& t) { t.Levels().Clear(); }, {90, 90, 90}, {90, 90, 90}},
        {[](TSephiaTransform& t) { SetLevel(&t.Levels(), alcRed, -50); }, {100, 100, 100}, {0, 100, 70}},
        {[](TSephiaTransform& t) { t.RedWeight = -2; }, {255, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        TSephiaTransform t;
        c.setUp(t);
        TDibGraphic p = Flat(2, 1, c.in);
        t.Apply(p);
        EXPECT_EQ(At(p, 1, 0), c.out) << c.in;
        EXPECT_EQ(p.YPelsPerMeter(), Flat(1, 1, c.in).YPelsPerMeter());
    }
}

TEST(ColorBalanceTransform, AdjustsEachChannelByItsLevel) {
    TColorBalanceTransform t;  // 100 each: doubles
    TDibGraphic p = Flat(1, 1, {100, 50, 200});
    t.Apply(p);
    EXPECT_EQ(At(p, 0, 0), (Rgb{200, 100, 255}));
    SetLevel(&t.Levels(), alcRed, -50);
    SetLevel(&t.Levels(), alcGreen, 0);
    // A missing entry counts as no change, so blue keeps 201. In the automatic levels a missing
    // entry falls back to LevelPercent instead.
    t.Levels().Delete(2);  // blue missing: 0
    TDibGraphic q = Flat(1, 1, {101, 50, 201});
    t.Apply(q);
    EXPECT_EQ(At(q, 0, 0), (Rgb{50, 50, 201}));  // 50.5 truncates
    // All three 0: nothing happens, not even the conversion to 24 bits.
    SetLevel(&t.Levels(), alcRed, 0);
    TDibGraphic grey = Make(
        2, 2,
        [](int, int) {
            return Rgb{9, 9, 9};
        },
        ifGray256);
    t.Apply(grey);
    EXPECT_EQ(grey.ImageFormat(), ifGray256);
}

// ---- mask, blur, noise ----

TEST(MaskTransform, WhitensRedAboveTheThresholdAndRefusesOtherFormats) {
    TMaskTransform t;
    t.Threshold = 100;
    // Only red is compared, and it must exceed the threshold: 100 stays, 101 turns the whole pixel
    // white whatever green and blue hold.
    TDibGraphic p = Make(3, 1, [](int x, int) { return Rgb{std::vector{100, 101, 250}[x], 7, 9}; });
    t.Apply(p);
    EXPECT_EQ(At(p, 0, 0), (Rgb{100, 7, 9}));
    EXPECT_EQ(At(p, 1, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(At(p, 2, 0), (Rgb{255, 255, 255}));
    TDibGraphic grey = Make(
        2, 2,
        [](int, int) {
            return Rgb{200, 200, 200};
        },
        ifGray256);
    try {
        t.Apply(grey);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Masking only works for 24-bit bitmaps");
    }
    // The format is checked before any pixel is written, so the refused picture keeps its format
    // and its colours.
    EXPECT_EQ(grey.ImageFormat(), ifGray256);
    EXPECT_EQ(At(grey, 0, 0), (Rgb{200, 200, 200}));
}

TEST(GaussianBlurTransform, TriangleKernelsSizedToTheRadius) {
    struct Case {
        double radius;
        std::vector<float> weights;  // before normalising
    };
    // The kernel reaches the radius rounded up on each side, and a weight is radius + 1 minus the
    // distance from the centre. Radius 1.5 thus has five weights with 2.5 in the middle. A radius
    // of 0 or less gives the single weight 1, which changes nothing.
    const Case cases[] = {{0, {1}},
                          {-3, {1}},
                          {2, {1, 2, 3, 2, 1}},
                          {1.5, {0.5f, 1.5f, 2.5f, 1.5f, 0.5f}},
                          {0.25, {0.25f, 1.25f, 0.25f}}};
    for (const Case& c : cases) {
        const std::vector<float> k = BlurKernel(c.radius);
        ASSERT_EQ(k.size(), c.weights.size()) << c.radius;
        float sum = 0;
        for (float w : c.weights) sum += w;
        for (size_t i = 0; i < k.size(); ++i) EXPECT_FLOAT_EQ(k[i], c.weights[i] / sum);
    }
    // 1000 is the largest radius accepted, with 2 x 1000 + 1 weights. Larger, infinite and NaN
    // radii must be refused before a size is computed from them.
    EXPECT_EQ(BlurKernel(1000).size(), 2001u);
    for (double bad : {1000.5, 1e9, std::nan(""), double(INFINITY)})
        EXPECT_THROW(BlurKernel(bad), EEnvisionError) << bad;
}

TEST(GaussianBlurTransform, PassesSpreadAnImpulseAndRefuseOtherFormats) {
    struct Case {
        bool horizontal, vertical;
        int w, h;
        std::vector<int> out;
    };
    const Case cases[] = {
        {true, true, 5, 1, {10, 20, 30, 20, 10}},   // edges repeat the first and last pixel
        {true, false, 5, 1, {10, 20, 30, 20, 10}},  // the vertical pass hands the sums through
        {false, true, 1, 5, {10, 20, 30, 20, 10}}, {false, true, 5, 1, {0, 0, 90, 0, 0}},
        {false, false, 5, 1, {0, 0, 90, 0, 0}},
    };
    for (const Case& c : cases) {
        TGaussianBlurTransform t;
        t.HorizontalPass = c.horizontal;
        t.VerticalPass = c.vertical;
        // x + y == 2 puts the impulse in the middle of both the 5x1 row and the 1x5 column. The
        // default weights 1, 2, 3, 2, 1 over 9 spread 90 into 10, 20, 30, 20, 10. Across a single
        // row the vertical pass sees only repeats of the same pixel, so it keeps 90.
        TDibGraphic p = Make(c.w, c.h, [](int x, int y) { return x + y == 2 ? Rgb{90, 90, 90} : Rgb{0, 0, 0}; });
        t.Apply(p);
        EXPECT_EQ(Greys(p), c.out) << c.horizontal << c.vertical << c.w;
    }
    TGaussianBlurTransform t;
    t.Radius = 0;
    TDibGraphic busy = Make(4, 3, [](int x, int y) { return Rgb{x * 60, y * 70, (x * y * 13) & 255}; });
    TDibGraphic before;
    // Apply works in place, so a copy is needed to compare with afterwards.
    before.Assign(busy);
    t.Apply(busy);
    EXPECT_EQ(Greys(busy), Greys(before));
    TDibGraphic grey = Make(
        2, 2,
        [](int, int) {
            return Rgb{1, 1, 1};
        },
        ifGray256);
    EXPECT_THROW(t.Apply(grey), Exception);
    t.Radius = 5000;
    EXPECT_THROW(t.Apply(before), EEnvisionError);
    EXPECT_EQ(Greys(before), Greys(Make(4, 3, [](int x, int y) { return Rgb{x * 60, y * 70, (x * y * 13) & 255}; })));
}

TEST(NoiseTransform, AddsBoundedSeededNoise) {
    // Random(1) can only give 0, so an Amount of 1 adds as little as an Amount of 0.
    for (int amount : {0, 1}) {
        TNoiseTransform t;
        t.Amount = uint8_t(amount);
        TDibGraphic p = Flat(3, 3, {0, 128, 255});
        t.Apply(p);
        EXPECT_EQ(At(p, 2, 2), (Rgb{0, 128, 255})) << amount;
    }
    TNoiseTransform a, b;
    // Each transform has its own generator, so equal seeds must give equal noise even though the
    // two run one after the other.
    a.Seed(7), b.Seed(7);
    TDibGraphic pa = Flat(8, 8, {128, 128, 128}), pb = Flat(8, 8, {128, 128, 128});
    a.Apply(pa);
    b.Apply(pb);
    EXPECT_EQ(Greys(pa), Greys(pb));
    // Noise that did nothing would pass the bounds below, so at least one channel has to differ
    // from 128.
    bool changed = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgb c = At(pa, x, y);
            for (int v : {c.r, c.g, c.b}) {
                EXPECT_GE(v, 128 - 50);
                EXPECT_LE(v, 128 + 49);
                changed = changed || v != 128;
            }
        }
    EXPECT_TRUE(changed);
    EXPECT_EQ(a.Random(0), 0);
    EXPECT_EQ(a.Random(1), 0);
}

// ---- convolution ----

TEST(ConvolutionTransformEx, BlurWithBiasDivisorAndKernelSizes) {
    // 0 16 32 / 48 64 80 / 96 112 128: the blurred centre is 1024 / 16 = 64.
    auto ramp = [] { return Make(3, 3, [](int x, int y) { return Rgb{16 * (3 * y + x), 0, 0}; }); };
    struct Case {
        std::function<void(TConvolutionTransformEx&)> setUp;
        int centre;
    };
    // The bias is added after the division and the sum is then limited: 64 + 10 = 74, 64 + 250
    // becomes 255 and 64 - 100 becomes 0. With the divisor counted as 1 the raw sum 1024 is
    // limited to 255.
    const Case cases[] = {
        {[](TConvolutionTransformEx& t) { t.Bias = 10; }, 74},
        {[](TConvolutionTransformEx& t) { t.Bias = 250; }, 255},
        {[](TConvolutionTransformEx& t) { t.Bias = -100; }, 0},
        {[](TConvolutionTransformEx& t) { t.Divisor = 0; }, 255},     // counts as 1
        {[](TConvolutionTransformEx& t) { t.Divisor = 48; }, 21},     // 21.33 truncates
        {[](TConvolutionTransformEx& t) { t.Kernel[0] = 100; }, 64},  // outside the 3x3 centre: unused
    };
    for (const Case& c : cases) {
        TBlurTransform t;
        EXPECT_EQ(t.Name, "Blur Standard");
        c.setUp(t);
        TDibGraphic src = ramp(), dest;
        std::vector<int> progress;
        t.OnProgress = [&](TImageTransform&, int percent) { progress.push_back(percent); };
        t.ApplyOnDest(src, dest);
        EXPECT_EQ(At(dest, 1, 1).r, c.centre);
        EXPECT_EQ(At(dest, 0, 0).r, 0);  // the border is copied
        EXPECT_EQ(At(dest, 2, 2).r, 128);
        EXPECT_EQ(dest.XPelsPerMeter(), src.XPelsPerMeter());
        ExpectProgress(progress);
    }
    TConvolutionTransformEx base;
    EXPECT_EQ(base.Name, "Base filter");
    base.KernelSize = 1;  // 5x5 on a 4-pixel-wide picture: copied as it is
    // KernelSize 0, 1 and 2 select 3x3, 5x5 and 7x7. Entry 24 is the middle one of the 49 cells,
    // so the same weight serves as the centre for each size.
    base.Kernel[24] = 3;
    TDibGraphic narrow = Make(4, 9, [](int x, int y) { return Rgb{x * 50, y * 20, 7}; }), out;
    base.ApplyOnDest(narrow, out);
    EXPECT_EQ(Greys(out), Greys(narrow));
    base.KernelSize = 2;  // 7x7 on 7 x 7: only the centre is inner; the 5x5 cells' weight 3 at the centre
    TDibGraphic seven = Flat(7, 7, {0, 10, 0});
    base.ApplyOnDest(seven, out);
    EXPECT_EQ(At(out, 3, 3).g, 30);
    // This pixel has only two columns to its left where 7x7 needs three, so it is copied as
    // border.
    EXPECT_EQ(At(out, 2, 3).g, 10);
    // No kernel belongs to size 3, so both ways of applying the filter throw, and the picture
    // passed to Apply keeps its pixels.
    base.KernelSize = 3;
    TDibGraphic kept = ramp();
    EXPECT_THROW(base.Apply(kept), EEnvisionError);
    try {
        base.ApplyOnDest(seven, out);
    } catch (const EEnvisionError& e) {
        EXPECT_STREQ(e.what(), "Incorrect filter size");
    }
    EXPECT_EQ(At(kept, 1, 1).r, 64);
}

// ---- despeckle ----

TEST(DespeckleTransform, LevelsDecideWhichPixelsFlip) {
    // White (index 1) with a lone black pixel at (1, 1) and a black pair at (4, 2)-(5, 2).
    auto speckled = [] {
        TDibGraphic p;
        p.NewImage(7, 5, ifBlackWhite);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) p.SetPixelIndex(x, y, 1);
        p.SetPixelIndex(1, 1, 0);
        p.SetPixelIndex(4, 2, 0);
        p.SetPixelIndex(5, 2, 0);
        return p;
    };
    struct Case {
        int level;
        int changed;
        bool loneStays, pairStays;
    };
    // Level 1 removes only the lone pixel; level 2 also removes the pair, which makes 1 + 2 = 3
    // changes. Levels 0 and 7 give the same result as level 1.
    const Case cases[] = {{1, 1, false, true}, {0, 1, false, true}, {2, 3, false, false}, {7, 1, false, true}};
    for (const Case& c : cases) {
        TDespeckleTransform t;
        t.Level = uint8_t(c.level);
        TDibGraphic src = speckled(), dest;
        t.ApplyOnDest(src, dest);
        EXPECT_EQ(t.ChangedCount, c.changed) << "level " << c.level;
        EXPECT_EQ(dest.PixelIndex(1, 1) == 0, c.loneStays);
        EXPECT_EQ(dest.PixelIndex(4, 2) == 0 && dest.PixelIndex(5, 2) == 0, c.pairStays);
        EXPECT_EQ(src.PixelIndex(1, 1), 0);  // the source is untouched
    }
    // Other formats are copied, and nothing counts as changed.
    TDespeckleTransform t;
    // Starting from 5 shows that Apply resets the count even when it has nothing to do; otherwise
    // the number from an earlier picture would remain.
    t.ChangedCount = 5;
    TDibGraphic colour = Make(5, 5, [](int x, int y) { return x == 2 && y == 2 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
    t.Apply(colour);
    EXPECT_EQ(t.ChangedCount, 0);
    EXPECT_EQ(At(colour, 2, 2), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace vx
