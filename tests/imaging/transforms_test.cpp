/*
 * Runs the image transforms on small generated pictures and compares the results with values
 * worked out by hand, with direct calls to the lower-level routines, or with a second run that
 * must agree. Pictures are computed from pixel coordinates, so an expected pixel can be
 * recalculated from the position it came from instead of being stored. ApplyOnDest reads one
 * picture and writes another, while Apply changes the picture it is given, so tests that use Apply
 * build a new picture or save the old values first. Refused operations are tested twice over: for
 * the exact error text and for a picture left as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "imaging/colour_transforms.h"
#include "imaging/convolution_transform.h"
#include "imaging/format_transforms.h"
#include "imaging/geometry_transforms.h"
#include "imaging/hsl.h"
#include "imaging/resize_transform.h"
#include "platform/graphics/stretch_blit.h"
#include "testing/pixels.h"

namespace vx {
namespace {

// Red sits in bits 16 to 23 and blue in the low byte, so Packed(1, 2, 3) is 0x010203. Nothing is
// masked here: a channel outside 0..255 would spill into its neighbours, so callers keep to that
// range.
uint32_t Packed(int r, int g, int b) {
    return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
}

// The two resolutions, 72 and 150, differ on purpose: a transform that swaps or drops them can
// then be caught. In a palette format the stored colour need not equal the requested one, so tests
// on such pictures compare with what the picture itself returns.
std::unique_ptr<TDibGraphic> Make(int w, int h, TImageFormat f, const std::function<uint32_t(int, int)>& colour) {
    auto p = std::make_unique<TDibGraphic>();
    p->NewImage(w, h, f, nullptr, 72, 150);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->SetPixelColor(x, y, colour(x, y));
    return p;
}

// Each channel mixes x and y differently, so a shifted, mirrored or transposed result shows up as
// wrong colours. Busy(3, 4), for example, is red 111 + 44 = 155, green 9 + 12 = 21 and blue 3 ^ 28
// = 31.
uint32_t Busy(int x, int y) {
    return Packed((x * 37 + y * 11) & 255, (x * x + 3 * y) & 255, (x ^ (y * 7)) & 255);
}

using testing::SamePixels;

// --- the contract

TEST(TransformContract, BaseRefusesApplyOnDest) {
    TImageTransform t;
    TDibGraphic a, b;
    // FAIL ends the test if the call returns normally, so the message is compared only when the
    // exception really came.
    try {
        t.ApplyOnDest(a, b);
        FAIL();
    } catch (const EEnvisionError& e) {
        EXPECT_EQ(e.Message(), "Method \"ApplyOnDest\" not implemented for TImageTransform class");
    }
}

TEST(TransformContract, ProgressStartsAtZeroEndsAtHundredNeverRepeats) {
    // The table holds factories rather than objects, so each case starts from a newly constructed
    // transform with its default settings.
    std::vector<std::pair<std::string, std::function<std::unique_ptr<TImageTransform>()>>> cases;
    // The generic parameter accepts lambdas that return a unique_ptr to a derived class;
    // std::function converts the result to the base pointer when it is called.
    auto add = [&](std::string name, auto make) { cases.emplace_back(std::move(name), make); };
    add("resample", [] {
        auto t = std::make_unique<TResizeTransform>();
        t->Interpolate = true, t->Filter = ifLanczos3, t->Width = 61, t->Height = 47;
        return t;
    });
    add("stretch", [] { return std::make_unique<TResizeTransform>(); });
    add("sharpen", [] { return std::make_unique<TSharpenTransform>(); });
    add("negative", [] { return std::make_unique<TNegativeTransform>(); });
    add("flip h", [] { return std::make_unique<TFlipHorizontalTransform>(); });
    add("flip v", [] { return std::make_unique<TFlipVerticalTransform>(); });
    add("rotate 90", [] { return std::make_unique<TRotateTransform>(); });
    add("rotate 30", [] {
        auto t = std::make_unique<TRotateTransform>();
        t->Angle = 30;
        return t;
    });
    add("contrast", [] { return std::make_unique<TContrastTransform>(); });
    add("brightness", [] { return std::make_unique<TBrightnessTransform>(); });
    add("gamma", [] { return std::make_unique<TGammaTransform>(); });
    add("grey", [] { return std::make_unique<TConvertToGrayTransform>(); });
    add("format", [] {
        auto t = std::make_unique<TImageFormatTransform>();
        t->ImageFormat = ifColor256;
        return t;
    });
    add("crop", [] {
        auto t = std::make_unique<TCropTransform>();
        t->Top = 3, t->Left = 4, t->Bottom = 5, t->Right = 6;
        return t;
    });
    for (auto& [name, make] : cases) {
        // Apply alters the picture, so each case gets its own. With 120 rows there are more rows
        // than the 101 possible percentages, so reporting after each row without filtering would
        // have to repeat values.
        auto picture = Make(160, 120, ifTrueColor, Busy);
        auto t = make();
        std::vector<int> seen;
        // The handler refers to t and seen by reference; both live until the end of this loop
        // pass, after Apply has returned.
        t->OnProgress = [&](TImageTransform& sender, int percent) {
            EXPECT_EQ(&sender, t.get());
            seen.push_back(percent);
        };
        t->Apply(*picture);
        // This must be an ASSERT: front() and back() below are undefined on an empty vector.
        ASSERT_GE(seen.size(), 2u) << name;
        EXPECT_EQ(seen.front(), 0) << name;
        EXPECT_EQ(seen.back(), 100) << name;
        // Only neighbouring reports are compared, so 40, 40 fails. The order of the values is not
        // tested here.
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << name << " at " << i;
        for (int p : seen) EXPECT_TRUE(p >= 0 && p <= 100) << name;
    }
}

// Reading 24-bit rows directly gives what the pixel reader gives: a palette picture and its 24-bit copy
// come out the same.
TEST(TransformContract, RowPathsMatchThePixelReader) {
    auto palette = Make(23, 17, ifColor256, Busy);
    TDibGraphic trueColour;
    // The 24-bit copy is made from the palette picture and not from Busy again. 256 entries may
    // not hold all 391 pixel colours exactly, and a copy built from Busy would then differ before
    // any transform ran.
    trueColour.Assign(*palette);
    trueColour.ConvertTo(ifTrueColor);
    std::vector<std::pair<std::string, std::function<std::unique_ptr<TImageTransform>()>>> cases = {
        {"sharpen", [] { return std::make_unique<TSharpenTransform>(); }},
        {"emboss", [] { return std::make_unique<TEmbossTransform>(); }},
        {"gamma",
         [] {
             auto t = std::make_unique<TGammaTransform>();
             t->SetGamma(2.2);
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"grey", [] { return std::make_unique<TConvertToGrayTransform>(); }},
        {"flip h", [] { return std::make_unique<TFlipHorizontalTransform>(); }},
        {"flip v", [] { return std::make_unique<TFlipVerticalTransform>(); }},
        {"rotate 270",
         [] {
             auto t = std::make_unique<TRotateTransform>();
             t->Angle = 270;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"rotate 33",
         [] {
             auto t = std::make_unique<TRotateTransform>();
             t->Angle = 33;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
        {"resample",
         [] {
             auto t = std::make_unique<TResizeTransform>();
             t->Interpolate = true, t->Filter = ifMitchell, t->Width = 9, t->Height = 31;
             // With ChangeFormat set, the output format follows ImageFormat instead of the source,
             // so the palette and 24-bit inputs lead to the same format.
             t->ChangeFormat = true;
             return std::unique_ptr<TImageTransform>(std::move(t));
         }},
    };
    for (auto& [name, make] : cases) {
        TDibGraphic a, b;
        // Each call to make() gives a new transform, so nothing computed during the first run can
        // carry over into the second.
        make()->ApplyOnDest(*palette, a);
        make()->ApplyOnDest(trueColour, b);
        EXPECT_TRUE(SamePixels(a, b)) << name;
    }
}

// --- resize

TEST(ResizeTransform, StretchModeFollowsSizeAndFormat) {
    // Stretches a checkerboard in both modes and requires the output to equal the expected one and
    // to differ from the other. The alternating pixels matter: on a flat picture both modes could
    // agree, and the check for the unexpected mode would then fail.
    auto check = [](int w, int h, TImageFormat f, TStretchMode expected) {
        auto src = Make(w, h, f, [](int x, int y) { return (x + y) % 2 ? Packed(255, 255, 255) : Packed(0, 0, 0); });
        TResizeTransform t;
        t.Width = 11, t.Height = 10;
        TDibGraphic out;
        t.ApplyOnDest(*src, out);
        for (TStretchMode mode : {TStretchMode::COLORONCOLOR, TStretchMode::HALFTONE}) {
            TDibGraphic want;
            // Palette formats get the source's palette, so the reference picture and the
            // transform's output work with the same colour table.
            want.NewImage(11, 10, f, IsPaletteFormat(f) ? &src->Palette() : nullptr);
            StretchBlit(want, Rect(0, 0, 11, 10), *src, Rect(0, 0, w, h), mode);
            EXPECT_EQ(SamePixels(out, want), mode == expected) << w << "x" << h << " mode " << int(mode);
        }
        EXPECT_EQ(out.ImageFormat(), f);
        EXPECT_EQ(out.DpiX(), 72);
        EXPECT_EQ(out.DpiY(), 150);
    };
    // One more column than 32 x 32 switches a true-colour source to HALFTONE, while the grey
    // picture stays with COLORONCOLOR although it is larger than both.
    check(32, 32, ifTrueColor, TStretchMode::COLORONCOLOR);
    check(33, 32, ifTrueColor, TStretchMode::HALFTONE);
    check(40, 40, ifGray256, TStretchMode::COLORONCOLOR);
}

TEST(ResizeTransform, ResamplesWithTheChosenFilterAndFormat) {
    auto src = Make(50, 40, ifTrueColor, Busy);
    for (int f = 0; f < kInterpolationFilterCount; ++f) {
        TResizeTransform t;
        // The width shrinks from 50 to 20 and the height grows from 40 to 70, so every filter is
        // tested in both directions in one run.
        t.Interpolate = true, t.Filter = TInterpolationFilter(f), t.Width = 20, t.Height = 70;
        TDibGraphic out;
        t.ApplyOnDest(*src, out);
        // The reference buffer is tightly packed: 20 pixels of 3 bytes give a stride of 60.
        std::vector<uint8_t> want(20 * 70 * 3);
        // TBgrView uses one pointer type for source and destination, hence the const_cast on the
        // source side.
        ResampleBgr(TBgrView{const_cast<uint8_t*>(src->ScanLine(0)), src->RowStride(), 50, 40},
                    TBgrView{want.data(), 60, 20, 70}, ResizeFilterTable[f].Filter, ResizeFilterTable[f].Support);
        // Rows are compared one at a time, 60 bytes each, so the picture's own row stride does not
        // have to match that of the buffer.
        for (int y = 0; y < 70; ++y) ASSERT_EQ(0, memcmp(out.ScanLine(y), &want[y * 60], 60)) << f;
    }
    // Source and destination may be one picture.
    {
        TResizeTransform t;
        t.Interpolate = true, t.Width = 20, t.Height = 70;
        TDibGraphic apart;
        // The result written to a separate picture serves as the reference. In the shared case the
        // 50 x 40 input is replaced by a 20 x 70 output, so writing over pixels still to be read
        // would change the result.
        t.ApplyOnDest(*src, apart);
        auto same = Make(50, 40, ifTrueColor, Busy);
        t.ApplyOnDest(*same, *same);
        EXPECT_TRUE(SamePixels(*same, apart));
    }
    // A grey target takes the nearest grey of every resampled colour.
    TResizeTransform grey;
    grey.Interpolate = true, grey.ChangeFormat = true, grey.ImageFormat = ifGray256, grey.Width = 7, grey.Height = 5;
    TDibGraphic out;
    grey.ApplyOnDest(*src, out);
    EXPECT_EQ(out.ImageFormat(), ifGray256);
}

TEST(ResizeTransform, RefusedResizeLeavesThePicture) {
    auto src = Make(10, 10, ifTrueColor, Busy);
    TResizeTransform t;
    // A width of 1 is refused even though the height is acceptable. The checks after the catch
    // require the old size and a sample pixel to survive the exception.
    t.Interpolate = true, t.Width = 1, t.Height = 10;
    try {
        t.Apply(*src);
        FAIL();
    } catch (const EEnvisionError& e) {
        EXPECT_EQ(e.Message(), "Destination graphic too small");
    }
    EXPECT_EQ(src->Width(), 10);
    EXPECT_EQ(src->PixelColor(3, 4), Busy(3, 4));
}

// --- convolution

TEST(ConvolutionTransform, SharpenCentreAndDivisor) {
    // Every row has centre = divisor + 12, because the eight outer weights add up to -12. Up to
    // 110 the divisors fit 3 + Round((100 - amount) / 4) with halves going to even: amount 30
    // gives 17.5, rounded to 18, so 21 and a centre of 33.
    struct Case {
        int amount, centre, divisor;
    };
    // Amounts past 100 stand while the divisor stays positive (Round(-0.5) = 0, Round(-2.5) = -2); from 111
    // on the divisor would be 0 or less, and the strongest valid pair 13 / 1 holds.
    const Case cases[] = {{30, 33, 21}, {10, 37, 25}, {100, 15, 3}, {0, 40, 28},  {102, 15, 3}, {103, 14, 2},
                          {106, 13, 1}, {110, 13, 1}, {111, 13, 1}, {200, 13, 1}, {255, 13, 1}};
    for (Case c : cases) {
        TSharpenTransform t;
        t.Amount = uint8_t(c.amount);
        // A 3 x 3 picture has a single pixel with a full neighbourhood, the centre, so one pixel
        // shows the arithmetic and the other eight show the border rule.
        auto src = Make(3, 3, ifTrueColor,
                        [](int x, int y) { return x == 1 && y == 1 ? Packed(100, 0, 255) : Packed(50, 0, 0); });
        TDibGraphic out;
        t.ApplyOnDest(*src, out);
        // Amount is set by plain assignment, so the kernel and divisor are read only after
        // ApplyOnDest has run.
        EXPECT_EQ(t.Kernel[4], c.centre) << c.amount;
        EXPECT_EQ(t.Divisor, c.divisor) << c.amount;
        const uint32_t p = out.PixelColor(1, 1);
        // For amount 30 this is (3300 - 600) / 21 = 128, with the fraction dropped. For amount 100
        // it is 900 / 3 = 300, which is limited to 255.
        EXPECT_EQ(int((p >> 16) & 255), std::min(255, (c.centre * 100 - 12 * 50) / c.divisor)) << c.amount;
        EXPECT_EQ(int(p & 255), 255) << c.amount;           // clamped
        EXPECT_EQ(out.PixelColor(0, 0), Packed(50, 0, 0));  // border copied
        // The divisor is the kernel's sum at every amount: a flat area keeps its value.
        auto flat = Make(3, 3, ifTrueColor, [](int, int) { return Packed(90, 140, 7); });
        t.ApplyOnDest(*flat, out);
        EXPECT_EQ(out.PixelColor(1, 1), Packed(90, 140, 7)) << c.amount;
    }
}

TEST(ConvolutionTransform, EdgesOfTheArithmetic) {
    auto src = Make(5, 4, ifTrueColor, Busy);
    TConvolutionTransform t;
    TDibGraphic out;
    t.Divisor = 0;  // taken as 1: the identity kernel keeps the picture
    t.ApplyOnDest(*src, out);
    EXPECT_TRUE(SamePixels(out, *src));
    t.Divisor = -1;  // positive sums become negative: clamped to 0 inside
    t.ApplyOnDest(*src, out);
    // Busy(2, 2) is (96, 10, 12), so the identity kernel divided by -1 gives -96, -10 and -12.
    // Each must stop at 0 instead of wrapping round to a large byte value.
    EXPECT_EQ(out.PixelColor(2, 2), 0u);
    EXPECT_EQ(out.PixelColor(0, 2), Busy(0, 2));
    // At a width of 2 no pixel has neighbours on both sides, so there is nothing to convolve.
    auto tiny = Make(2, 9, ifGray256, [](int, int) { return Packed(9, 9, 9); });
    t.ApplyOnDest(*tiny, out);  // under 3 pixels: copied as it is
    EXPECT_EQ(out.ImageFormat(), ifGray256);
    TEmbossTransform e;
    // Four weights of 1 and three of -1 add up to 1, so with a divisor of 1 a flat area would keep
    // its value.
    EXPECT_EQ(e.Kernel, (std::array<int8_t, 9>{-1, -1, 0, -1, 1, 1, 0, 1, 1}));
}

// --- colour

TEST(ColourTransforms, HslRoundTripKeepsEveryColour) {
    // The steps 5, 3 and 7 sample about 165,000 colours, among them black and the full values of
    // red and green. ASSERT stops at the first mismatch instead of reporting thousands.
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 7) {
                uint8_t r2, g2, b2;
                HslToRgb(RgbToHsl(uint8_t(r), uint8_t(g), uint8_t(b)), r2, g2, b2);
                ASSERT_EQ(Packed(r2, g2, b2), Packed(r, g, b)) << r << "," << g << "," << b;
            }
    const THsl grey = RgbToHsl(128, 128, 128);
    // Grey has no hue, and H is set to the marker -1 rather than computed, so an exact float
    // comparison is fine.
    EXPECT_EQ(grey.H, -1.0f);
    EXPECT_EQ(grey.S, 0.0f);
}

TEST(ColourTransforms, LightnessGammaGreyAndNegative) {
    auto src = Make(4, 3, ifTrueColor, Busy);
    TBrightnessTransform up;
    up.SetAmount(250);  // clamped to 100: everything white
    EXPECT_EQ(up.Amount(), 100.0);
    auto p = Make(4, 3, ifTrueColor, Busy);
    up.Apply(*p);
    EXPECT_EQ(p->PixelColor(1, 2), Packed(255, 255, 255));

    TContrastTransform more;  // greys below the middle get darker: L 254/510 -> 0.4868
    auto g = Make(2, 1, ifTrueColor, [](int x, int) { return x ? Packed(64, 64, 64) : Packed(127, 127, 127); });
    more.SetAmount(100);
    more.Apply(*g);
    // Going back from lightness, 0.4868 * 255 = 124.1, which rounds to 124 in all three channels.
    EXPECT_EQ(g->PixelColor(0, 0), Packed(124, 124, 124));
    EXPECT_LT(g->PixelColor(1, 0) & 255, 64u);

    TGammaTransform gamma;
    gamma.SetGamma(2.2);
    auto ramp = Make(3, 1, ifTrueColor, [](int x, int) {
        return x == 0 ? 0 : x == 1 ? Packed(128, 1, 255) : Packed(64, 64, 64);
    });
    gamma.Apply(*ramp);
    EXPECT_EQ(ramp->PixelColor(0, 0), 0u);
    // Each channel becomes 255 * (c / 255) ^ (1 / 2.2), rounded: 128 gives 186.4, hence 186, and 1
    // gives 20.5, hence 21. The end values 0 and 255 stay where they are.
    EXPECT_EQ(ramp->PixelColor(1, 0), Packed(186, 21, 255));

    TConvertToGrayTransform grey;
    auto red = Make(2, 2, ifTrueColor, [](int, int) { return Packed(255, 0, 0); });
    grey.Apply(*red);
    EXPECT_EQ(red->ImageFormat(), ifGray256);
    // The result fits the usual red weight of 0.299: 255 * 0.299 = 76.2, stored as 76.
    EXPECT_EQ(red->PixelColor(1, 1), Packed(76, 76, 76));

    TNegativeTransform neg;
    auto n = Make(3, 2, ifTrueColor, Busy);
    neg.Apply(*n);
    EXPECT_EQ(n->PixelColor(2, 1), Busy(2, 1) ^ 0xFFFFFFu);
    auto pal = Make(3, 2, ifColor16, Busy);
    // In a palette picture the negative changes the palette entries and leaves the pixel indices
    // alone. The index and a copy of the entry are taken first, because Apply overwrites the
    // palette.
    const int index = pal->PixelIndex(1, 1);
    const TPaletteEntry entry = pal->Palette()[index];
    neg.Apply(*pal);
    EXPECT_EQ(pal->PixelIndex(1, 1), index);
    EXPECT_EQ(pal->Palette()[index].peRed, 255 - entry.peRed);
    // Nine pixels at one bit each need a second byte per row, so column 8 tests the part after the
    // first full byte. It starts white, since 8 % 3 is 2, and must end black.
    auto bw = Make(9, 2, ifBlackWhite, [](int x, int) { return x % 3 ? 0xFFFFFFu : 0u; });
    neg.Apply(*bw);
    EXPECT_EQ(bw->PixelColor(0, 0), 0xFFFFFFu);
    EXPECT_EQ(bw->PixelColor(8, 1), 0u);
}

// --- geometry

TEST(GeometryTransforms, FlipsAndQuarterTurns) {
    // The three formats store a pixel in 24 bits, 4 bits and 1 bit, so whole-byte and packed
    // pixels are both moved.
    for (TImageFormat f : {ifTrueColor, ifColor16, ifBlackWhite}) {
        auto src = Make(3, 2, f, Busy);
        TDibGraphic out;
        TFlipHorizontalTransform().ApplyOnDest(*src, out);
        EXPECT_EQ(out.PixelColor(0, 1), src->PixelColor(2, 1)) << f;
        TFlipVerticalTransform().ApplyOnDest(*src, out);
        EXPECT_EQ(out.PixelColor(2, 0), src->PixelColor(2, 1)) << f;
        TRotateTransform r90;
        r90.ApplyOnDest(*src, out);
        // The quarter turn swaps the sides, 3 x 2 becoming 2 x 3, and sends (x, y) to (1 - y, x).
        // The coordinates below are valid only for that size, so a wrong width ends the test.
        ASSERT_EQ(out.Width(), 2);
        EXPECT_EQ(out.PixelColor(1, 0), src->PixelColor(0, 0)) << f;  // top-left goes top-right
        EXPECT_EQ(out.PixelColor(0, 2), src->PixelColor(2, 1)) << f;
        TRotateTransform minus90, r270;
        minus90.Angle = -90, r270.Angle = 270;
        TDibGraphic a, b;
        minus90.ApplyOnDest(*src, a);
        r270.ApplyOnDest(*src, b);
        EXPECT_TRUE(SamePixels(a, b));
        // At 270 degrees (x, y) goes to (y, 2 - x), which brings the top-right source pixel to the
        // top left.
        EXPECT_EQ(a.PixelColor(0, 0), src->PixelColor(2, 0)) << f;
    }
}

TEST(GeometryTransforms, WholeAnglesAndFreeRotation) {
    // Angles are reduced to 0..359, so -450 + 720 gives 270. A tiny deviation such as 0.001 is
    // absorbed, while 0.01 is already too much; -1 means the angle is not whole, so 0.3 does not
    // turn into 0.
    EXPECT_EQ(TRotateTransform::WholeAngle(90.001), 90);
    EXPECT_EQ(TRotateTransform::WholeAngle(-90), 270);
    EXPECT_EQ(TRotateTransform::WholeAngle(-450), 270);
    EXPECT_EQ(TRotateTransform::WholeAngle(720), 0);
    EXPECT_EQ(TRotateTransform::WholeAngle(45), 45);
    EXPECT_EQ(TRotateTransform::WholeAngle(90.01), -1);
    EXPECT_EQ(TRotateTransform::WholeAngle(0.3), -1);

    auto src = Make(20, 10, ifTrueColor, [](int, int) { return Packed(10, 20, 30); });
    TRotateTransform t;
    t.Angle = 45, t.BackgroundColor = RGB(1, 2, 3);
    TDibGraphic out;
    t.ApplyOnDest(*src, out);
    // Corners about (10, 5): x' spans -12 .. 12 + 10, y' -8.5 .. 12.4 + 5 rounded.
    EXPECT_GT(out.Width(), 20);
    EXPECT_GT(out.Height(), 10);
    // The rotated rectangle does not reach the corner of its bounding box, so the background shows
    // there, while the middle must still come from the source.
    EXPECT_EQ(out.PixelColor(0, 0), Packed(1, 2, 3));
    EXPECT_EQ(out.PixelColor(out.Width() / 2, out.Height() / 2), Packed(10, 20, 30));

    // 30 degrees on 3 x 3: sin 30 = 1/2 puts six of the nine source positions on a half (0.5, 1.5), which
    // round to even. With pi taken from a double they fell just off it, and four pixels came from a
    // neighbour. Each destination pixel here names the source pixel it takes.
    auto grid = Make(3, 3, ifTrueColor, [](int x, int y) { return Packed(x, y, 99); });
    // Red and green of each grid pixel hold its own x and y, so an output pixel tells directly
    // where it was read.
    TRotateTransform r30;
    r30.Angle = 30;
    r30.ApplyOnDest(*grid, out);
    ASSERT_EQ(out.Width(), 3);
    ASSERT_EQ(out.Height(), 3);
    // Indexed as from[y][x], each entry being source x, then source y. Destination (1, 0) lies one
    // above the centre: its source x is 1 - 0.5 = 0.5, rounded to 0, and its source y is 1 - 0.866
    // = 0.134, also 0. All nine source pixels occur exactly once.
    const int from[3][3][2] = {{{0, 1}, {0, 0}, {1, 0}}, {{0, 2}, {1, 1}, {2, 0}}, {{1, 2}, {2, 2}, {2, 1}}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(out.PixelColor(x, y), Packed(from[y][x][0], from[y][x][1], 99)) << x << "," << y;
}

TEST(GeometryTransforms, CropRectanglesAndErrors) {
    auto src = Make(10, 8, ifTrueColor, Busy);
    // Without absolute the four numbers are margins: the first case leaves 10 - 2 - 4 = 4 columns
    // and 8 - 1 - 3 = 4 rows. With absolute, bottom and right are coordinates just past the area,
    // so the second case is 9 - 2 = 7 wide and 5 - 1 = 4 high.
    struct Case {
        int top, left, bottom, right;
        bool absolute;
        int w, h, x0, y0;  // expected size and origin; w = 0: "Invalid crop parameters"
    };
    const Case cases[] = {
        {1, 2, 3, 4, false, 4, 4, 2, 1},     // margins
        {1, 2, 5, 9, true, 7, 4, 2, 1},      // absolute rectangle
        {-3, -2, 4, 30, true, 10, 4, 0, 0},  // reaching outside: cut to the source
        {2, 2, 2, 9, true, 0, 0, 0, 0},      // Bottom = Top
        {0, 12, 8, 20, true, 0, 0, 0, 0},    // origin past the source
        {0, 0, 9, 0, false, 0, 0, 0, 0},     // margins larger than the picture
    };
    for (const Case& c : cases) {
        TCropTransform t;
        t.Top = c.top, t.Left = c.left, t.Bottom = c.bottom, t.Right = c.right, t.Absolute = c.absolute;
        auto picture = Make(10, 8, ifTrueColor, Busy);
        if (c.w == 0) {
            try {
                t.Apply(*picture);
                // ADD_FAILURE, unlike FAIL, does not leave the test, so the picture is still
                // compared and the remaining cases still run.
                ADD_FAILURE() << c.top << "," << c.left;
            } catch (const EEnvisionError& e) {
                EXPECT_EQ(e.Message(), "Invalid crop parameters");
            }
            EXPECT_TRUE(SamePixels(*picture, *src));
            continue;
        }
        t.Apply(*picture);
        ASSERT_EQ(picture->Width(), c.w);
        ASSERT_EQ(picture->Height(), c.h);
        // Two opposite corners fix both the offset and the extent. In the first case the last
        // pixel (3, 3) must be Busy(5, 4).
        EXPECT_EQ(picture->PixelColor(0, 0), Busy(c.x0, c.y0));
        EXPECT_EQ(picture->PixelColor(c.w - 1, c.h - 1), Busy(c.x0 + c.w - 1, c.y0 + c.h - 1));
    }
}

// --- formats

TEST(FormatTransforms, AntiAliasing) {
    auto colour = Make(6, 6, ifTrueColor, Busy);
    TAntiAliasTransform t;
    t.Width = 3, t.Height = 3;
    t.Apply(*colour);  // not black and white: unchanged
    EXPECT_EQ(colour->Width(), 6);
    EXPECT_EQ(colour->PixelColor(5, 5), Busy(5, 5));

    // Left half black; 16 -> 4 columns and rows.
    auto bw = Make(16, 16, ifBlackWhite, [](int x, int) { return x < 8 ? 0u : 0xFFFFFFu; });
    t.Width = 4, t.Height = 4;
    t.Apply(*bw);
    ASSERT_EQ(bw->ImageFormat(), ifGray256);
    // Pixel (0, 0) sees only black and pixel (3, 2) only white, so they must reach the two ends of
    // the grey scale exactly.
    EXPECT_EQ(bw->PixelColor(0, 0), 0u);
    EXPECT_EQ(bw->PixelColor(3, 2), 0xFFFFFFu);
    // A quarter black: (n - b) * 255 div n.
    auto q = Make(4, 4, ifBlackWhite, [](int x, int y) { return x == 0 && y < 2 ? 0u : 0xFFFFFFu; });
    TAntiAliasTransform half;
    half.Width = 2, half.Height = 2;
    half.Apply(*q);
    // Pixel (0, 0) covers rows 0..2 and columns 0..1: 6 pixels, 2 black.
    EXPECT_EQ(q->PixelColor(0, 0) & 255, uint32_t(4 * 255 / 6));
}

TEST(FormatTransforms, PaletteConversion) {
    // Four colours fit a 16-colour palette exactly, dithered or not.
    const uint32_t four[4] = {Packed(200, 10, 10), Packed(10, 200, 10), Packed(10, 10, 200), Packed(250, 250, 250)};
    for (bool dither : {false, true}) {
        // The colours form bars three pixels wide that move on by one colour per row. As each has
        // an exact palette entry, dithering has no error to spread and must not disturb a single
        // pixel.
        auto src = Make(12, 9, ifTrueColor, [&](int x, int y) { return four[(x / 3 + y) % 4]; });
        TImageFormatTransform t;
        t.ImageFormat = ifColor16, t.Dither = dither;
        t.Apply(*src);
        ASSERT_EQ(src->ImageFormat(), ifColor16);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) ASSERT_EQ(src->PixelColor(x, y), four[(x / 3 + y) % 4]) << dither;
    }
    // Dithering a grey ramp to black and white keeps its mean brightness roughly.
    auto ramp = Make(64, 16, ifTrueColor, [](int x, int) { return Packed(x * 4, x * 4, x * 4); });
    TImageFormatTransform bw;
    bw.ImageFormat = ifBlackWhite;
    bw.Apply(*ramp);
    int white = 0;
    // The outermost columns are left out, which leaves 62 * 16 = 992 pixels. Their mean grey is
    // 126, so about 490 white ones are expected; the limits of 248 and 744 leave wide room for the
    // dither pattern.
    for (int y = 0; y < 16; ++y)
        for (int x = 1; x < 63; ++x) white += ramp->PixelColor(x, y) ? 1 : 0;
    EXPECT_GT(white, 62 * 16 / 4);
    EXPECT_LT(white, 62 * 16 * 3 / 4);
    TImageFormatTransform same;  // already the format: nothing happens
    same.ImageFormat = ifBlackWhite;
    same.Apply(*ramp);
    EXPECT_EQ(ramp->ImageFormat(), ifBlackWhite);
}

}  // namespace
}  // namespace vx
