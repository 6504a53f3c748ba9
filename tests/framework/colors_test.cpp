/*
 * Pins the colour arithmetic to exact numbers: grey conversion, RGB to HSV and back, companion
 * colours, inversion, addition and clamping. The contrast tests build both their input and most
 * expected colours with HsvToColor, so they mean little unless the conversion tests pass.
 */
#include "framework/colors.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Returns the lowest byte after checking that the other two equal it, so a result that is not grey
// fails even if that byte is right.
int Grey(int32_t c) {
    EXPECT_EQ(c & 0xFF, (c >> 8) & 0xFF);
    EXPECT_EQ(c & 0xFF, (c >> 16) & 0xFF);
    return c & 0xFF;
}

TEST(ColorToGray, ModesOfPureRed) {
    // Mode 3 is the plain average, 255 / 3 = 85. Modes 7 and -1 both end in 128.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 170}, {2, 255}, {3, 85}, {7, 128}, {-1, 128}};
    for (const auto& [mode, grey] : cases) EXPECT_EQ(Grey(ColorToGray(RGB(255, 0, 0), mode)), grey) << mode;
}

TEST(RgbToHsv, PrimaryAndSecondaryColours) {
    struct Case {
        int32_t Color;
        double H, S, V;
    };
    // Results are rounded to whole numbers, which is why exact comparison works: 128 / 255 is 50.2
    // percent and gives 50. Greys have no hue, and 0 is returned for it.
    const Case cases[] = {
        {RGB(255, 0, 255), 300, 100, 100}, {RGB(255, 0, 0), 0, 100, 100}, {RGB(0, 255, 0), 120, 100, 100},
        {RGB(0, 0, 255), 240, 100, 100},   {RGB(0, 0, 0), 0, 0, 0},       {RGB(128, 128, 128), 0, 0, 50},
        {RGB(255, 0, 1), 360, 100, 100},  // a hue just below 360 rounds to 360
    };
    for (const auto& c : cases) {
        const THsvColor hsv = RgbToHsv(c.Color);
        EXPECT_EQ(hsv.Hue, c.H) << std::hex << c.Color;
        EXPECT_EQ(hsv.Saturation, c.S) << std::hex << c.Color;
        EXPECT_EQ(hsv.Value, c.V) << std::hex << c.Color;
    }
}

TEST(HsvToRgb, GreysAndHueSextants) {
    EXPECT_EQ(HsvToColor({0, 0, 100}), RGB(255, 255, 255));
    EXPECT_EQ(HsvToColor({0, 0, 0}), RGB(0, 0, 0));
    EXPECT_EQ(HsvToColor({300, 100, 100}), RGB(255, 0, 255));
    EXPECT_EQ(HsvToColor({360, 100, 100}), RGB(255, 0, 255));  // i = 6 takes the (v, p, q) sextant
    EXPECT_EQ(HsvToColor({60, 100, 100}), RGB(255, 255, 0));
    // 200 / 60 is 3 with a remainder of one third, so green falls to 255 * (1 - 1/3) = 170 while
    // blue stays full.
    EXPECT_EQ(HsvToColor({200, 100, 100}), RGB(0, 170, 255));
}

TEST(GetContrastColor, MagentaUsesTheLastHueRow) {
    const TContrastColors c = GetContrastColor(RGB(255, 0, 255));
    // H 300, S 100, V 100: V' 70; h2 = 320, S2 = 60.
    EXPECT_EQ(c[0], RGB(255, 0, 255));
    EXPECT_EQ(c[1], HsvToColor({300, 100, 70}));
    EXPECT_EQ(c[2], HsvToColor({320, 60, 100}));
    EXPECT_EQ(c[3], HsvToColor({320, 60, 70}));
    EXPECT_EQ(c[4], RGB(0, 0, 0));
    EXPECT_EQ(c[5], RGB(255, 255, 255));
}

TEST(GetContrastColor, CompanionRowsNeverExceedOneHundred) {
    // Hue 45, S 100, V 95 (a yellow-orange): the 30-to-60 row gives X value c(95 + 20) = 100.
    const int32_t color = HsvToColor({45, 100, 95});
    const THsvColor hsv = RgbToHsv(color);
    // Eight-bit channels can shift a value on the way through RGB, so the test first makes sure
    // that the intended hue and value arrive.
    ASSERT_EQ(hsv.Hue, 45);
    ASSERT_EQ(hsv.Value, 95);
    const TContrastColors c = GetContrastColor(color);
    // The hue moves by 150, 45 to 195, and the value drops by 20, 95 to 75. In the next row 95 +
    // 20 = 115 is cut to 100.
    EXPECT_EQ(c[2], HsvToColor({195, 70, 75}));
    EXPECT_EQ(c[3], HsvToColor({195, 30, 100}));
    EXPECT_EQ(c[1], HsvToColor({45, 100, 65}));
}

TEST(GetContrastColor, EveryHueRowGivesItsCompanions) {
    struct Case {
        double H, S, V;
        THsvColor W, X;
    };
    // The second companion's value moves by 30 towards the side with room: 50 gives 80, 100 gives
    // 70. In the last row the hue wraps, 340 + 20 = 360 to 0.
    const Case cases[] = {
        {10, 100, 50, {30, 100, 50}, {30, 100, 80}},
        {120, 100, 100, {80, 100, 100}, {80, 100, 70}},
        {200, 100, 100, {40, 100, 100}, {30, 100, 70}},
        {240, 100, 100, {240, 40, 100}, {240, 40, 70}},
        {340, 40, 60, {0, 80, 60}, {0, 80, 90}},
    };
    for (const auto& k : cases) {
        const int32_t color = HsvToColor({k.H, k.S, k.V});
        const THsvColor hsv = RgbToHsv(color);
        ASSERT_EQ(hsv.Hue, k.H);
        const TContrastColors c = GetContrastColor(color);
        EXPECT_EQ(c[2], HsvToColor(k.W)) << k.H;
        EXPECT_EQ(c[3], HsvToColor(k.X)) << k.H;
    }
}

TEST(Colors, InvertAddAndSystemColours) {
    EXPECT_EQ(InvertColor(RGB(10, 20, 30)), RGB(245, 235, 225));
    // Each channel stops at 255 by itself: 200 + 100 must not carry into green.
    EXPECT_EQ(AddColors(RGB(200, 10, 0), RGB(100, 10, 5)), RGB(255, 20, 5));
    EXPECT_EQ(SystemColorToRgb(RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(SystemColorToRgb(int32_t(0x80000005)), RGB(255, 255, 255));  // window background
    EXPECT_EQ(InvertColor(int32_t(0x80000008)), RGB(255, 255, 255));        // window text is black
    EXPECT_EQ(ClampToRange(-3, 100), 0);
    EXPECT_EQ(ClampToRange(130, 100), 100);
    EXPECT_EQ(ClampToRange(42, 100), 42);
}

}  // namespace
}  // namespace vx
