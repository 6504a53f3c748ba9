// Captions drawn with the real font on small pictures.
#include "imaging/captions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "../framework/om_fixture.h"
#include "framework/colors.h"
#include "imaging/blend_graphic.h"
#include "imaging/histogram.h"
#include "picture_helpers.h"
#include "platform/codecs/bmp_graphic.h"

namespace vx::testing {
namespace {

// Three equal channels, so that a coloured tint stands out as a difference between them.
constexpr TColor kGrey = RGB(90, 90, 90);

// A caption whose reference size and font are fixed, so the results do not hang on the screen of
// the machine. The font keeps its default white, which the colour checks below rely on.
Owned<TImageCaption> Signature(const std::string& text) {
    Owned<TImageCaption> c(Construct<TImageCaption>());
    c->SetCaptionTextString(text);
    c->SetRelativityWidth(640);
    c->SetRelativityHeight(480);
    c->CaptionsFont()->SetSize(14);
    c->CaptionsFont()->SetStyle(fsBold);
    return c;
}

struct Ink {
    // Starts inside out so that the first changed pixel sets all four edges. With no change it
    // stays so, and Inside then accepts it for any ordinary rectangle; test count before trusting
    // the box.
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    int count = 0;
};

// Where the picture differs from the untouched one.
Ink Changed(const TDibGraphic& before, const TDibGraphic& after) {
    Ink ink;
    for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x)
            if (before.PixelColor(x, y) != after.PixelColor(x, y)) {
                ++ink.count;
                ink.box.Left = std::min(ink.box.Left, x);
                ink.box.Top = std::min(ink.box.Top, y);
                // Right and bottom are exclusive, as in the layout's rectangles: a single changed
                // pixel at x = 5 gives Left 5 and Right 6.
                ink.box.Right = std::max(ink.box.Right, x + 1);
                ink.box.Bottom = std::max(ink.box.Bottom, y + 1);
            }
    return ink;
}

bool Inside(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// The caption's rectangle as the layout places it, measured in the caption's sized font.
TRect ExpectedRect(TImageCaption& c, TDibGraphic& picture) {
    // Measuring needs the caption's font on a canvas. A copy takes it, so the picture under test
    // keeps its own canvas state.
    TDibGraphic probe;
    probe.Assign(picture);
    TCanvas& canvas = probe.Canvas();
    canvas.Font = c.CaptionsFont()->ToFont();
    // Follows the order of drawing: the font first, then its size scaled to the picture with 3 as
    // the lowest. The measure below depends on this, since it reads the canvas's current font.
    canvas.Font.Size = std::max(3, c.ScaleFontToImage(canvas, canvas.Font.Size));
    TCanvasMeasure m(canvas);
    TCaptionLayout l;
    l.W = picture.Width();
    l.H = picture.Height();
    l.Margin = c.CaptionCornerRadius(canvas);
    // Offsets are scaled like the font; with the raw values the rectangle would be wrong on a
    // picture of another size than the reference.
    l.OffsetX = c.ScaleRelativeValue(canvas, c.CaptionOffsetX());
    l.OffsetY = c.ScaleRelativeValue(canvas, c.CaptionOffsetY());
    l.ZeroSpacing = c.CaptionSpacing() == 0;
    l.Position = c.CaptionsPosition();
    // The lines go in without wrapping, so the result holds for captions short enough to fit the
    // picture as they are.
    return LayoutCaptionText(c.CaptionText(), l, m);
}

// The picture as it stands, or screened with black as a watermarked caption screens all of it.
TDibGraphic Screened(const TDibGraphic& picture, bool screened) {
    TDibGraphic copy;
    copy.Assign(picture);
    // An empty graphic still screens the whole picture with black, which lifts grey 90 to 255 -
    // 165 * 255 / 256 = 91. Without this step a watermarked caption would seem to change every
    // pixel.
    if (screened) BlendGraphicOnto(copy, TBitmap(), 0, 0);
    return copy;
}

// Compares byte by byte, because one subtraction of the packed values would let a small step in a
// high byte look huge. A difference equal to the tolerance still passes.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
    return true;
}

TEST(CaptionDraw, InkStaysInsideTheCaptionRectangleAtEveryAnchor) {
    // Walks the anchors by number, so it relies on the enumeration running without gaps from the
    // first name to the last.
    for (int at = olUpperLeft; at <= olLowerCentered; ++at) {
        for (bool watermarked : {false, true}) {
            TDibGraphic pic = Solid(320, 200, kGrey);
            TDibGraphic before = Screened(pic, watermarked);
            auto c = Signature("Vendrix 2026");
            c->SetCaptionsPosition(static_cast<TOffSetLocation>(at));
            c->SetWatermarked(watermarked);
            // Worked out before drawing, while the picture still has its original content and
            // canvas settings.
            const TRect r = ExpectedRect(*c.get(), pic);
            c->Draw(&pic);
            const Ink ink = Changed(before, pic);
            // Also guards the next check, which an untouched picture would pass with its
            // inside-out box.
            EXPECT_GT(ink.count, 50) << at;
            EXPECT_TRUE(Inside(ink.box, r)) << at << " watermarked " << watermarked;
        }
    }
}

TEST(CaptionDraw, AutoColourIsTheSecondCompanionOfTheDominantColour) {
    // A single colour leaves no doubt which one is dominant.
    TDibGraphic pic = Solid(300, 120, RGB(40, 80, 160));
    auto c = Signature("IIII");
    // Thick upright strokes have far more solid inner pixels than softened edge pixels, which
    // makes the commonest colour below the letter colour.
    c->CaptionsFont()->SetSize(40);
    c->CaptionsFont()->SetColor(clAutoColor);
    c->SetCaptionsPosition(olCentered);
    // Has to be read before Draw, since the letters themselves change the picture's colour counts.
    const TColor want = GetContrastColor(DominantColorOf(pic))[3];
    // If the chosen colour equalled the background, the search below would skip the very pixels it
    // looks for.
    ASSERT_NE(want, RGB(40, 80, 160));
    c->Draw(&pic);
    // The letters' inner pixels: the commonest colour that is not the background.
    std::map<uint32_t, int> counts;
    for (int y = 0; y < pic.Height(); ++y)
        for (int x = 0; x < pic.Width(); ++x)
            if (pic.PixelColor(x, y) != ColorToPacked(RGB(40, 80, 160))) ++counts[pic.PixelColor(x, y)];
    ASSERT_FALSE(counts.empty());
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_TRUE(Near(commonest->first, ColorToPacked(want), 2)) << std::hex << commonest->first;
}

TEST(CaptionDraw, OutlineAndTransparentFont) {
    struct Case {
        bool outlined, transparent;
        bool wantRed, wantWhite;
    };
    // The outline shows whether or not the letters are filled, and a transparent font takes away
    // just the white filling. With neither outline nor filling the box alone remains.
    for (const Case& k : {Case{true, false, true, true}, Case{true, true, true, false}, Case{false, true, false, false},
                          Case{false, false, false, true}}) {
        TDibGraphic pic = Solid(300, 120, kGrey);
        auto c = Signature("HOH");
        c->CaptionsFont()->SetSize(36);
        c->SetOutlined(k.outlined);
        c->SetOutlineColor(clRed);
        c->SetOutlineWidth(2);
        c->SetTransparentFont(k.transparent);
        // Box and border share a blue that meets neither colour test below. Half-way blends fail
        // too: red over this blue is about 127, 0, 100, short of the 150 asked for.
        c->SetCaptionsColor(RGB(0, 0, 200));
        c->SetCaptionsBorder(bsRectangle);
        c->SetCaptionsBorderColor(RGB(0, 0, 200));
        c->SetCaptionsPosition(olCentered);
        c->Draw(&pic);
        int red = 0, white = 0, box = 0;
        for (int y = 0; y < pic.Height(); ++y)
            for (int x = 0; x < pic.Width(); ++x) {
                const TColor p = PackedToColor(pic.PixelColor(x, y));
                red += GetRValue(p) > 150 && GetGValue(p) < 80 && GetBValue(p) < 120;
                white += GetRValue(p) > 230 && GetGValue(p) > 230 && GetBValue(p) > 230;
                box += Near(ColorToPacked(p), ColorToPacked(RGB(0, 0, 200)), 2);
            }
        EXPECT_EQ(red > 0, k.wantRed) << k.outlined << k.transparent;
        EXPECT_EQ(white > 0, k.wantWhite) << k.outlined << k.transparent;
        // The box must appear in all four cases, so missing letters cannot be explained by a
        // caption that was not drawn.
        EXPECT_GT(box, 1000);
    }
}

TEST(CaptionDraw, TurnsLeaveNoMagentaAndNothingOutsideTheCaption) {
    // One slanted turn, one quarter turn and one beyond half a turn.
    for (double turn : {30.0, 90.0, 200.0}) {
        for (bool watermarked : {false, true}) {
            TDibGraphic pic = Solid(400, 300, kGrey);
            // Letters are sought against the already screened picture, otherwise the lift of the
            // whole background would count as ink.
            TDibGraphic before = Screened(pic, watermarked);
            auto c = Signature("Turned caption");
            c->SetRotation(turn);
            c->SetWatermarked(watermarked);
            c->SetCaptionsPosition(olLowerLeft);
            c->Draw(&pic);
            const Ink ink = Changed(before, pic);
            EXPECT_GT(ink.count, 50) << turn;
            // The largest distance of red or blue from green. Greys and whites score 0 and so do
            // their blends, while pure magenta would score 255.
            int worst = 0;
            for (int y = 0; y < pic.Height(); ++y)
                for (int x = 0; x < pic.Width(); ++x) {
                    const TColor p = PackedToColor(pic.PixelColor(x, y));
                    worst =
                        std::max({worst, std::abs(GetRValue(p) - GetGValue(p)), std::abs(GetBValue(p) - GetGValue(p))});
                }
            // White letters on grey: any tint comes from the uncovered corners.
            EXPECT_LE(worst, 2) << turn << " watermarked " << watermarked;
        }
    }
}

// A picture whose every pixel differs from its neighbours, so any blur of it shows.
TDibGraphic Speckled(int w, int h) {
    TDibGraphic p;
    p.NewImage(w, h, ifTrueColor);
    // A fixed start value gives the same picture on each call, which lets a count of exactly 0 be
    // demanded.
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps modulo 2 to the power 32 by definition, which this
            // generator depends on; a signed seed would overflow.
            seed = seed * 1103515245u + 12345u;
            // The lowest 8 bits are dropped because in a generator of this kind they repeat after
            // very few steps and would draw a visible pattern.
            p.SetPixelColor(x, y, (seed >> 8) & 0xFFFFFF);
        }
    return p;
}

TEST(CaptionDraw, PictureUnderAnUnboxedCaptionIsNotBlurred) {
    // Letters that are not filled, no outline and no box: the enlarged copy of the picture comes back as it
    // was, at rest or turned by a quarter.
    for (double turn : {0.0, 90.0}) {
        TDibGraphic pic = Speckled(240, 160);
        TDibGraphic before;
        before.Assign(pic);
        auto c = Signature("nothing shows");
        // With the filling off and neither outline nor border switched on, the caption has nothing
        // of its own to show, so any changed pixel comes from enlarging, turning and shrinking the
        // picture.
        c->SetTransparentFont(true);
        c->SetRotation(turn);
        c->SetCaptionsPosition(olLowerLeft);
        c->Draw(&pic);
        EXPECT_EQ(Changed(before, pic).count, 0) << turn;
    }
    // Filled letters change only what lies next to them: most of the rectangle keeps its pixels.
    TDibGraphic pic = Speckled(240, 160);
    TDibGraphic before;
    before.Assign(pic);
    // Two thin letters with a gap between them leave much of the rectangle uncovered.
    auto c = Signature("i i");
    c->SetCaptionsPosition(olUpperLeft);
    const TRect r = ExpectedRect(*c.get(), pic);
    c->Draw(&pic);
    // Half is a loose limit on purpose: soft letter edges may spread a little, but a blur of the
    // whole box on this picture would change nearly all of its pixels.
    EXPECT_LT(Changed(before, pic).count, r.Width() * r.Height() / 2);
}

TEST(CaptionDraw, CentredTurnSitsAtTheCentreWhateverTheOffsets) {
    TDibGraphic pic = Solid(400, 300, kGrey);
    TDibGraphic before;
    before.Assign(pic);
    auto c = Signature("centre");
    c->SetCaptionsPosition(olCentered);
    // Large offsets make the point: were they added, the middle would move to about 260, 190, well
    // outside the 6 pixels allowed below.
    c->SetCaptionOffsetX(60);
    c->SetCaptionOffsetY(40);
    c->SetRotation(45);
    c->Draw(&pic);
    const Ink ink = Changed(before, pic);
    // An assertion, not an expectation, because the middle of an inside-out box means nothing.
    ASSERT_GT(ink.count, 20);
    EXPECT_NEAR((ink.box.Left + ink.box.Right) / 2, 200, 6);
    EXPECT_NEAR((ink.box.Top + ink.box.Bottom) / 2, 150, 6);
}

TEST(CaptionDraw, QuarterTurnWrapsAgainstTheHeight) {
    // 120 wide and 400 high: a turned caption has the height to run along.
    for (double turn : {0.0, 90.0}) {
        TDibGraphic pic = Solid(120, 400, kGrey);
        TDibGraphic before;
        before.Assign(pic);
        // Too long for 120 pixels at this size but short enough for 400, so the two turns must
        // wrap differently.
        auto c = Signature("Long words side by side");
        c->SetRotation(turn);
        c->SetCaptionsPosition(olUpperLeft);
        c->Draw(&pic);
        const Ink ink = Changed(before, pic);
        ASSERT_GT(ink.count, 0);
        // At rest the ink has to be taller than one line. After the quarter turn a line's height
        // lies across the picture, so a narrow box means that a single line was kept.
        if (turn == 0)
            EXPECT_GT(ink.box.Height(), 40);  // several lines
        else
            EXPECT_LT(ink.box.Width(), 40);  // one turned line
    }
}

TEST(CaptionDraw, FontsBelowThreePointsAreRaisedToThree) {
    // Without relative sizes too: 1 and 2 points draw as 3 does, 4 points do not.
    auto drawn = [](int points) {
        // Each size starts from a fresh picture and caption, which makes the results comparable
        // pixel by pixel.
        TDibGraphic pic = Solid(120, 60, kGrey);
        auto c = Signature("Small print");
        c->CaptionsFont()->SetSize(points);
        c->SetCaptionsPosition(olUpperLeft);
        c->Draw(&pic);
        return pic;
    };
    const TDibGraphic three = drawn(3);
    // Without this, three blank pictures would satisfy the equality checks that follow.
    ASSERT_GT(Changed(Solid(120, 60, kGrey), three).count, 0);
    for (int points : {1, 2}) EXPECT_EQ(Changed(three, drawn(points)).count, 0) << points;
    // Shows that the comparison can tell neighbouring sizes apart, so the zeros above mean
    // something.
    EXPECT_GT(Changed(three, drawn(4)).count, 0);
}

TEST(CaptionDraw, NothingForBlankDisabledOrEmpty) {
    TDibGraphic pic = Solid(100, 60, kGrey);
    TDibGraphic before;
    before.Assign(pic);
    // Blanks alone count as no text.
    auto blank = Signature("   ");
    blank->Draw(&pic);
    auto off = Signature("text");
    off->SetEnabled(false);
    off->Draw(&pic);
    // The null picture goes to the disabled caption, and the call must simply return.
    off->Draw(nullptr);
    EXPECT_EQ(Changed(before, pic).count, 0);
    TDibGraphic empty;
    auto on = Signature("text");
    // An enabled caption with text meets a picture without pixels; it may neither throw nor give
    // the picture a size.
    on->Draw(&empty);
    EXPECT_TRUE(empty.Empty());
}

TEST(CaptionDraw, OtherPicturesAreDrawnThroughACopy) {
    TBitmapGraphic file;
    file.Assign(Solid(200, 80, kGrey));
    auto c = Signature("copy");
    c->SetCaptionsPosition(olCentered);
    c->Draw(&file);
    int changed = 0;
    for (int y = 0; y < file.Height(); ++y)
        for (int x = 0; x < file.Width(); ++x) changed += file.PixelColor(x, y) != ColorToPacked(kGrey);
    EXPECT_GT(changed, 20);
}

TEST(CaptionDraw, OversizedInputIsRefusedAndThePictureKept) {
    TDibGraphic pic = Solid(100, 60, kGrey);
    TDibGraphic before;
    before.Assign(pic);
    auto big = Signature("x");
    big->CaptionsFont()->SetSize(100);
    big->SetRelativeSizes(true);
    // A 1 x 1 reference makes the picture's own size the scale factor: a font of 100 points on 100
    // x 60 grows to thousands.
    big->SetRelativityWidth(1);
    big->SetRelativityHeight(1);
    EXPECT_THROW(big->Draw(&pic), EEnvisionError);
    auto wide = Signature("x");
    wide->SetCaptionSpacing(2000000);
    wide->SetCaptionsPosition(olUpperLeft);
    EXPECT_THROW(wide->Draw(&pic), EEnvisionError);
    // Box measures that would overflow once tripled or added, also when together they look harmless.
    struct Box {
        int border, spacing;
    };
    // The first pair adds up to 10, so a check on the sum alone would let it through. The second
    // sums to 4000000000, past the largest int, and the third falls below the smallest.
    for (const Box& k :
         {Box{2000000000, -2000000000 + 10}, Box{2000000000, 2000000000}, Box{-2000000000, -2000000000}}) {
        auto boxed = Signature("x");
        boxed->SetCaptionsBorder(bsRectangle);
        boxed->SetCaptionsBorderWidth(k.border);
        boxed->SetCaptionSpacing(k.spacing);
        EXPECT_THROW(boxed->Draw(&pic), EEnvisionError) << k.border << " " << k.spacing;
    }
    auto spun = Signature("x");
    // NaN compares false with any bound, so a plain range test would not stop it; the angle needs
    // a test of its own.
    spun->SetRotation(std::nan(""));
    EXPECT_THROW(spun->Draw(&pic), EEnvisionError);
    // The refused calls share one picture, so this one count shows that no pixel of it was written
    // before the throw.
    EXPECT_EQ(Changed(before, pic).count, 0);
}

TEST(CaptionList, ReportsProgressFromZeroToHundred) {
    Owned<TImageCaptions> list(Construct<TImageCaptions>("c", 0, nullptr));
    // The list owns what AddObject returns; the pointer is used just to set the text.
    for (int i = 0; i < 3; ++i) list->AddObject()->SetCaptionTextString("x");
    TDibGraphic pic = Solid(100, 60, kGrey);
    std::vector<int> seen;
    list->DrawAll(&pic, [&](TObject* sender, int percent) {
        EXPECT_EQ(sender, list.get());
        seen.push_back(percent);
    });
    // Three captions give five reports, with a 0 at the start and 100 at the end. The steps are
    // rounded and not cut: 200 / 3 = 66.7 is reported as 67.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 33, 67, 100}));
    list->DrawAll(&pic);  // no event: nothing to report to
}

TEST(CaptionModel, TextRoundTripKeepsEveryPropertyAndRefusesDamage) {
    Owned<TImageCaptionModel> m(Construct<TImageCaptionModel>());
    EXPECT_EQ(m->Font1()->Size(), 28);
    EXPECT_EQ(m->Font1()->Style(), unsigned(fsBold));
    EXPECT_EQ(m->Font3()->Size(), 18);
    TImageCaption* c = m->Captions()->AddObject();
    // Neighbouring properties of the same type get different values, such as 3 and 4 or 640 and
    // 480, so two that are swapped in writing or reading do not pass.
    c->SetCaptionOffsetX(3);
    c->SetCaptionOffsetY(4);
    c->SetCaptionsPosition(olLowerCentered);
    c->SetRelativeSizes(true);
    c->SetRelativityHeight(640);
    c->SetRelativityWidth(480);
    // 12.5 has an exact binary form, so it can be compared with == after the trip through text.
    c->SetRotation(12.5);
    c->SetWatermarked(true);
    c->SetEnabled(false);
    // Two lines, with a comma and quotation marks in the second: characters a text format has to
    // escape or it would split the line.
    c->SetCaptionText({"first", "second, \"quoted\""});
    c->CaptionsFont()->SetName("Liberation Serif");
    c->CaptionsFont()->SetSize(7);
    c->CaptionsFont()->SetColor(clAutoColor);
    c->SetCaptionsColor(0x102030);
    c->SetCaptionsBorder(bsEllipse);
    c->SetCaptionsBorderWidth(5);
    c->SetCaptionsBorderColor(0x405060);
    // Zero spacing has a meaning of its own in the layout, so it must come back as 0 and not as
    // the default.
    c->SetCaptionSpacing(0);
    c->SetOutlined(true);
    c->SetOutlineColor(0x708090);
    c->SetOutlineWidth(6);
    c->SetTransparentFont(true);
    c->SetWordWrap(false);
    c->SetTextAlignment(taRightJustify);
    // The fonts of the model are stored apart from those of its captions and need a changed value
    // of their own.
    m->Font2()->SetSize(9);

    const std::string text = m->GetAsText();
    Owned<TImageCaptionModel> back(Construct<TImageCaptionModel>());
    back->SetAsText(text);
    // Stops here on a wrong count, because GetItem(0) below needs an item.
    ASSERT_EQ(back->Captions()->Count(), 1);
    TImageCaption* b = back->Captions()->GetItem(0);
    EXPECT_EQ(b->CaptionOffsetX(), 3);
    EXPECT_EQ(b->CaptionOffsetY(), 4);
    EXPECT_EQ(b->CaptionsPosition(), olLowerCentered);
    EXPECT_TRUE(b->RelativeSizes());
    EXPECT_EQ(b->RelativityHeight(), 640);
    EXPECT_EQ(b->RelativityWidth(), 480);
    EXPECT_EQ(b->Rotation(), 12.5);
    EXPECT_TRUE(b->Watermarked());
    EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(b->CaptionText(), c->CaptionText());
    EXPECT_TRUE(*b->CaptionsFont() == *c->CaptionsFont());
    EXPECT_EQ(b->CaptionsColor(), 0x102030);
    EXPECT_EQ(b->CaptionsBorder(), bsEllipse);
    EXPECT_EQ(b->CaptionsBorderWidth(), 5);
    EXPECT_EQ(b->CaptionsBorderColor(), 0x405060);
    EXPECT_EQ(b->CaptionSpacing(), 0);
    EXPECT_TRUE(b->Outlined());
    EXPECT_EQ(b->OutlineColor(), 0x708090);
    EXPECT_EQ(b->OutlineWidth(), 6);
    EXPECT_TRUE(b->TransparentFont());
    EXPECT_FALSE(b->WordWrap());
    EXPECT_EQ(b->TextAlignment(), taRightJustify);
    EXPECT_EQ(back->Font2()->Size(), 9);
    // Writing the restored model again must give the same text, which also covers stored
    // properties not compared one by one above.
    EXPECT_EQ(back->GetAsText(), text);

    Owned<TImageCaptionModel> damaged(Construct<TImageCaptionModel>());
    // Text that breaks off half way must throw, not yield a partly filled model without notice.
    EXPECT_THROW(damaged->SetAsText(text.substr(0, text.size() / 2)), Exception);
    EXPECT_THROW(damaged->SetAsText("not a model"), Exception);
}

TEST(BlendGraphic, ScreensTheGraphicWithoutItsKeyColour) {
    TDibGraphic pic = Solid(8, 6, RGB(100, 100, 100));
    TBitmap g;
    // Small enough to lie fully inside the picture at 2, 3, so clipping plays no part here.
    g.NewImage(4, 2, ifTrueColor);
    g.SetPixelColor(1, 0, ColorToPacked(RGB(255, 0, 0)));
    g.SetPixelColor(0, 1, ColorToPacked(RGB(0, 0, 50)));  // bottom-left: the key
    // A second pixel in the key colour, away from the corner that defines it: the key works by
    // colour, not by position.
    g.SetPixelColor(3, 1, ColorToPacked(RGB(0, 0, 50)));
    // The graphic's pixel x, y lands on 2 + x, 3 + y, so the red one at 1, 0 is read back at 3, 3
    // and the two key pixels at 2, 4 and 5, 4.
    BlendGraphicOnto(pic, g, 2, 3);
    // Screening with black still lifts a level: 255 - (255 - a) * 255 div 256.
    EXPECT_EQ(PackedToColor(pic.PixelColor(3, 3)), RGB(255, 101, 101));
    // Screened as it stands, the key's blue of 50 would give 255 - 155 * 205 / 256 = 131. The 101
    // shows that black took its place.
    EXPECT_EQ(PackedToColor(pic.PixelColor(2, 4)), RGB(101, 101, 101));  // keyed out
    EXPECT_EQ(PackedToColor(pic.PixelColor(5, 4)), RGB(101, 101, 101));
    // Outside the graphic too: the whole picture is screened, not just the area under it.
    EXPECT_EQ(PackedToColor(pic.PixelColor(0, 0)), RGB(101, 101, 101));
}

}  // namespace
}  // namespace vx::testing
