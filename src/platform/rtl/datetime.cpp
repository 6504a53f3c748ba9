/*
 * Converts between calendar fields and day counts held in a double. Encoding checks the fields,
 * turns the date into whole days and the time into a fraction, and joins them in ComposeDateTime.
 * Decoding goes through Split, so the date, time and weekday of one value agree on the same
 * rounded millisecond. Bad input gives false from the Try functions, EConvertError from the plain
 * encoders and zeros from the decoders.
 */
#include "platform/rtl/datetime.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/rtl/numeric.h"

namespace vx {

namespace {

// Days between 1970-01-01 and 1899-12-30.
constexpr int64_t UnixDateDelta = 25569;
// Decoding covers 0001-01-01 .. 9999-12-31.
constexpr double MinDateTime = -693593.0;
constexpr double MaxDateTime = 2958466.0;

// Proleptic Gregorian calendar, days relative to 1970-01-01 (H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before a month: 0, 31, 61, 92 and so
    // on.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // 2000-03-01 gives 5 * 146097 + 0 - 719468 = 11017.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil; the last line gives January and February their calendar year back.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// The value as whole days and milliseconds of the day, after rounding to the millisecond.
bool Split(TDateTime value, int64_t& days, int64_t& msOfDay) {
    // Must come before Round, so that the product stays well inside 64 bits.
    if (!(value >= MinDateTime - 1 && value <= MaxDateTime + 1)) return false;  // also NaN
    const int64_t ms = Round(value * MSecsPerDay);
    days = ms / MSecsPerDayInt;
    // The sign is dropped because the fraction runs forward even below zero: -1.25 is -108000000
    // ms, which splits into day -1 and 21600000 ms, 06:00.
    msOfDay = (ms < 0 ? -ms : ms) % MSecsPerDayInt;
    return true;
}

}  // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    // The month is tested before DaysInAMonth is asked; out stays untouched on failure.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
    out = static_cast<double>(DaysFromCivil(year, month, day) + UnixDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
    out = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
    return d;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime t;
    if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
    return t;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    // Below zero the time must move the value away from zero: day -1 at 06:00 is -1 - 0.25 =
    // -1.25, where adding would give -0.75, a time on day 0.
    return date < 0 ? date - time : date + time;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    int64_t days, ms;
    // Split allows a day of slack at either end for rounding, so the whole day is checked again
    // here.
    if (!Split(value, days, ms) || days < MinDateTime || days > MaxDateTime) {
        year = month = day = 0;
        return;
    }
    CivilFromDays(days - UnixDateDelta, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    int64_t days, ms;
    if (!Split(value, days, ms)) ms = 0;
    hour = static_cast<int>(ms / 3600000);
    min = static_cast<int>(ms / 60000 % 60);
    sec = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value) {
    int64_t days, ms;
    if (!Split(value, days, ms)) return 0;
    // 0001-01-01 (day 1 of the count below) was a Monday.
    const int64_t count = days + 693594;
    // Day 0, 1899-12-30, gives 693594 % 7 = 6, so 7, a Saturday.
    return static_cast<int>(((count % 7) + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value) {
    int64_t days, ms;
    if (!Split(value, days, ms)) return 0;
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value) {
    int64_t days, ms;
    if (!Split(value, days, ms)) return 0;
    return static_cast<double>(ms) / MSecsPerDay;
}

TDateTime Now() {
    const auto now = std::chrono::system_clock::now();
    // The milliseconds are taken from the same clock reading as the seconds, since std::tm has no
    // field for them.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, static_cast<int>(ms % 1000));
}

// Takes its own clock reading; calling Date and Time one after the other can straddle midnight,
// while Now gives both from one reading.
TDateTime Date() {
    return DateOf(Now());
}
TDateTime Time() {
    return TimeOf(Now());
}

}  // namespace vx
