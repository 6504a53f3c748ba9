#pragma once
// TDateTime: days since 1899-12-30 in a double; the fraction is the time of day. For negative values the
// whole part counts the days back and the fraction still runs forward from midnight (-1.25 is
// 1899-12-29 06:00), as the stored files expect.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/exception.h"
#include "platform/rtl/format_settings.h"

namespace vx {

using TDateTime = double;

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24.0 * 60 * 60 * 1000;
constexpr int64_t MSecsPerDayInt = 24LL * 60 * 60 * 1000;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);  // 28 to 31

bool TryEncodeDate(int year, int month, int day, TDateTime& out);  // year 1..9999
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
// EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
// A date plus a time of day, keeping the rule above for dates before 1899-12-30.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Decoding rounds to the nearest millisecond first, so 23:59:59.9996 is the next day's midnight.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);
int DayOfWeek(TDateTime value);     // 1 Sunday .. 7 Saturday
TDateTime DateOf(TDateTime value);  // midnight of the day
TDateTime TimeOf(TDateTime value);  // the time of day, 0 <= t < 1

TDateTime Now();   // local time, millisecond resolution
TDateTime Date();  // today at midnight
TDateTime Time();

// Patterns (letters in any case): d dd ddd dddd ddddd (short date) dddddd (long date), m mm mmm mmmm
// (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t (short time) tt (long time),
// c (short date, then the long time unless it is midnight), am/pm a/p ampm (12-hour clock), "/" and ":"
// the separators, '...' and "..." literal text. An empty pattern means "c".
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs = FormatSettings());
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());  // "c"
std::string DateToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());      // short date
std::string TimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());      // long time

// Reading dates: the order of day, month and year follows the short date pattern; fields are split at the
// date separator; a missing year is this year; two-digit years use the century window. Times are
// h[:n[:s[.z]]] with an optional AM/PM text.
bool TryStrToDate(std::string_view text, TDateTime& out, const TFormatSettings& fs = FormatSettings());
bool TryStrToTime(std::string_view text, TDateTime& out, const TFormatSettings& fs = FormatSettings());
bool TryStrToDateTime(std::string_view text, TDateTime& out, const TFormatSettings& fs = FormatSettings());
// EConvertError "'text' is not a valid date" (time, date and time).
TDateTime StrToDate(std::string_view text, const TFormatSettings& fs = FormatSettings());
TDateTime StrToTime(std::string_view text, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs = FormatSettings());

}  // namespace vx
