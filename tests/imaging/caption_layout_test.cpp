// The picture-free steps of captions: scaling to the target, wrapping and layout, measured with a
// fixed-advance font so the figures are exact.
#include <gtest/gtest.h>

#include "../framework/om_fixture.h"
#include "imaging/caption_text.h"
#include "imaging/captions.h"

namespace vx::testing {
namespace {

// Every character 10 pixels wide, every line 12 high.
struct FixedMeasure : TCaptionMeasure {
    // Counts bytes, not characters, so the test texts have to stay plain ASCII for the pixel
    // figures to hold.
    int TextWidth(const std::string& text) override { return 10 * static_cast<int>(text.size()); }
    int TextHeight(const std::string&) override { return 12; }
};

// Hands ownership to the caller. The remaining properties keep their defaults, so a test that
// depends on one of them sets it itself.
Owned<TImageCaption> NewCaption(int refW, int refH, bool relative) {
    Owned<TImageCaption> c(Construct<TImageCaption>());
    c->SetRelativityWidth(refW);
    c->SetRelativityHeight(refH);
    c->SetRelativeSizes(relative);
    return c;
}

TEST(PositionedObject, ScalesFromTheReferencePicture) {
    struct Case {
        const char* what;
        int refW, refH;
        bool relative;
        int w, h, v;
        // The expected results of the three scaling methods for the same v. They differ in
        // rounding and in how they treat odd proportions, which is why a row needs three numbers.
        int value, size, font;
    };
    // The upright row swaps the reference sides first: 960 / 480 = 2, so 10 becomes 20. In the
    // zero-width row 10 * 1280 / 480 = 26.7 is expected as 27, while 10 * 960 / 480 gives the size
    // 20.
    const Case cases[] = {
        // ScaleRelativeValue, ScaleRelativeSize, ScaleFontToImage of the same V.
        {"landscape, twice the reference", 640, 480, true, 1280, 960, 7, 14, 14, 14},
        {"upright counts the reference as 480 x 640", 640, 480, true, 960, 1280, 10, 20, 20, 20},
        {"at the reference size 7 rounds up to even 8", 640, 480, true, 640, 480, 7, 7, 8, 8},
        {"at the reference size 8 stays 8", 640, 480, true, 640, 480, 8, 8, 8, 8},
        {"without relative sizes nothing changes", 640, 480, false, 1280, 960, 7, 7, 7, 7},
        {"a zero reference leaves the value", 0, 0, true, 1280, 960, 7, 7, 7, 7},
        {"a zero width falls back to the height", 0, 480, true, 1280, 960, 10, 27, 20, 24},
    };
    for (const Case& c : cases) {
        auto cap = NewCaption(c.refW, c.refH, c.relative);
        EXPECT_EQ(cap->ScaleRelativeValue(c.w, c.h, c.v), c.value) << c.what;
        EXPECT_EQ(cap->ScaleRelativeSize(c.w, c.h, c.v), c.size) << c.what;
        EXPECT_EQ(cap->ScaleFontToImage(c.w, c.h, c.v), c.font) << c.what;
    }
    auto cap = NewCaption(640, 480, true);
    EXPECT_EQ(cap->ScaleRelativeValue(1280, 960, 0), 0);
    // The product of the two large numbers is far beyond 32 bits; the call must throw and not
    // return a wrapped font size.
    EXPECT_THROW(cap->ScaleFontToImage(2000000000, 1, 2000000000), EEnvisionError);
}

TEST(PositionedObject, DefaultsAreThoseOfANewCaption) {
    // A caption with changed settings is made first, so a default kept in shared state would be
    // caught by the fresh one below.
    auto cap = NewCaption(0, 0, false);
    Owned<TImageCaption> fresh(Construct<TImageCaption>());
    EXPECT_EQ(fresh->CaptionOffsetX(), 10);
    EXPECT_EQ(fresh->CaptionsPosition(), olUpperRight);
    // The default reference is the screen of the machine running the test, hence the comparison
    // with a call and not a number.
    EXPECT_EQ(fresh->RelativityHeight(), PrimaryScreenHeight());
    EXPECT_TRUE(fresh->Enabled());
    EXPECT_EQ(fresh->CaptionsFont()->Color(), 0xFFFFFF);
    EXPECT_EQ(fresh->CaptionsColor(), clNone);
    EXPECT_EQ(fresh->TextAlignment(), taCenter);
}

TEST(PositionedObject, PlacesAnObjectAtEachAnchor) {
    auto cap = NewCaption(0, 0, false);
    cap->SetCaptionOffsetX(10);
    cap->SetCaptionOffsetY(20);
    struct Case {
        TOffSetLocation at;
        // Offsets run inward from the named edge: on the right 200 - 10 - 30 = 160, at the bottom
        // 100 - 20 - 16 = 64. In the middle they are added to the centred position: (200 - 30) / 2
        // + 10 = 95 and (100 - 16) / 2 + 20 = 62.
        TRect want;
    };
    // A 30 x 16 object on 200 x 100.
    const Case cases[] = {
        {olUpperLeft, Rect(10, 20, 40, 36)},      {olLowerLeft, Rect(10, 64, 40, 80)},
        {olUpperRight, Rect(160, 20, 190, 36)},   {olLowerRight, Rect(160, 64, 190, 80)},
        {olCentered, Rect(95, 62, 125, 78)},      {olUpperCentered, Rect(95, 20, 125, 36)},
        {olLowerCentered, Rect(95, 64, 125, 80)},
    };
    for (const Case& c : cases) {
        cap->SetCaptionsPosition(c.at);
        TRect r;
        cap->GetPosition(200, 100, 30, 16, r);
        EXPECT_EQ(r, c.want) << int(c.at);
    }
    // A value outside the seven anchors leaves the rectangle as the caller passed it, so a caller
    // that may hold such a value has to fill it beforehand.
    cap->SetCaptionsPosition(static_cast<TOffSetLocation>(9));
    TRect untouched = Rect(1, 2, 3, 4);
    cap->GetPosition(200, 100, 30, 16, untouched);
    EXPECT_EQ(untouched, Rect(1, 2, 3, 4));
}

TEST(CaptionWrap, BreaksOnlyWhereTheUserLeftRoom) {
    struct Case {
        const char* what;
        std::vector<std::string> in;
        // In pixels, at 10 per character. "Paris, France" needs 130 and has 80, so it splits into
        // two pieces of 60. The quoted run with its marks takes 130; with "say" before it or "now"
        // after it the line would need 170, over the 150 allowed.
        int available;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        {"a line that fits stays", {"short"}, 100, {"short"}},
        {"a comma stays with its word", {"Paris, France"}, 80, {"Paris,", "France"}},
        {"a, b too wide gives a, and b", {"a, b"}, 30, {"a,", "b"}},
        {"digits joined by a comma keep it", {"1,000 km"}, 60, {"1,000", "km"}},
        {"a comma without a blank may break", {"1,000 km"}, 20, {"1,", "000", "km"}},
        {"quoted runs never break", {"say \"hello world\" now"}, 150, {"say", "\"hello world\"", "now"}},
        {"blanks inside a line stay", {"aa   bb cc"}, 70, {"aa   bb", "cc"}},
        {"runs of blanks go at the break only", {"aa   bbb cc"}, 40, {"aa", "bbb", "cc"}},
        {"an over-wide word ends the wrapping", {"abcdefghijkl", "x y z w v u"}, 50, {"abcdefghijkl", "x y z w v u"}},
        {"an over-wide word stays on its line", {"ab abcdefghijkl cd"}, 50, {"ab", "abcdefghijkl", "cd"}},
        {"wider than X wraps nothing", {"a b c"}, 5, {"a b c"}},
    };
    FixedMeasure m;
    for (const Case& c : cases) {
        // Wrapping rewrites the list in place, so it gets a copy and the table stays intact.
        std::vector<std::string> lines = c.in;
        WrapCaptionLines(lines, c.available, m);
        EXPECT_EQ(lines, c.out) << c.what;
    }
}

TEST(CaptionLayout, BoxesTheLinesAtTheAnchor) {
    FixedMeasure m;
    TCaptionLayout l;
    l.W = 640;
    l.H = 480;
    l.Margin = 6;
    l.OffsetX = 10;
    l.OffsetY = 20;
    const std::vector<std::string> lines = {"abc", std::string(20, 'x')};  // 30 and 200 pixels
    l.Position = olLowerLeft;
    // The widest line sets the width, and the margin counts once per direction: 200 + 6 wide and 2
    // * 12 + 6 high, or 206 x 30.
    EXPECT_EQ(LayoutCaptionText(lines, l, m), Rect(10, 480 - 20 - 24 - 6, 10 + 200 + 6, 460));
    l.Position = olUpperRight;
    EXPECT_EQ(LayoutCaptionText(lines, l, m), Rect(640 - 10 - 206, 20, 630, 20 + 24 + 6));
    l.Position = olCentered;
    // Centring places the text first and then moves the box's left and top out by the margin: 220
    // + 10 - 6 = 224 and 228 + 20 - 6 = 242. The box is still 206 x 30.
    EXPECT_EQ(LayoutCaptionText(lines, l, m), Rect((640 - 200) / 2 + 10 - 6, (480 - 24) / 2 + 20 - 6,
                                                   (640 - 200) / 2 + 10 - 6 + 206, (480 - 24) / 2 + 20 + 24));
    // Without spacing the widest line gets 2 % more room: 200 -> 204.
    l.ZeroSpacing = true;
    // With the margin gone, the extra width can come from nothing but the zero-spacing rule.
    l.Margin = 0;
    l.Position = olUpperLeft;
    EXPECT_EQ(LayoutCaptionText({std::string(20, 'x')}, l, m).Width(), 204);
    // A later line must beat the widened value to count.
    EXPECT_EQ(LayoutCaptionText({std::string(20, 'x'), std::string(20, 'y')}, l, m).Width(), 204);
}

TEST(CaptionLayout, RefusesARectangleBeyondTheIntegerRange) {
    // Many lines of a large font, or a line as wide: the sums would wrap into a small, wrong rectangle.
    struct Huge : TCaptionMeasure {
        // Whatever the text, the same measures come back, so the number of lines alone decides the
        // total height.
        int width, height;
        Huge(int w, int h) : width(w), height(h) {}
        int TextWidth(const std::string&) override { return width; }
        int TextHeight(const std::string&) override { return height; }
    };
    TCaptionLayout l;
    l.W = 640;
    l.H = 480;
    l.Margin = 6;
    l.OffsetX = 10;
    l.OffsetY = 20;
    for (TOffSetLocation at : {olUpperLeft, olLowerRight, olCentered}) {
        l.Position = at;
        // Three lines are needed: two add up to 2000000000, which still fits an int, and the third
        // takes the sum past 2147483647.
        Huge tall(10, 1000000000);
        EXPECT_THROW(LayoutCaptionText({"a", "b", "c"}, l, tall), EEnvisionError) << at;
        // A mere 7 below the largest int. The width itself fits, but the 2 % added without spacing
        // does not.
        Huge wide(2147483640, 12);
        l.ZeroSpacing = true;
        EXPECT_THROW(LayoutCaptionText({"a"}, l, wide), EEnvisionError) << at;
        // The layout is reused for the next anchor, whose tall case is meant to run with spacing.
        l.ZeroSpacing = false;
    }
}

}  // namespace
}  // namespace vx::testing
