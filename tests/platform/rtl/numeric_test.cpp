/*
 * Fixes the rounding rules of the numeric helpers, which differ between functions: Round and
 * RoundToByte send halves to even, MulDiv sends them away from zero.
 */
#include "platform/rtl/numeric.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Numeric, RoundHalvesToEven) {
    struct Case { double in; int64_t out; };
    for (const Case& c : {Case{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {-0.6, -1}}) {
        EXPECT_EQ(Round(c.in), c.out) << c.in;
    }
}

TEST(Numeric, TruncGoesTowardZero) {
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(-7 / 2, -3);  // the integer rule the code relies on
    EXPECT_EQ(-7 % 2, -1);
}

TEST(Numeric, MulDivFollowsWin32) {
    struct Case { int32_t a, b, c, out; };
    // 256 * 80 / 100 is 204.8, giving 205, and -3 / 2 gives -2. A zero divisor or a result beyond
    // 32 bits returns -1. The product itself may exceed 32 bits, as in the 0x7fffffff case.
    for (const Case& c : {Case{256, 80, 100, 205}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {3, -1, 2, -2}, {2, 1, 3, 1},
                          {1, 1, 3, 0}, {5, 5, 0, -1}, {0x7fffffff, 2, 1, -1}, {-2147483647 - 1, 1, 1, -2147483647 - 1},
                          {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff}, {-5, -5, 10, 3}}) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
    }
}

TEST(Numeric, RoundToByteClampsAndRoundsHalvesToEven) {
    EXPECT_EQ(RoundToByte(-3.0), 0);
    EXPECT_EQ(RoundToByte(300.0), 255);
    // 254.5 goes down and 253.5 goes up, both to the even 254.
    EXPECT_EQ(RoundToByte(254.5), 254);
    EXPECT_EQ(RoundToByte(253.5f), 254);
}

}  // namespace
}  // namespace vx
