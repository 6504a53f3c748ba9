/*
 * Checks a value type that carries its kind with it: how a kind is chosen on construction, how
 * values convert, compare and print. Two errors are kept apart throughout: EVariantTypeCast when a
 * value has no meaning in the wanted kind, and EVariantOverflow when the number is understood but
 * does not fit. Comparison of mixed kinds rests on the same conversions, so a change to those
 * rules shows up in the comparison table too. Expected texts for numbers and dates assume the
 * default format settings unless a case passes its own.
 */
#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

#include <limits>

namespace vx {
namespace {

TEST(Variant, ConstructorsPickThePlatformKind) {
    struct Case {
        Variant v;
        VarType type;
    };
    // The argument's C++ type decides the kind, with width and sign kept. The literal row matters
    // because a char pointer converts to bool more readily than to std::string, so text could
    // otherwise end up as a Boolean. Dates come from a named factory, as a day count is a plain
    // number.
    const Case cases[] = {
        {Variant(), varEmpty},
        {Variant::Null(), varNull},
        {Variant(true), varBoolean},
        {Variant(int8_t{-5}), varShortInt},
        {Variant(int16_t{-5}), varSmallint},
        {Variant(42), varInteger},
        {Variant(int64_t{42}), varInt64},
        {Variant(uint8_t{5}), varByte},
        {Variant(uint16_t{5}), varWord},
        {Variant(uint32_t{5}), varLongWord},
        {Variant(uint64_t{5}), varUInt64},
        {Variant(1.5f), varSingle},
        {Variant(1.5), varDouble},
        {Variant(Currency::FromDouble(1.5)), varCurrency},
        {Variant::FromDateTime(38418.0), varDate},
        {Variant("text"), varString},
        {Variant(std::string("text")), varString},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.Type(), c.type) << VarTypeName(c.type);
}

TEST(Variant, ToStringFollowsThePlatform) {
    const TDateTime day = EncodeDate(2005, 3, 7);
    struct Case {
        Variant v;
        const char* text;
    };
    // Doubles print up to 15 significant digits. The 0.1f row needs shorter handling for singles:
    // widened to double it would print as 0.100000001490116. A date at midnight prints without a
    // time.
    const Case cases[] = {
        {Variant(), ""},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(-42), "-42"},
        {Variant(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {Variant(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Variant(2.5), "2.5"},
        {Variant(0.1f), "0.1"},
        {Variant(1.0 / 3), "0.333333333333333"},
        {Variant(1e20), "1E20"},
        {Variant(Currency::FromDouble(1.5)), "1.5"},
        {Variant::FromDateTime(day), "3/7/2005"},
        {Variant::FromDateTime(day + EncodeTime(14, 5, 9, 0)), "3/7/2005 2:05:09 PM"},
        {Variant("as is"), "as is"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.AsString(), c.text) << c.text;
}

// Null refuses direct conversion, whereas VarToStr maps it to empty text. VarToStrDef uses the
// default for both Null and Empty, but an empty string is a value and stays empty.
TEST(Variant, NullHasNoValueButVarToStrGivesEmptyText) {
    const Variant n = Variant::Null();
    EXPECT_THROW(n.AsString(), EVariantTypeCast);
    EXPECT_THROW(n.AsInteger(), EVariantTypeCast);
    EXPECT_THROW(n.AsBoolean(), EVariantTypeCast);
    EXPECT_THROW(n.AsDouble(), EVariantTypeCast);
    EXPECT_THROW(n.AsDateTime(), EVariantTypeCast);
    EXPECT_EQ(VarToStr(n), "");
    EXPECT_EQ(VarToStrDef(n, "-"), "-");
    EXPECT_EQ(VarToStrDef(Variant(), "-"), "-");
    EXPECT_EQ(VarToStrDef(Variant(""), "-"), "");
}

TEST(Variant, IntegerConversions) {
    struct Case {
        Variant v;
        int64_t out;
    };
    // Halves round to the even neighbour, for numbers and numeric text alike: 2.5 gives 2 and 3.5
    // gives 4. True converts to -1, and a date rounds its day count, so 1.75 gives 2.
    const Case cases[] = {
        {Variant("42"), 42},
        {Variant(" -7"), -7},
        {Variant("$1F"), 31},
        {Variant("2.5"), 2},
        {Variant("3.5"), 4},
        {Variant(2.5), 2},
        {Variant(-2.5), -2},
        {Variant(3.5f), 4},
        {Variant(true), -1},
        {Variant(false), 0},
        {Variant(), 0},
        {Variant(Currency::FromDouble(2.5)), 2},
        {Variant::FromDateTime(1.75), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.AsInt64(), c.out) << VarToStr(c.v);
    EXPECT_THROW(Variant("abc").AsInteger(), EVariantTypeCast);
    EXPECT_THROW(Variant("").AsInteger(), EVariantTypeCast);
    // The value is a valid integer that needs more than 32 bits, so this is an overflow and not a
    // failed cast.
    EXPECT_THROW(Variant(int64_t{1} << 40).AsInteger(), EVariantOverflow);
    EXPECT_THROW(Variant(1e30).AsInt64(), EVariantOverflow);
    EXPECT_THROW(Variant(std::numeric_limits<uint64_t>::max()).AsInt64(), EVariantOverflow);
    // The digits have to be read as an integer; a double cannot hold this number and would round
    // it up to 2 to the power of 64.
    EXPECT_EQ(Variant("18446744073709551615").AsUInt64(), std::numeric_limits<uint64_t>::max());
    EXPECT_THROW(Variant(-1).AsUInt64(), EVariantOverflow);
}

TEST(Variant, BooleanConversions) {
    struct Case {
        Variant v;
        bool out;
    };
    // Text may be a word in any case, with blanks around it, or a number; a number is true when it
    // is not zero. Empty counts as false, but the empty string below throws.
    const Case cases[] = {
        {Variant("True"), true}, {Variant("false"), false}, {Variant("TRUE"), true}, {Variant(" False "), false},
        {Variant("1"), true},    {Variant("0"), false},     {Variant("-1"), true},   {Variant(0), false},
        {Variant(2), true},      {Variant(0.0), false},     {Variant(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.AsBoolean(), c.out) << VarToStr(c.v);
    EXPECT_THROW(Variant("yes").AsBoolean(), EVariantTypeCast);
    EXPECT_THROW(Variant("").AsBoolean(), EVariantTypeCast);
}

TEST(Variant, FloatConversionsUseTheGivenNumberFormat) {
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(Variant("1.5").AsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Variant(" -2.5E3 ").AsDouble(), -2500);
    EXPECT_THROW(Variant("1,5").AsDouble(), EVariantTypeCast);
    // The format passed in replaces the process format for this call, so the text refused above is
    // accepted here.
    EXPECT_DOUBLE_EQ(Variant("1,5").AsDouble(comma), 1.5);
    EXPECT_EQ(Variant(1.5).AsString(comma), "1,5");
    EXPECT_EQ(Variant(1.5).AsString(InvariantFormatSettings()), "1.5");
    EXPECT_DOUBLE_EQ(Variant(true).AsDouble(), -1);
    EXPECT_THROW(Variant("1.5x").AsDouble(), EVariantTypeCast);
    // Value counts ten-thousandths: 1.23456 becomes 12345.6 and rounds to 12346, while 7 becomes
    // 70000.
    EXPECT_EQ(Variant("1.23456").AsCurrency().Value, 12346);
    EXPECT_EQ(Variant(7).AsCurrency().Value, 70000);
}

TEST(Variant, ADateStaysADate) {
    const TDateTime d = EncodeDateTime(2005, 3, 7, 14, 5, 9, 0);
    const Variant v = Variant::FromDateTime(d);
    // Copying must carry the kind along with the number; a copy that kept the number alone would
    // turn the date into a double.
    const Variant copy = v;
    EXPECT_EQ(copy.Type(), varDate);
    EXPECT_DOUBLE_EQ(copy.AsDateTime(), d);
    EXPECT_DOUBLE_EQ(copy.AsDouble(), d);
    // ChangeType returns a new value and leaves v a date, so the next line can still convert it to
    // date text.
    EXPECT_EQ(v.ChangeType(varDouble).Type(), varDouble);
    EXPECT_EQ(v.ChangeType(varString).AsString(), "3/7/2005 2:05:09 PM");
    EXPECT_EQ(Variant(d).Type(), varDouble);  // a plain double is no date
    // Text to date by the date format, or as a day count.
    EXPECT_DOUBLE_EQ(Variant("3/7/2005").AsDateTime(), EncodeDate(2005, 3, 7));
    EXPECT_DOUBLE_EQ(Variant("3/7/2005 2:05:09 PM").AsDateTime(), d);
    EXPECT_DOUBLE_EQ(Variant("38418").AsDateTime(), 38418);
    EXPECT_THROW(Variant("not a date").AsDateTime(), EVariantTypeCast);
    EXPECT_EQ(Variant("3/7/2005").ChangeType(varDate).Type(), varDate);
}

// The target kind sets the range: 300 is above 255 for a byte, -1 is below zero for an unsigned
// word, and 40000 is above 32767 for a small integer. Changing to varNull drops the value instead
// of failing.
TEST(Variant, ChangeTypeChecksTheRange) {
    EXPECT_EQ(Variant("12").ChangeType(varInteger).Type(), varInteger);
    EXPECT_EQ(Variant("12").ChangeType(varInteger).AsInteger(), 12);
    EXPECT_EQ(Variant(255).ChangeType(varByte).Type(), varByte);
    EXPECT_THROW(Variant(300).ChangeType(varByte), EVariantOverflow);
    EXPECT_THROW(Variant(-1).ChangeType(varWord), EVariantOverflow);
    EXPECT_THROW(Variant(40000).ChangeType(varSmallint), EVariantOverflow);
    EXPECT_EQ(Variant(1).ChangeType(varBoolean).AsString(), "True");
    EXPECT_EQ(Variant(2.5).ChangeType(varCurrency).Type(), varCurrency);
    EXPECT_TRUE(Variant(5).ChangeType(varNull).IsNull());
    EXPECT_THROW(Variant("x").ChangeType(varDouble), EVariantTypeCast);
}

TEST(Variant, ComparisonRules) {
    const TDateTime d = EncodeDate(2005, 3, 7);
    const uint64_t umax = std::numeric_limits<uint64_t>::max();
    struct Case {
        Variant a, b;
        TVariantRelationship rel;
        const char* what;
    };
    // Two strings compare as text, so "10" comes before "9"; once one side is a number the text is
    // converted and 10 is greater. Null equals itself and sorts before other values, while Empty
    // acts as the zero, false or empty text of the other side. The last rows rule out shortcuts:
    // as signed numbers umax and -1 would be equal, and as doubles 9007199254740993 would round to
    // its neighbour.
    const Case cases[] = {
        {Variant("2"), Variant(2), vrEqual, "string against integer converts"},
        {Variant(2), Variant("2"), vrEqual, "either side"},
        {Variant("2.0"), Variant(2), vrEqual, "float text against integer"},
        {Variant("10"), Variant(9), vrGreaterThan, "numerically, not as text"},
        {Variant("10"), Variant("9"), vrLessThan, "two strings as text"},
        {Variant("a"), Variant("A"), vrGreaterThan, "strings are case-sensitive"},
        {Variant("abc"), Variant("abd"), vrLessThan, "text order"},
        {Variant::Null(), Variant::Null(), vrEqual, "null equals null"},
        {Variant::Null(), Variant(0), vrLessThan, "null sorts first"},
        {Variant(""), Variant::Null(), vrGreaterThan, "null sorts before the empty text"},
        {Variant(), Variant(0), vrEqual, "empty is zero"},
        {Variant(), Variant(""), vrEqual, "empty is the empty text"},
        {Variant(), Variant(false), vrEqual, "empty is false"},
        {Variant(5), Variant(), vrGreaterThan, "empty on the right"},
        {Variant(true), Variant("True"), vrEqual, "Boolean against its text"},
        {Variant("false"), Variant(false), vrEqual, "text against Boolean, any case"},
        {Variant(true), Variant(-1), vrEqual, "True is -1"},
        {Variant(false), Variant(true), vrLessThan, "False before True"},
        {Variant(2.5), Variant(2), vrGreaterThan, "float against integer"},
        {Variant(Currency::FromDouble(1.5)), Variant(1.5), vrEqual, "currency against double"},
        {Variant::FromDateTime(d), Variant(d), vrEqual, "date against its day count"},
        {Variant::FromDateTime(d), Variant("3/7/2005"), vrEqual, "date against its text"},
        {Variant::FromDateTime(d), Variant("3/8/2005"), vrLessThan, "dates in order"},
        {Variant(umax), Variant(int64_t{-1}), vrGreaterThan, "unsigned beyond the signed range"},
        {Variant(int64_t{9007199254740993}), Variant(int64_t{9007199254740992}), vrGreaterThan, "64-bit exact"},
    };
    // The label is printed because the values alone can look alike, such as "2" and 2.
    for (const Case& c : cases) EXPECT_EQ(VarCompareValue(c.a, c.b), c.rel) << c.what;
}

TEST(Variant, EqualityNeverRaisesButOrderDoes) {
    EXPECT_TRUE(Variant("2") == Variant(2));
    // Text that is no number simply makes the two sides unequal. An order has no such answer to
    // give, so the comparisons below let the conversion error through.
    EXPECT_FALSE(Variant("abc") == Variant(2));
    EXPECT_TRUE(Variant("abc") != Variant(2));
    EXPECT_THROW(VarCompareValue(Variant("abc"), Variant(2)), EVariantTypeCast);
    EXPECT_THROW((void)(Variant("abc") < Variant(2)), EVariantTypeCast);
    EXPECT_TRUE(Variant(1) < Variant("2"));
    EXPECT_TRUE(Variant(3) >= Variant(3.0));
    // NaN equals itself and sorts below other numbers here, unlike a plain double, where both
    // comparisons are false. That gives sorting a consistent order.
    const Variant nan(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(nan == Variant(5));
    EXPECT_TRUE(nan < Variant(-1e300));
    EXPECT_TRUE(nan == nan);
    // Identical asks for the same kind as well as the same value, so no conversion takes place and
    // an Integer 2 differs from an Int64 2.
    EXPECT_FALSE(Variant(2).Identical(Variant("2")));
    EXPECT_TRUE(Variant("x").Identical(Variant(std::string("x"))));
    EXPECT_FALSE(Variant(2).Identical(Variant(int64_t{2})));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Failed checks show values through this printer. Kind and quotes are part of the text, so a
// mismatch between the number 2 and the string "2" can be read from the output.
TEST(Variant, PrintsKindAndValueInTestOutput) {
    EXPECT_EQ(::testing::PrintToString(Variant(2)), "Integer(2)");
    EXPECT_EQ(::testing::PrintToString(Variant("2")), "String(\"2\")");
    EXPECT_EQ(::testing::PrintToString(Variant::Null()), "Null");
    EXPECT_EQ(::testing::PrintToString(Variant(2.5)), "Double(2.5)");
}

}  // namespace
}  // namespace vx
