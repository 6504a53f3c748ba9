/*
 * Checks dates kept as a double: whole days counted from 30 December 1899, with the time of day as
 * the fraction. The tests go from encoding and decoding through formatting with patterns to
 * reading text back, and the later ones lean on EncodeDate and EncodeDateTime for their expected
 * values. Separators, names and default patterns come from a TFormatSettings, either the default,
 * the invariant one, a hand-made one or one taken from a QLocale. Invalid input gives false from
 * the Try functions and EConvertError from the others.
 */
#include "platform/rtl/datetime.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace vx {
namespace {

TEST(DateTime, EncodeAndDecodeDays) {
    // The weekday runs from 1 for Sunday to 7 for Saturday.
    struct Case {
        int y, m, d;
        double serial;
        int dow;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 7},                                                     // the zero date, a Saturday
        {1899, 12, 31, 1, 1},    {1900, 1, 1, 2, 2},       {1900, 2, 28, 60, 4},  // 1900 is no leap year: no February
                                                                                  // 29
        {1900, 3, 1, 61, 5},     {1899, 12, 29, -1, 6},                           // negative dates count back
        {1800, 1, 1, -36522, 4}, {2000, 1, 1, 36526, 7},   {2000, 2, 29, 36585, 3},  // 2000 is a leap year
        {2005, 3, 7, 38418, 2},  {2026, 12, 21, 46377, 2}, {1, 1, 1, -693593, 2},   {9999, 12, 31, 2958465, 6},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        // Packs the date into one number, such as 20050307, so that a failure prints a readable
        // date.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.serial;
        // Days before zero need a remainder that never goes negative: for serial -1, (-1 - 1) mod
        // 7 is 5, plus 1 gives 6, a Friday. The plain % operator would give -2 and a weekday of
        // -1.
        EXPECT_EQ(DayOfWeek(c.serial), c.dow) << c.serial;
    }
}

TEST(DateTime, InvalidDatesAndTimesAreRefused) {
    struct Case {
        int y, m, d;
    };
    // Covers century years not divisible by 400, a common year, months 0 and 13, a 31st in a
    // 30-day month, day 0, and the years just outside 1 to 9999.
    for (const Case& c : {Case{1900, 2, 29},
                          {2001, 2, 29},
                          {2100, 2, 29},
                          {2000, 13, 1},
                          {2000, 0, 1},
                          {2000, 4, 31},
                          {0, 1, 1},
                          {10000, 1, 1},
                          {2000, 1, 0}}) {
        TDateTime out;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, out)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_THROW(EncodeDate(c.y, c.m, c.d), EConvertError);
    }
    // Upper limits are exclusive: 24:00 is not accepted as the end of a day.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_EQ(DaysInAMonth(2000, 2), 29);
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
}

TEST(DateTime, TimeOfDayAndNegativeValues) {
    struct Case {
        double value;
        int y, m, d, h, n, s, ms;
    };
    // Below zero the number line and the clock disagree: -1.75 is less than -1.25 but lies later
    // on the same day, 18:00 against 6:00. The near-one value is 86399999.99 milliseconds, which
    // rounds to a full day of 86400000.
    const Case cases[] = {
        {0.25, 1899, 12, 30, 6, 0, 0, 0},
        {-0.25, 1899, 12, 30, 6, 0, 0, 0},  // the fraction runs forward from midnight also below zero
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-1.75, 1899, 12, 29, 18, 0, 0, 0},
        {38418.5, 2005, 3, 7, 12, 0, 0, 0},
        {0.9999999999, 1899, 12, 31, 0, 0, 0, 0},  // rounds to the millisecond, carries into the next day
        {1.0 / 86400000 * 45, 1899, 12, 30, 0, 0, 0, 45},
    };
    for (const Case& c : cases) {
        int y, m, d, h, n, s, ms;
        DecodeDateTime(c.value, y, m, d, h, n, s, ms);
        // Comparing all seven fields as one vector shows the whole decoded value when a single
        // field is off.
        EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({c.y, c.m, c.d, c.h, c.n, c.s, c.ms}))
            << c.value;
    }
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    // With a negative day the fraction is subtracted: -1 - 0.75 = -1.75. Adding it would give
    // -0.25, which is a time on the zero date.
    EXPECT_DOUBLE_EQ(ComposeDateTime(-1, 0.75), -1.75);
    EXPECT_DOUBLE_EQ(DateOf(-1.25), -1);
    EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
}

TEST(DateTime, FormatDateTimePatterns) {
    // Month, day, minute and second have one digit so padding shows, and the hour is past noon so
    // the 12-hour forms differ.
    const TDateTime v = EncodeDateTime(2005, 3, 7, 14, 5, 9, 45);
    struct Case {
        const char* format;
        const char* out;
    };
    // An am/pm marker switches the hour to the 12-hour clock even though it stands after the hour,
    // so the formatter must know of it before it writes the hour. The marker's own spelling sets
    // the case of the output. Quoted text is copied as it is, and an empty pattern acts like "c".
    const Case cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2005-03-07 14:05:09.045"},
        {"d/m/yy", "7/3/05"},
        {"dddd, mmmm d", "Monday, March 7"},
        {"ddd mmm", "Mon Mar"},
        {"h:mm am/pm", "2:05 pm"},
        {"hh:mm AM/PM", "02:05 PM"},
        {"h:n a/p", "2:5 p"},
        {"h:nn ampm", "2:05 PM"},
        {"mm/dd hh:mm", "03/07 14:05"},  // m after an hour is the minute
        {"HH:NN:SS z", "14:05:09 45"},   // letters in any case
        {"c", "3/7/2005 2:05:09 PM"},
        {"", "3/7/2005 2:05:09 PM"},
        {"ddddd", "3/7/2005"},
        {"dddddd", "Monday, March 7, 2005"},
        {"t", "2:05 PM"},
        {"tt", "2:05:09 PM"},
        {"'yyyy' yyyy", "yyyy 2005"},
        {"\"at\" h", "at 14"},
        {"yyyymmdd hh:nn:ss:zzz", "20050307 14:05:09:045"},
        {"y", "05"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, v), c.out) << c.format;
}

TEST(DateTime, FormatDateTimeEdges) {
    EXPECT_EQ(DateTimeToStr(EncodeDate(2005, 3, 7)), "3/7/2005");  // midnight shows no time
    EXPECT_EQ(DateTimeToStr(0), "12/30/1899");
    // The 12-hour clock has no hour 0: both midnight and noon show as 12.
    EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeTime(0, 30, 0, 0)), "12:30 AM");
    EXPECT_EQ(FormatDateTime("h:nn ampm", EncodeTime(12, 30, 0, 0)), "12:30 PM");
    // The day is found by cutting toward zero, giving -1; rounding down would give -2 and print
    // the 28th.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", -1.25), "1899-12-29");
    EXPECT_EQ(TimeToStr(EncodeTime(23, 59, 59, 0)), "11:59:59 PM");
    TFormatSettings german;
    // A slash in a pattern stands for this separator, so "dd/mm/yyyy" prints dots.
    german.DateSeparator = '.';
    german.ShortDateFormat = "dd/mm/yyyy";
    german.LongTimeFormat = "hh:nn:ss";
    // Month names are indexed from 0, so March is at 2.
    german.ShortMonthNames[2] = "Mär";
    const TDateTime v = EncodeDateTime(2005, 3, 7, 14, 5, 9, 0);
    EXPECT_EQ(DateTimeToStr(v, german), "07.03.2005 14:05:09");
    EXPECT_EQ(FormatDateTime("d. mmm", v, german), "7. Mär");
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", v, InvariantFormatSettings()), "2005-03-07");
}

TEST(DateTime, ReadingDates) {
    TDateTime out = 0;
    EXPECT_TRUE(TryStrToDate("3/7/2005", out));
    EXPECT_DOUBLE_EQ(out, EncodeDate(2005, 3, 7));
    EXPECT_TRUE(TryStrToDate(" 12/31/1999 ", out));
    EXPECT_DOUBLE_EQ(out, EncodeDate(1999, 12, 31));
    // Month 13 is refused, not taken as a day with the order swapped, and text left over after a
    // full date is an error.
    for (const char* bad : {"2/30/2005", "abc", "1/2/3/4", "", "13/1/2005", "3/7/2005x"}) {
        EXPECT_FALSE(TryStrToDate(bad, out)) << bad;
        EXPECT_THROW(StrToDate(bad), EConvertError) << bad;
    }
    TFormatSettings german;
    german.DateSeparator = '.';
    german.ShortDateFormat = "dd/mm/yyyy";
    // ShortDateFormat also decides the order of the fields when reading, so 07 is the day here.
    EXPECT_DOUBLE_EQ(StrToDate("07.03.2005", german), EncodeDate(2005, 3, 7));
    EXPECT_DOUBLE_EQ(StrToDate("2005-03-07", InvariantFormatSettings()), EncodeDate(2005, 3, 7));
    // Two-digit years fall within 50 years of this year.
    int year, m, d;
    DecodeDate(Date(), year, m, d);
    // If this year were 2030, y2 would be 80 and read as 1980, while the two-digit year just
    // before it, 79, would read as 2079, the far end of the window.
    const int y2 = (year - 50) % 100;  // the earliest two-digit year still in the past century window
    int ry, rm, rd;
    DecodeDate(StrToDate("1/1/" + std::to_string(y2)), ry, rm, rd);
    EXPECT_EQ(ry, year - 50);
    DecodeDate(StrToDate("1/1/" + std::to_string((y2 + 99) % 100)), ry, rm, rd);
    EXPECT_EQ(ry, year - 50 + 99);
}

TEST(DateTime, ReadingTimesAndRoundTrip) {
    EXPECT_DOUBLE_EQ(StrToTime("14:05:09"), EncodeTime(14, 5, 9, 0));
    EXPECT_DOUBLE_EQ(StrToTime("2:05 PM"), EncodeTime(14, 5, 0, 0));
    EXPECT_DOUBLE_EQ(StrToTime("12:00 am"), 0);
    // The digits after the point are a fraction of a second, so .5 is 500 milliseconds, not 5.
    EXPECT_DOUBLE_EQ(StrToTime("1:02:03.5"), EncodeTime(1, 2, 3, 500));
    // With a marker the hour has to fit the 12-hour clock, though 13:00 alone would be fine.
    EXPECT_THROW(StrToTime("13:00 PM"), EConvertError);
    EXPECT_THROW(StrToTime("25:00"), EConvertError);
    EXPECT_THROW(StrToTime("7"), EConvertError);
    const TDateTime v = EncodeDateTime(2005, 3, 7, 14, 5, 9, 0);
    EXPECT_DOUBLE_EQ(StrToDateTime("3/7/2005 2:05:09 PM"), v);
    // The default format shows whole seconds, so the round trip is exact only because v has no
    // milliseconds.
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(v)), v);
    // A time without a date lands on day zero.
    EXPECT_DOUBLE_EQ(StrToDateTime("14:05"), EncodeTime(14, 5, 0, 0));
    EXPECT_THROW(StrToDateTime("3/7/2005 junk"), EConvertError);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(FormatSettings, TakenFromADesktopLocale) {
    struct Case {
        QLocale locale;
        char decimal, thousands, dateSep;
        const char* shortDate;
        const char* longTime;
    };
    // The separators are single chars, so French expects a plain blank where locale data commonly
    // has a no-break space of several bytes.
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), ',', '.', '.', "07.03.05", "14:05:09"},
        {QLocale(QLocale::English, QLocale::UnitedStates), '.', ',', '/', "3/7/05", "2:05:09 PM"},
        {QLocale(QLocale::French, QLocale::France), ',', ' ', '/', "07/03/2005", "14:05:09"},
    };
    const TDateTime v = EncodeDateTime(2005, 3, 7, 14, 5, 9, 0);
    for (const Case& c : cases) {
        const TFormatSettings fs = FormatSettingsFromLocale(c.locale);
        const std::string name = c.locale.name().toStdString();
        EXPECT_EQ(fs.DecimalSeparator, c.decimal) << name;
        EXPECT_EQ(fs.ThousandSeparator, c.thousands) << name;
        EXPECT_EQ(fs.DateSeparator, c.dateSep) << name;
        // Two of these formats write the year as 05, so reading it back also depends on the
        // century window.
        EXPECT_EQ(DateToStr(v, fs), c.shortDate) << name << " " << fs.ShortDateFormat;
        EXPECT_EQ(TimeToStr(v, fs), c.longTime) << name << " " << fs.LongTimeFormat;
        // What the locale writes, it reads back.
        EXPECT_DOUBLE_EQ(StrToDate(DateToStr(v, fs), fs), DateOf(v)) << name;
    }
    const TFormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatDateTime("dddd, d. mmmm", v, de), "Montag, 7. März");
}

}  // namespace
}  // namespace vx
