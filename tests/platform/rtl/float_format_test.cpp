/*
 * Pins down how doubles, floats and Currency values become text. FloatToStr picks the shortest
 * general form, FloatToStrF takes a kind with precision and digits, and FormatFloat follows a
 * pattern with up to three sections for positive, negative and zero. Text output rounds decimal
 * halves away from zero, whereas Currency::FromDouble rounds them to even.
 */
#include "platform/rtl/float_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx {
namespace {

TEST(FloatFormat, FloatToStrGeneral) {
    struct Case {
        double v;
        const char* out;
    };
    // Fifteen significant digits are kept. 123456789012345 has just 15 integer digits and stays
    // plain; 1e15 has 16 and needs an exponent. On the small side the switch comes between 0.0001
    // and 0.00001.
    const Case cases[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {0.1, "0.1"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-1.5e-7, "-1.5E-7"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.v), c.out) << c.out;
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    EXPECT_EQ(FloatToStr(1.5, comma), "1,5");
    EXPECT_EQ(SingleToStr(0.1f), "0.1");
    // A float gets 7 digits; more would expose binary noise, such as 0.100000001490116 for 0.1f.
    EXPECT_EQ(SingleToStr(1.0f / 3), "0.3333333");
}

TEST(FloatFormat, FloatToStrFKinds) {
    struct Case {
        double v;
        TFloatFormat f;
        // For ffExponent, digits is the least number of exponent digits; for ffFixed and ffNumber
        // it counts decimals.
        int precision, digits;
        const char* out;
    };
    const Case cases[] = {
        {1234.5, ffExponent, 4, 2, "1.235E+03"},
        {-0.000125, ffExponent, 3, 1, "-1.25E-4"},
        {0, ffExponent, 3, 2, "0.00E+00"},
        {3.14159, ffFixed, 15, 2, "3.14"},
        {2.5, ffFixed, 15, 0, "3"},        // decimal rounding halves away from zero
        {-0.001, ffFixed, 15, 2, "0.00"},  // no "-0.00"
        {1.005, ffFixed, 15, 2, "1.01"},   // at 15 digits 1.005 is 1.005
        {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
        {-999.999, ffNumber, 15, 2, "-1,000.00"},
        {1e20, ffFixed, 15, 2, "1E20"},  // more integer digits than the precision
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStrF(c.v, c.f, c.precision, c.digits), c.out) << c.out;
}

TEST(FloatFormat, FormatFloatPatterns) {
    struct Case {
        const char* format;
        double v;
        const char* out;
    };
    // A negative value in its own section is printed without a sign, so the section supplies it:
    // -3.14159 gives "(3.14)". Without a zero section, zero uses the first one.
    const Case cases[] = {
        {"#,##0.#", 1024, "1,024"},
        {"#,##0.#", 1.5, "1.5"},
        {"#,##0.#", 1234567.25, "1,234,567.3"},
        {"+#0.##;-#0.##", 2.5, "+2.5"},
        {"+#0.##;-#0.##", -1.239, "-1.24"},
        {"+#0.##;-#0.##", 0, "+0"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"000", 7, "007"},
        {"0.00", 1.005, "1.01"},
        {"0.00", -0.001, "0.00"},
        {"#", 0, ""},
        {"#.##", 0.5, ".5"},
        {"0.00;(0.00)", -3.14159, "(3.14)"},
        {"0.0;-0.0;'zero'", 0, "zero"},
        {"0.0;-0.0;zero", 0.01, "zero"},  // rounds to zero: the zero section
        {"#,##0", -1234567, "-1,234,567"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.###E-0", 0.000125, "1.25E-4"},
        {"0.0E+00", 0, "0.0E+00"},
        {"'#'0", 5, "#5"},
        {"0 \"px\"", 12, "12 px"},
        {"", 1.5, "1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.format, c.v), c.out) << c.format << " " << c.v;
    TFormatSettings german;
    german.DecimalSeparator = ',';
    german.ThousandSeparator = '.';
    // Comma and point in a pattern mark roles; the characters printed come from the settings.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, german), "1.234,50");
    EXPECT_EQ(FormatFloat("0.00", std::nan(""), german), "NAN");
}

TEST(FloatFormat, Currency) {
    // Value counts ten-thousandths: 1.23456 is 12345.6 units, rounded to 12346.
    EXPECT_EQ(Currency::FromDouble(1.23456).Value, 12346);
    EXPECT_EQ(Currency::FromDouble(0.00005).Value, 0);  // halves to even
    EXPECT_EQ(Currency::FromDouble(-2.5).Value, -25000);
    EXPECT_THROW(Currency::FromDouble(1e300), EConvertError);
    EXPECT_THROW(Currency::FromDouble(std::nan("")), EConvertError);
    EXPECT_EQ(CurrToStr(Currency{15000}), "1.5");
    EXPECT_EQ(CurrToStr(Currency{-1}), "-0.0001");
    EXPECT_EQ(CurrToStr(Currency{20000}), "2");
    // The lowest int64_t has no positive counterpart, so negating it to print the digits would
    // overflow.
    EXPECT_EQ(CurrToStr(Currency{std::numeric_limits<int64_t>::min()}), "-922337203685477.5808");
}

}  // namespace
}  // namespace vx
