/*
 * Checks the soft shadows and glows that TFeathering lays around or inside a picture, and the
 * steps it offers on their own: a grey mask grown from vector shapes, a background with outlines,
 * and the blending of two pictures by a mask. Expected values come from a small fade formula, from
 * painting the shapes one by one, or from the slower plain path. Further tests cover the handles
 * of the shapes and the two area cursors. The plain path switch, the thread count and the
 * installed cursors are process-wide, so tests that touch them depend on what ran before or must
 * put things back.
 */
#include "imaging/feathering.h"

#include <gtest/gtest.h>

#include <cstring>

#include "picture_helpers.h"
#include "platform/rtl/numeric.h"
#include "platform/rtl/parallel_for.h"

namespace vx {
namespace {

using testing::Solid;

// Takes bits 16 to 23 of the packed pixel. One channel is enough wherever the expected colour is a
// grey, as with a black shadow on white.
int Red(const TDibGraphic& p, int x, int y) {
    return int((p.PixelColor(x, y) >> 16) & 255);
}

// Shadow black (0) into back white (255): a pixel k rings outside the shape is 255 - MulDiv(255, S - k, S).
int Faded(int k, int s) {
    // With s = 5, ring 1 gives MulDiv(255, 4, 5) = 204 and so a value of 51, still dark. From ring
    // s outwards the plain back colour 255 is left.
    return k >= s ? 255 : 255 * (255 - MulDiv(255, s - k, s)) / 255;
}

TEST(Feathering, OuterDiagonalShadow) {
    TDibGraphic picture = Solid(200, 100, RGB(10, 200, 30));
    // Source and target are the same object, so Execute has to cope with working in place. A
    // shadow to one corner adds its width once per axis: 200 + 10 and 100 + 10, and the picture
    // stays at (0, 0).
    TFeathering().Execute(picture, &picture, 10, clWhite, clBlack, wdSE, spOuter, true);
    ASSERT_EQ(picture.Width(), 210);
    ASSERT_EQ(picture.Height(), 110);
    EXPECT_EQ(picture.PixelColor(0, 0), ColorToPacked(RGB(10, 200, 30)));
    EXPECT_EQ(picture.PixelColor(199, 99), ColorToPacked(RGB(10, 200, 30)));
    // Right of the picture at mid height: the shape ends at x = 200, the rings follow.
    for (int x = 200; x < 210; ++x) EXPECT_EQ(Red(picture, x, 50), Faded(x - 199, 10)) << x;
    // The ring number runs from 1 at y = 100 to 10 at y = 109, where the fade has reached the back
    // colour.
    for (int y = 100; y < 110; ++y) EXPECT_EQ(Red(picture, 100, y), Faded(y - 99, 10)) << y;
    // Nothing of the shadow shows above or left of the picture; the top-right corner is back colour.
    EXPECT_EQ(picture.PixelColor(209, 0), 0xFFFFFFu);
}

TEST(Feathering, OuterCentreGlowAndInnerShadow) {
    TDibGraphic picture = Solid(200, 100, RGB(10, 200, 30));
    // A centred glow needs room on both sides, so each axis grows by 2 * 10 and the picture moves
    // to (10, 10).
    TFeathering().Execute(picture, &picture, 10, clWhite, clBlack, wdCenter, spOuter, true);
    ASSERT_EQ(picture.Width(), 220);
    ASSERT_EQ(picture.Height(), 120);
    EXPECT_EQ(picture.PixelColor(10, 10), ColorToPacked(RGB(10, 200, 30)));
    EXPECT_EQ(picture.PixelColor(209, 109), ColorToPacked(RGB(10, 200, 30)));
    // Counted outwards from the picture: x = 9 is ring 1 and x = 0 is ring 10.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Red(picture, x, 60), Faded(10 - x, 10)) << x;

    // Inner wdN: the shape is (0, 0) to (W, H - S): the rows below it fade into the shadow colour.
    TDibGraphic inner = Solid(50, 40, clWhite);
    // An inner shadow lies within the picture, so the size stays 50 x 40 even though growing is
    // allowed.
    TFeathering().Execute(inner, &inner, 5, clWhite, clBlack, wdN, spInner, true);
    ASSERT_EQ(inner.Width(), 50);
    EXPECT_EQ(inner.PixelColor(25, 0), 0xFFFFFFu);
    EXPECT_EQ(inner.PixelColor(25, 34), 0xFFFFFFu);
    // Row 34 is the last one inside the shape, as 40 - 5 = 35. The fade then goes 204, 153 and on
    // down to 0 in the last row.
    EXPECT_EQ(Red(inner, 25, 35), MulDiv(255, 4, 5));
    EXPECT_EQ(Red(inner, 25, 36), MulDiv(255, 3, 5));
    EXPECT_EQ(Red(inner, 25, 39), 0);
}

TEST(Feathering, ShrinksThePictureWithoutGrowAndCapsAbsurdWidths) {
    TDibGraphic picture = Solid(60, 40, RGB(1, 2, 3));
    TFeathering().Execute(picture, &picture, 5, clWhite, clBlack, wdCenter, spOuter, false);
    EXPECT_EQ(picture.Width(), 60);
    EXPECT_EQ(picture.PixelColor(5, 5), ColorToPacked(RGB(1, 2, 3)));
    EXPECT_EQ(Red(picture, 4, 20), Faded(1, 5));  // the glow now lies over the old picture area
    TDibGraphic small = Solid(8, 6, RGB(1, 2, 3));
    // The larger side of 8 x 6 is 8, so a width of 1000000 counts as 8 and the picture becomes 24
    // wide. Without such a cap the grown size would be enormous.
    TFeathering().Execute(small, &small, 1000000, clWhite, clBlack, wdCenter, spOuter, true);
    EXPECT_EQ(small.Width(), 8 + 2 * 8);  // the width is cut to the picture's larger side
    TDibGraphic tiny = Solid(8, 6, RGB(1, 2, 3));
    TFeathering().Execute(tiny, &tiny, 1000, clWhite, clBlack, wdSE, spOuter, false);
    EXPECT_EQ(tiny.Width(), 8);
    TFeathering().Execute(tiny, nullptr, 3, clWhite, clBlack, wdSE, spOuter, false);  // no target: nothing
}

// The mask built ring by ring equals painting every grown shape in turn on a canvas.
TEST(Feathering, MaskMatchesPaintingEveryStep) {
    TRectangleNode rect(0, TPenStyle::psSolid, 1, TPoint{12, 9}, TPoint{40, 30});
    TRoundRectangleNode round(0, TPenStyle::psSolid, 1, TPoint{10, 8}, TPoint{45, 33});
    round.Radius = 9;
    TRectangleNode apart(0, TPenStyle::psSolid, 1, TPoint{30, 20}, TPoint{54, 40});
    // Overlapping shapes: a pixel keeps the brightest grey any shape gives it, as in painting step by step.
    const std::vector<std::vector<TVectorGraphicsNode*>> lists = {{&rect}, {&round}, {&round, &apart}};
    for (const auto& nodes : lists)
        for (int steps : {1, 4, 7}) {
            // A new list for each round over the same stack nodes, so the list must not free what
            // is added to it.
            TVectorGraphicsList list;
            for (TVectorGraphicsNode* node : nodes) list.Add(node);
            const TDibGraphic source = Solid(56, 42, clWhite);
            TDibGraphic mask;
            // The last two arguments are smoothing and inversion; both stay off here, as the
            // painted reference has neither.
            TFeathering().BuildMask(list, source, nullptr, mask, steps, false, false);
            TBitmap painted;
            painted.NewImage(56, 42, ifTrueColor);
            // Goes from the largest, darkest shape to the smallest, brightest one. With 4 steps, i
            // = 1 is grown by 3 and i = 4 is white and not grown. The order matters: painted the
            // other way round, the large shapes would cover the small ones.
            for (int i = 1; i <= steps; ++i) {
                const int g = MulDiv(255, i, steps);
                painted.Canvas().Pen.Color = RGB(g, g, g);
                painted.Canvas().Brush.Color = RGB(g, g, g);
                list.DrawGrown(painted.Canvas(), steps - i);
            }
            for (int y = 0; y < 42; ++y)
                for (int x = 0; x < 56; ++x)
                    ASSERT_EQ(mask.PixelColor(x, y), painted.PixelColor(x, y)) << steps << " at " << x << "," << y;
            // A single step has no fade, so the mask is plain white inside the shapes and black
            // outside. Both points lie clearly inside or outside in all three lists.
            if (steps == 1) {
                EXPECT_EQ(mask.PixelColor(20, 20), 0xFFFFFFu);
                EXPECT_EQ(mask.PixelColor(5, 5), 0u);
            }
        }
}

TEST(Feathering, MaskSmoothingInversionAndMerge) {
    TRectangleNode rect(0, TPenStyle::psSolid, 1, TPoint{2, 2}, TPoint{5, 5});
    TVectorGraphicsList list;
    list.Add(&rect);
    const TDibGraphic source = Solid(8, 8, clWhite);
    TDibGraphic mask;
    TFeathering().BuildMask(list, source, nullptr, mask, 1, true, false);
    // (1, 1) sees one white pixel: 255 div 9 = 28. (2, 1) sees two and the smoothed (1, 1): 538 div 9 = 59,
    // not 510 div 9; (2, 2) sums smoothed rows above and the smoothed (1, 2) = 66: 1264 div 9 = 140.
    EXPECT_EQ(Red(mask, 1, 1), 28);
    EXPECT_EQ(Red(mask, 2, 1), 59);
    // The pixels above are already smoothed: 28 + 59 from row 1 plus two white pixels of 255 make
    // 597, and 597 div 9 = 66.
    EXPECT_EQ(Red(mask, 1, 2), 66);
    // The third value from the row above is (3, 1) = (59 + 3 * 255) div 9 = 91, so the sum is 28 +
    // 59 + 91 + 66 + 4 * 255 = 1264.
    EXPECT_EQ(Red(mask, 2, 2), 140);
    EXPECT_EQ(Red(mask, 0, 0), 0);
    // The same mask object is filled again, so BuildMask must replace the old contents.
    TFeathering().BuildMask(list, source, nullptr, mask, 1, false, true);
    EXPECT_EQ(Red(mask, 3, 3), 0);
    EXPECT_EQ(Red(mask, 0, 0), 255);

    TDibGraphic a = Solid(2, 1, RGB(200, 200, 200)), b = Solid(2, 1, RGB(0, 0, 0)), m = Solid(2, 1, RGB(128, 0, 0)),
                out;
    m.SetPixelColor(1, 0, ColorToPacked(RGB(255, 0, 0)));
    // The mask's red is the weight of the first picture for all three channels; its green and blue
    // are 0 here. As the second picture is black, 128 leaves 200 * 128 / 255, about 100, and 255
    // leaves the full 200.
    TFeathering().MergeByMask(a, b, m, out);
    EXPECT_EQ(out.PixelColor(0, 0), ColorToPacked(RGB(100, 100, 100)));
    EXPECT_EQ(out.PixelColor(1, 0), ColorToPacked(RGB(200, 200, 200)));
}

TEST(Feathering, BackgroundStylesAndOutlines) {
    TRectangleNode rect(clRed, TPenStyle::psSolid, 1, TPoint{1, 1}, TPoint{5, 4});
    TVectorGraphicsList list;
    list.Add(&rect);
    const TDibGraphic source = Solid(6, 4, clWhite);
    TDibGraphic texture = Solid(2, 2, clBlue);
    // Just one of the four texels is lime, so a pixel's colour shows whether the texture was tiled
    // or stretched.
    texture.SetPixelColor(1, 1, ColorToPacked(clLime));
    TDibGraphic bg;
    TFeathering f;
    f.BuildBackground(list, source, &texture, clBlack, 1, bg);  // tiled from (0, 0)
    // Tiling repeats every 2 pixels: (5, 3) is odd on both axes and hits the lime texel, while (4,
    // 0) is even on both and does not.
    EXPECT_EQ(bg.PixelColor(5, 3), ColorToPacked(clLime));
    EXPECT_EQ(bg.PixelColor(4, 0), ColorToPacked(clBlue));
    EXPECT_EQ(bg.PixelColor(1, 1), ColorToPacked(clRed));       // the outline on top
    EXPECT_EQ(bg.PixelColor(2, 2), ColorToPacked(clBlue));      // inside the outline: untouched
    f.BuildBackground(list, source, &texture, clBlack, 2, bg);  // stretched: 3 x 2 blocks
    EXPECT_EQ(bg.PixelColor(5, 3), ColorToPacked(clLime));
    EXPECT_EQ(bg.PixelColor(0, 3), ColorToPacked(clBlue));
    // Stretched to 6 x 4, a texel covers 3 x 2 pixels, so (3, 2) falls in texel (1, 1). Tiled, it
    // would be texel (1, 0).
    EXPECT_EQ(bg.PixelColor(3, 2), ColorToPacked(clLime));  // tiled it would be blue
    const TDibGraphic empty;
    f.BuildBackground(list, source, &empty, clBlack, 1, bg);  // a texture without pixels counts as none
    // Without a usable texture the fill colour is used, here black; the size still comes from the
    // source picture.
    EXPECT_EQ(bg.PixelColor(0, 0), 0u);
    EXPECT_EQ(bg.Width(), 6);
}

TEST(VectorNodes, HandlesAndHitTest) {
    // Handles 1 and 2 are the node's own two points, 3 and 4 the other two corners of the
    // rectangle, and 0 means no hit.
    TRectangleNode node(clRed, TPenStyle::psSolid, 1, TPoint{10, 10}, TPoint{50, 30});
    EXPECT_EQ(node.HitTest(10, 10, 3), 1);
    // A handle reaches 3 pixels either way, with the near edge included and the far edge not: x
    // from 7 up to 12.
    EXPECT_EQ(node.HitTest(7, 7, 3), 1);
    EXPECT_EQ(node.HitTest(13, 10, 3), 0);  // the right edge of the handle is outside
    EXPECT_EQ(node.HitTest(52, 32, 3), 2);
    EXPECT_EQ(node.HitTest(10, 30, 3), 3);
    EXPECT_EQ(node.HitTest(50, 10, 3), 4);
    node.Offset(TPoint{5, -5});
    EXPECT_EQ(node.First, (TPoint{15, 5}));
    EXPECT_EQ(node.Second, (TPoint{55, 25}));
    TBitmap b;
    b.NewImage(64, 40, ifTrueColor);
    node.DrawHandles(b.Canvas(), clBlack, clLime, 2);
    // After the move the first handle is centred on (15, 5). With size 2 its corner (13, 3)
    // carries the pen colour and its middle the fill.
    EXPECT_EQ(b.Canvas().Pixel(13, 3), clBlack);
    EXPECT_EQ(b.Canvas().Pixel(15, 5), clLime);
    TRoundRectangleNode round(clRed, TPenStyle::psSolid, 1, TPoint{0, 0}, TPoint{10, 10});
    EXPECT_EQ(round.Radius, 50);
}

}  // namespace
}  // namespace vx

#include <QImage>

#include "imaging/area_cursors.h"

namespace vx {
namespace {

TEST(AreaCursors, InstalledAsFiftyAndFiftyOne) {
    // Holds only while nothing earlier in the same process has called InitPaintHandler.
    EXPECT_EQ(AreaCursor(crSelectArea), nullptr);
    InitPaintHandler();
    for (int number : {crSelectArea, crStraightenArea}) {
        const TCursorImage* c = AreaCursor(number);
        ASSERT_NE(c, nullptr) << number;
        QImage image;
        ASSERT_TRUE(image.loadFromData(c->Png.data(), static_cast<int>(c->Png.size()), "PNG"));
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(qAlpha(image.pixel(c->HotX, c->HotY)), 0);  // the hot spot sits in the cross's gap
        EXPECT_EQ(qAlpha(image.pixel(15, 5)), 255);
    }
    // The number right after the two installed ones must stay unknown.
    EXPECT_EQ(AreaCursor(52), nullptr);
    EXPECT_NE(AreaCursor(crSelectArea)->Png, AreaCursor(crStraightenArea)->Png);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Compares the fast path byte for byte with the plain one over all directions, both positions and
// both grow settings, so even a rounding difference of 1 fails.
TEST(Feathering, FastPathGivesThePlainPathsPixelsOnEveryThreadCount) {
    TDibGraphic picture;
    picture.NewImage(61, 43, ifTrueColor);
    // Each channel varies differently over the picture and stays within a byte: at most 240, 252
    // and 189. A misplaced pixel or swapped channel therefore shows up.
    for (int y = 0; y < 43; ++y)
        for (int x = 0; x < 61; ++x) picture.SetPixelColor(x, y, uint32_t(x * 4 | (y * 6) << 8 | ((x ^ y) * 3) << 16));
    // Kept to restore the thread count at the end, since the loop changes it for the whole
    // process.
    const int cores = ParallelThreads();
    for (int d = wdCenter; d <= wdNW; ++d)
        for (TShadowPosition position : {spOuter, spInner})
            for (bool grow : {true, false}) {
                TDibGraphic want;
                want.Assign(picture);
                // The reference is made on the plain path with one thread; both switches are
                // global and have to be set before each Execute.
                SetFeatheringPlainPath(true);
                SetParallelThreads(1);
                TFeathering().Execute(want, &want, 7, RGB(250, 240, 230), RGB(20, 30, 40),
                                      static_cast<TWindDirection>(d), position, grow);
                SetFeatheringPlainPath(false);
                for (int threads : {1, cores}) {
                    SetParallelThreads(threads);
                    TDibGraphic got;
                    // A new copy for each run, because Execute overwrites its input.
                    got.Assign(picture);
                    TFeathering().Execute(got, &got, 7, RGB(250, 240, 230), RGB(20, 30, 40),
                                          static_cast<TWindDirection>(d), position, grow);
                    // Sizes are asserted first: with a smaller result, the row comparison would
                    // read past its pixels.
                    ASSERT_EQ(got.Width(), want.Width());
                    ASSERT_EQ(got.Height(), want.Height());
                    for (int y = 0; y < want.Height(); ++y)
                        ASSERT_EQ(0, std::memcmp(got.ScanLine(y), want.ScanLine(y), want.RowBytes()))
                            << "direction " << d << " position " << int(position) << " grow " << grow << " row " << y;
                }
            }
    SetParallelThreads(cores);
}

}  // namespace
}  // namespace vx
