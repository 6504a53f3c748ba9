#pragma once
// The process's number and date format: separators, date and time patterns, month and day names.
// Text shown to the user follows FormatSettings(); text written to files uses InvariantFormatSettings(),
// so no locale of the machine ever leaks into a stored number.
#include <array>
#include <string>

class QLocale;

namespace vx {

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    // Patterns in FormatDateTime's notation ("m" after "h" means minutes).
    std::string ShortDateFormat = "m/d/yyyy";
    std::string LongDateFormat = "dddd, mmmm d, yyyy";
    std::string ShortTimeFormat = "h:nn AMPM";
    std::string LongTimeFormat = "h:nn:ss AMPM";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    // Sunday first, as DayOfWeek counts.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // Two-digit years read by StrToDate fall within 50 years of the current year.
    int TwoDigitYearCenturyWindow = 50;
};

// The process-wide settings (English defaults until start-up replaces them). Change them only during
// start-up, before other threads run.
TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);

// "C" numbers ('.' decimal, no thousands grouping in plain conversions) and ISO-like dates; for files.
const TFormatSettings& InvariantFormatSettings();

// Separators, patterns and names of the desktop's locale (for start-up to install when it wants them).
// Separators that are not single ASCII characters fall back to the defaults above.
TFormatSettings FormatSettingsFromSystemLocale();
TFormatSettings FormatSettingsFromLocale(const QLocale& locale);

}  // namespace vx
