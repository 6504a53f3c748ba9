// The processor's colour, tone and geometry effects: steps, events and whether the picture changes, and
// the numbers of crops to a ratio and canvas sizes.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/blend_modes.h"
#include "imaging/convolution_transform.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/filter_transforms.h"
#include "imaging/image_item.h"
#include "platform/codecs/bmp_graphic.h"
#include "platform/codecs/format_table.h"
#include "platform/rtl/numeric.h"
#include "processor_fixture.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using Item = testing::ProcessorItem;
using testing::Busy;
using testing::SamePixels;

// No default size here, because the geometry and scaling tests depend on the exact dimensions they
// ask for.
void Give(TImageItem* item, int w, int h) {
    testing::GiveBusyPicture(item, w, h);
}

// Takes a snapshot that later effects on the item cannot alter. A reference to item->Picture()
// would not do as the "before" side of a comparison.
TDibGraphic Copy(const TDibGraphic& p) {
    TDibGraphic c;
    c.Assign(p);
    return c;
}

// The effect table is built for each test along with the processor's start-up, and TearDown undoes
// the start-up, so no test relies on another having run first.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitEffectProcessor();
        BuildEffectTable();
    }
    void TearDown() override { DoneEffectProcessor(); }
};

TEST_F(EffectsTest, StepsEventsAndChanges) {
    using Run = std::function<void(TEffectProcessor&, TImageItem*)>;
    // Steps are history entries, events are OnEffectApplied calls, and changes tells whether the
    // pixels differ afterwards; firstStep is null where no step is expected. The three do not move
    // together: Brightness 0 leaves no trace at all, Contrast 0 records a step and fires an event
    // with the pixels unchanged, and CropToRatio records one step but fires twice. DynamicSharpen
    // is recorded under the name "Sharpen".
    struct Case {
        const char* what;
        Run run;
        int steps, events;
        bool changes;
        const char* firstStep;
    } cases[] = {
        {"Brightness 0", [](TEffectProcessor& e, TImageItem* i) { e.Brightness(i, 0); }, 0, 0, false, nullptr},
        {"Brightness 20", [](TEffectProcessor& e, TImageItem* i) { e.Brightness(i, 20); }, 1, 1, true, "Brightness"},
        {"Contrast 0", [](TEffectProcessor& e, TImageItem* i) { e.Contrast(i, 0); }, 1, 1, false, "Contrast"},
        {"Contrast -30", [](TEffectProcessor& e, TImageItem* i) { e.Contrast(i, -30); }, 1, 1, true, "Contrast"},
        {"Gamma", [](TEffectProcessor& e, TImageItem* i) { e.Gamma(i, 2.0); }, 1, 1, true, "Gamma Correction"},
        {"FillFlash", [](TEffectProcessor& e, TImageItem* i) { e.FillFlash(i, 128); }, 1, 1, true, "Fill Flash"},
        {"DarkenBackground", [](TEffectProcessor& e, TImageItem* i) { e.DarkenBackground(i, 128); }, 1, 1, true,
         "Darken Background"},
        {"Negative", [](TEffectProcessor& e, TImageItem* i) { e.Negative(i); }, 1, 1, true, "Negative"},
        {"GrayScale", [](TEffectProcessor& e, TImageItem* i) { e.GrayScale(i, 0); }, 1, 1, true, "Gray Scale"},
        {"Emboss", [](TEffectProcessor& e, TImageItem* i) { e.Emboss(i); }, 1, 1, true, "Emboss"},
        {"AntiAlias", [](TEffectProcessor& e, TImageItem* i) { e.AntiAlias(i); }, 2, 2, true, "Anti Alias"},
        {"AutoColorCorrection", [](TEffectProcessor& e, TImageItem* i) { e.AutoColorCorrection(i, 60, 0, -1); }, 1, 1,
         true, "Auto Color Correction"},
        {"DynamicSharpen", [](TEffectProcessor& e, TImageItem* i) { e.DynamicSharpen(i, 50); }, 1, 1, true, "Sharpen"},
        {"PolarizerGradient", [](TEffectProcessor& e, TImageItem* i) { e.PolarizerGradient(i, 50); }, 1, 1, true,
         "Polarize"},
        {"CropToRatio", [](TEffectProcessor& e, TImageItem* i) { e.CropToRatio(i, true, 1.0, 1.0); }, 1, 2, true,
         "Crop"},
        {"CanvasSize",
         [](TEffectProcessor& e, TImageItem* i) { e.CanvasSize(i, 30, 30, clRed, wdCenter, false, false); }, 1, 1, true,
         "Canvas Size"},
        {"CanvasSize kept",
         [](TEffectProcessor& e, TImageItem* i) { e.CanvasSize(i, 30, 30, clRed, wdCenter, true, false); }, 1, 1, false,
         "Canvas Size"},
    };
    for (const Case& c : cases) {
        Item item;
        Give(item, 24, 16);
        const TDibGraphic before = Copy(*item->Picture());
        // A new processor with history for each case, so the step count starts from zero.
        TEffectProcessor ep(nullptr, true);
        int events = 0;
        ep.OnEffectApplied = [&](TImageItem* i) {
            // The event must name the item being worked on, not a temporary one.
            EXPECT_EQ(i, item.p);
            ++events;
        };
        c.run(ep, item);
        EXPECT_EQ(ep.History()->Count(), c.steps) << c.what;
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(SamePixels(*item->Picture(), before), !c.changes) << c.what;
        // The count is checked again because a failed EXPECT does not stop the test; without it a
        // missing step would lead to reading entry 0 of an empty history.
        if (c.firstStep && ep.History()->Count() > 0) {
            EXPECT_EQ(ep.History()->GetItem(0)->ImageName(), c.firstStep) << c.what;
        }
    }
}

// Compares AntiAlias with GrayScale at 0 on two equal pictures, pinning down that a colour picture
// loses its colour and gets no other visible change.
TEST_F(EffectsTest, AntiAliasOfAColourPictureIsItsGreyScale) {
    Item a, b;
    Give(a, 30, 20);
    Give(b, 30, 20);
    TEffectProcessor ep;
    ep.AntiAlias(a);
    ep.GrayScale(b, 0);
    EXPECT_TRUE(SamePixels(*a->Picture(), *b->Picture()));
    // Grey means that the three colour bytes agree; the lowest is compared with the other two.
    // This guards against both effects having left the picture in colour, which the comparison
    // above would accept.
    const uint32_t c = a->Picture()->PixelColor(7, 5);
    EXPECT_EQ(c & 255, (c >> 8) & 255);
    EXPECT_EQ(c & 255, (c >> 16) & 255);
}

// The darker blend of the sharpened copy goes in at 80 % of 256, rounded as Win32 rounds: 205.
TEST_F(EffectsTest, DynamicSharpenBlendsItsCopyAtEightyPercent) {
    // Rebuilds the effect by hand from its parts: a sharpened copy, a darken and a lighten blend
    // of it, then a mix of the two. For an amount of 30 the copy is sharpened at 90.
    Item item;
    Give(item, 40, 30);
    TDibGraphic picture = Copy(*item->Picture());
    TDibGraphic sharp = Copy(picture);
    TSharpenTransform sharpen;
    sharpen.Amount = 90;
    sharpen.Apply(sharp);
    TBlender blender;
    TBitmap darker, lighter, expected;
    blender.Blend(bmDarken, picture, sharp, darker, -1, -1, 7, 205);
    // The lighter blend starts again from the picture and the sharp copy, not from the darker
    // result. Its weight is 20 % of 256, 51.2 rounded to 51, which with 205 adds up to 256.
    blender.Blend(bmLighten, picture, sharp, lighter, -1, -1, 7, 51);
    // The amount is the share of the lighter result in the mix: 256 * 30 / 100 = 76.8, which
    // MulDiv rounds to 77.
    blender.Blend(bmNormal, darker, lighter, expected, -1, -1, 7, MulDiv(256, 30, 100));
    TEffectProcessor ep;
    ep.DynamicSharpen(item, 30);
    EXPECT_TRUE(SamePixels(*item->Picture(), expected));
}

// The radius counts for 640 pixels: on a picture 1280 wide it doubles.
TEST_F(EffectsTest, GaussianBlurScalesItsRadiusWithThePicture) {
    Item item;
    Give(item, 1280, 40);
    TDibGraphic expected = Copy(*item->Picture());
    TGaussianBlurTransform blur;
    // 3.0 * 1280 / 640 = 6.0. The picture is only 40 high, and that short side must not pull the
    // radius down.
    blur.Radius = 6.0;
    blur.Apply(expected);
    TEffectProcessor ep;
    ep.GaussianBlur(item, true, true, 3.0);
    EXPECT_TRUE(SamePixels(*item->Picture(), expected));
}

// Both calls go through one processor, so equal results show that the grain starts again from
// NoiseSeed on each call instead of continuing the previous sequence. The comparison with the
// original rules out two calls that did nothing.
TEST_F(EffectsTest, SeededFilmGrainRepeatsExactly) {
    Item a, b;
    Give(a, 50, 40);
    Give(b, 50, 40);
    const TDibGraphic before = Copy(*a->Picture());
    TEffectProcessor ep;
    ep.NoiseSeed = 1234;
    ep.FilmGrain(a, 60);
    ep.FilmGrain(b, 60);
    EXPECT_TRUE(SamePixels(*a->Picture(), *b->Picture()));
    EXPECT_FALSE(SamePixels(*a->Picture(), before));
    ep.NoiseSeed = 99;
    // The second item already carries grain, so it gets a fresh picture; otherwise the difference
    // below could come from grain laid on twice rather than from the new seed.
    Give(b, 50, 40);
    ep.FilmGrain(b, 60);
    EXPECT_FALSE(SamePixels(*a->Picture(), *b->Picture()));
}

// Denoise turns a true colour picture into a two-colour one. The near-white ground comes out as
// pure white, and so does the single dark pixel in the middle, which a plain threshold would have
// made black.
TEST_F(EffectsTest, DenoiseLeavesABlackAndWhitePicture) {
    Item item;
    auto g = std::make_unique<TDibGraphic>();
    g->NewImage(9, 9, ifTrueColor);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) g->SetPixelColor(x, y, 0xF0F0F0);
    g->SetPixelColor(4, 4, 0x101010);  // a speck
    // The item takes ownership here and g is empty afterwards, so the checks go through
    // item->Picture().
    item->SetPicture(std::move(g));
    TEffectProcessor ep;
    ep.Denoise(item, 1);
    EXPECT_EQ(item->Picture()->ImageFormat(), ifBlackWhite);
    EXPECT_EQ(item->Picture()->DpiX(), 96);
    EXPECT_EQ(item->Picture()->PixelColor(4, 4), 0xFFFFFFu);
}

// The largest centred rectangle of ratio a:b. For 1000 by 600 at 3:2 the width is 600 * 3 / 2 =
// 900 and the margins are 50. With aware set, a portrait picture swaps the ratio: 600 by 1000
// keeps 900 rows, against 400 without the swap. A landscape picture is not swapped, so 400 by 300
// at 2:3 gives a 200 wide strip.
TEST_F(EffectsTest, CropRectangleForARatio) {
    struct Case {
        int w, h;
        bool aware;
        double a, b;
        TRect rect;
    } cases[] = {
        {1000, 600, true, 3, 2, {50, 0, 950, 600}},
        {600, 1000, true, 3, 2, {0, 50, 600, 950}},
        {600, 1000, false, 3, 2, {0, 300, 600, 700}},
        {1000, 1000, true, 1, 1, {0, 0, 1000, 1000}},
        {1000, 600, true, 16, 9, {0, 19, 1000, 581}},
        {400, 300, true, 2, 3, {100, 0, 300, 300}},
        {7, 5, true, 1, 1, {1, 0, 6, 5}},  // (7 - 5) / 2 = 1
        {8, 5, true, 1, 1, {2, 0, 6, 5}},  // 1.5 rounds to 2
        {6, 5, true, 1, 1, {0, 0, 6, 5}},  // 0.5 rounds to 0
    };
    // Halves round to the even number and both sides move by the same margin, so the result can
    // miss the ratio by a pixel: 8 by 5 at 1:1 keeps columns 2 to 6, four wide, and 6 by 5 keeps
    // its full width.
    for (const Case& c : cases) {
        TDibGraphic p;
        p.NewImage(c.w, c.h, ifTrueColor);
        TRect r;
        TEffectProcessor::CropRectForRatio(p, c.aware, c.a, c.b, r);
        EXPECT_EQ(r, c.rect) << c.w << "x" << c.h << " " << c.a << ":" << c.b;
    }
    TDibGraphic p;
    p.NewImage(10, 10, ifTrueColor);
    TRect r;
    // Both parts of the ratio must be above zero; either one being zero, or a negative one, raises
    // instead of yielding an empty or inverted rectangle.
    for (auto [a, b] : {std::pair{0.0, 1.0}, {1.0, 0.0}, {-1.0, 2.0}})
        EXPECT_THROW(TEffectProcessor::CropRectForRatio(p, true, a, b, r), EEnvisionError) << a << ":" << b;
}

TEST_F(EffectsTest, CanvasSizePlacesThePictureAtTheAnchor) {
    // A picture larger than the 800 by 600 canvas is shrunk in proportion, a smaller one keeps its
    // size. 1600 by 600 is halved to 800 by 300 and, anchored at the lower right, starts at y =
    // 600 - 300 = 300. Centring 401 by 301 gives 199.5 and 149.5, which land on 200 and 150.
    struct Case {
        int pw, ph;
        TWindDirection anchor;
        int w, h;  // the picture inside
        int x, y;  // where it sits
    } cases[] = {
        {400, 300, wdSE, 400, 300, 400, 300},     {1600, 600, wdSE, 800, 300, 0, 300},
        {400, 300, wdCenter, 400, 300, 200, 150}, {401, 301, wdCenter, 401, 301, 200, 150},
        {400, 300, wdN, 400, 300, 200, 0},        {400, 300, wdE, 400, 300, 400, 150},
        {400, 300, wdSW, 400, 300, 0, 300},       {400, 300, wdNW, 400, 300, 0, 0},
        {300, 900, wdW, 200, 600, 0, 0},
    };
    for (const Case& c : cases) {
        Item item;
        Give(item, c.pw, c.ph);
        TEffectProcessor ep;
        ep.CanvasSize(item, 800, 600, clWhite, c.anchor, false, false);
        const TDibGraphic& p = *item->Picture();
        // The size is asserted, not merely expected, because the pixel probes below assume an 800
        // by 600 canvas.
        ASSERT_EQ(p.Width(), 800);
        ASSERT_EQ(p.Height(), 600);
        const std::string what = std::to_string(c.pw) + "x" + std::to_string(c.ph) + " " + std::to_string(c.anchor);
        // The corners of the picture inside, and white just outside them.
        if (c.w == c.pw) {
            // Exact colours can be compared only where the picture kept its size; shrinking mixes
            // neighbouring pixels.
            EXPECT_EQ(p.PixelColor(c.x, c.y), Busy(0, 0)) << what;
            EXPECT_EQ(p.PixelColor(c.x + c.w - 1, c.y + c.h - 1), Busy(c.w - 1, c.h - 1)) << what;
        }
        // The probe sits one pixel outside the picture, so it is skipped where the picture touches
        // that edge of the canvas: at x = 0 it would read column -1. The two checks below do the
        // same for the bottom and right edges.
        if (c.x > 0) {
            EXPECT_EQ(p.PixelColor(c.x - 1, c.y), 0xFFFFFFu) << what;
        }
        if (c.y + c.h < 600) {
            EXPECT_EQ(p.PixelColor(c.x, c.y + c.h), 0xFFFFFFu) << what;
        }
        if (c.x + c.w < 800) {
            EXPECT_EQ(p.PixelColor(c.x + c.w, c.y), 0xFFFFFFu) << what;
        }
        // For shrunk pictures, which skip the corner check, this is what shows that something was
        // drawn at the expected place.
        EXPECT_NE(p.PixelColor(c.x + c.w / 2, c.y + c.h / 2), 0xFFFFFFu) << what;
    }
    // Forced, a small picture is fitted too.
    Item item;
    Give(item, 40, 30);
    TEffectProcessor ep;
    // The last argument allows enlarging: 40 by 30 grows by min(80 / 40, 80 / 30) = 2 to 80 by 60.
    // Its last pixel is then (79, 59), and row 60 is the first of the black fill.
    ep.CanvasSize(item, 80, 80, clBlack, wdNW, false, true);
    EXPECT_EQ(item->Picture()->PixelColor(79, 59), Busy(39, 29));
    EXPECT_EQ(item->Picture()->PixelColor(0, 60), 0u);
}

// A side of zero, a negative side and a canvas of 4 * 10^12 pixels, far past a 32-bit count, are
// refused. The refusal must come before anything is altered: the old picture stays and no history
// step is left behind.
TEST_F(EffectsTest, CanvasSizeRefusesImpossibleCanvases) {
    for (auto [w, h] : {std::pair{0, 600}, {800, 0}, {-5, 10}, {2000000, 2000000}}) {
        Item item;
        Give(item, 20, 10);
        TEffectProcessor ep(nullptr, true);
        EXPECT_THROW(ep.CanvasSize(item, w, h, clWhite, wdCenter, false, false), EEnvisionError) << w << "x" << h;
        EXPECT_EQ(item->Picture()->Width(), 20);
        EXPECT_EQ(ep.HistoryIndex, -1);
    }
}

// Reload swaps in the pixels of another file while the item keeps its own name. It counts as
// neither an effect nor a step, so the event count and the history index stay as they were.
TEST_F(EffectsTest, ReloadTakesAnotherFileUnderTheItemsName) {
    // The format table has to be filled before a file can be loaded by Reload.
    RegisterBuiltinGraphicFormats();
    testing::TempDir dir;
    const std::string other = dir.file("other.bmp");
    {
        TDibGraphic p;
        p.NewImage(7, 3, ifTrueColor);
        p.SetPixelColor(0, 0, 0x123456);
        TBitmapGraphic bmp;
        bmp.Assign(p);
        bmp.SaveToFile(other);
    }
    Item item;
    // The file own.bmp is not written to disk; the item merely bears the name, so the 7 by 3
    // picture seen later can only have come from other.bmp.
    item->SetFileName(dir.file("own.bmp"));
    Give(item, 20, 10);
    TEffectProcessor ep(nullptr, true);
    int events = 0;
    ep.OnEffectApplied = [&](TImageItem*) { ++events; };
    // A missing file is passed over quietly: no exception, and the 20 pixel wide picture stays.
    ep.Reload(item, dir.file("missing.bmp"), false);
    EXPECT_EQ(item->Picture()->Width(), 20);
    ep.Reload(item, other, false);
    EXPECT_EQ(item->Picture()->Width(), 7);
    EXPECT_EQ(item->Picture()->PixelColor(0, 0), 0x123456u);
    EXPECT_EQ(item->FileName(), dir.file("own.bmp"));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(ep.HistoryIndex, -1);
}

}  // namespace
}  // namespace vx
