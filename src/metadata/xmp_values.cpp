// Number and date-time texts of XMP values. Offsets come from the C library for the date-time concerned,
// so summer time and half-hour zones are right for every date, not only for today.
#include <cmath>
#include <ctime>

#include "metadata/macro_params.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// Days between 1899-12-30, where TDateTime counts from, and the Unix epoch.
constexpr int64_t kUnixDateDelta = 25569;

// Minutes east of UTC in effect at a local date-time.
int LocalOffsetMinutes(TDateTime local) {
    // tm_isdst of -1 makes mktime decide for itself whether summer time holds at this date. mktime
    // also fills tm_gmtoff with seconds east of UTC, so 19800 becomes 330 minutes for +05:30.
    int y, mo, d, h, n, s, ms;
    DecodeDateTime(local, y, mo, d, h, n, s, ms);
    tzset();
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = n;
    t.tm_sec = s;
    t.tm_isdst = -1;
    // -1 is also the valid instant one second before the epoch, so the result alone does not prove
    // failure; the zero-initialised tm_gmtoff is looked at as well.
    if (std::mktime(&t) == static_cast<std::time_t>(-1) && t.tm_gmtoff == 0) return 0;
    return static_cast<int>(t.tm_gmtoff / 60);
}

// Empty text counts as not digits, so ReadInt refuses missing fields, and signs and blanks too.
bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ReadInt(std::string_view s, int& out) {
    // Nine digits stay below 1,000,000,000 and so fit an int without overflow. On refusal out
    // keeps its old value.
    if (!AllDigits(s) || s.size() > 9) return false;
    out = 0;
    for (char c : s) out = out * 10 + (c - '0');
    return true;
}

// A zone at the end of a time text: "Z", "+hh:mm", "+hhmm" or "+hh". The text loses it.
bool TakeZone(std::string& time, int& offsetMinutes) {
    if (!time.empty() && (time.back() == 'Z' || time.back() == 'z')) {
        time.pop_back();
        offsetMinutes = 0;
        return true;
    }
    // The caller has already cut the date off, so a '-' here can be taken for the sign of a zone
    // and not for a date separator.
    const size_t sign = time.find_last_of("+-");
    if (sign == std::string::npos) return false;
    std::string zone = time.substr(sign + 1);
    // "05:30" and "0530" become the same four digits, which then give 5 * 60 + 30 = 330 minutes.
    if (zone.size() == 5 && zone[2] == ':') zone.erase(2, 1);
    int hours = 0, minutes = 0;
    if (zone.size() == 4 && ReadInt(zone.substr(0, 2), hours) && ReadInt(zone.substr(2), minutes)) {
    } else if (zone.size() == 2 && ReadInt(zone, hours)) {
    } else {
        // The text keeps its unreadable zone, and ReadTime then refuses it because of the sign.
        return false;
    }
    if (hours > 23 || minutes > 59) return false;
    offsetMinutes = (hours * 60 + minutes) * (time[sign] == '-' ? -1 : 1);
    time.erase(sign);
    return true;
}

// h:n[:s[.fff]] or hhnnss; false for anything else, which is midnight.
bool ReadTime(std::string_view text, TDateTime& out, int& msOut) {
    // Midnight is set first, so every failing return leaves it in place. msOut is written only on
    // success, so the caller initialises it.
    out = 0;
    int h = 0, n = 0, s = 0, ms = 0;
    std::string_view secs;
    if (text.find(':') != std::string_view::npos) {
        const size_t c1 = text.find(':');
        const size_t c2 = text.find(':', c1 + 1);
        if (!ReadInt(text.substr(0, c1), h)) return false;
        if (!ReadInt(text.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1), n))
            return false;
        if (c2 != std::string_view::npos) secs = text.substr(c2 + 1);
    } else if (text.size() == 6 && AllDigits(text)) {
        ReadInt(text.substr(0, 2), h);
        ReadInt(text.substr(2, 2), n);
        secs = text.substr(4);
    } else {
        return false;
    }
    // Seconds may be missing, as in "12:30"; they are then zero.
    if (!secs.empty()) {
        const size_t dot = secs.find_first_of(".,");
        if (!ReadInt(secs.substr(0, dot), s)) return false;
        if (dot != std::string_view::npos) {
            // The fraction is cut to three digits, not rounded, and padded on the right: "5"
            // becomes "500", that is 500 ms, and "123456" becomes 123. The digits beyond the third
            // must still be digits.
            std::string frac(secs.substr(dot + 1, 3));
            if (!AllDigits(frac) || !AllDigits(secs.substr(dot + 1))) return false;
            frac.resize(3, '0');
            ReadInt(frac, ms);
        }
    }
    TDateTime t = 0;
    if (!TryEncodeTime(h, n, s, ms, t)) return false;
    msOut = ms;
    out = t;
    return true;
}

// Splits the text into year, month and optional day, then lets TryEncodeDate refuse impossible
// dates such as 30 February. The outputs may be partly written when it returns false.
bool ReadDate(const std::string& text, int& y, int& m, int& d) {
    std::vector<std::string> p;
    auto split = [&](char sep) {
        p.clear();
        size_t start = 0;
        for (;;) {
            const size_t at = text.find(sep, start);
            p.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos) break;
            start = at + 1;
        }
    };
    // Dashes are tried first, then colons as in "2024:05:01". Only a text with neither is cut by
    // its length: "20240501" gives 2024, 05, 01 and "202405" gives 2024, 05.
    split('-');
    if (p.size() == 1) split(':');
    if (p.size() == 1) {
        const bool digits = AllDigits(text);
        if (text.size() == 8 && digits) {
            p = {text.substr(0, 4), text.substr(4, 2), text.substr(6, 2)};
        } else if (text.size() == 6 && digits) {
            p = {text.substr(0, 4), text.substr(4, 2)};
        } else if (text.size() == 4 && digits) {
            p = {text, "1"};  // a year alone is its first day
        } else {
            return false;  // no date: today's would be made up
        }
    }
    // A date without a day, such as "2024-05", means the first of the month.
    d = 1;
    if (!ReadInt(Trim(p[0]), y) || !ReadInt(Trim(p[1]), m)) return false;
    if (p.size() > 2 && !ReadInt(Trim(p[2]), d)) return false;
    TDateTime check;
    return TryEncodeDate(y, m, d, check);
}

}  // namespace

// The two pattern sections write a sign for positive and negative values alike and keep at most
// two decimals.
std::string FloatToXMP(double value) {
    // The invariant settings give "." whatever the locale's decimal separator.
    return FormatFloat("+#0.##;-#0.##", value, InvariantFormatSettings());
}

double XMPToFloat(const std::string& text) {
    std::string rest = text;
    bool negative = false;
    // The sign is taken off before parsing and put back at the end, so the "+" that FloatToXMP
    // writes is accepted.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.erase(0, 1);
    }
    // XMP uses ".", while StrToFloat is given the locale's settings, so the point is swapped for
    // the separator it expects.
    const char sep = FormatSettings().DecimalSeparator;
    for (char& c : rest)
        if (c == '.') c = sep;
    const double v = StrToFloat(rest, FormatSettings());
    return negative ? -v : v;
}

std::string GetTimeZoneSuffix(TDateTime when) {
    const int offset = LocalOffsetMinutes(when);
    // Sign and size are handled apart: -210 gives "-" with 210 / 60 = 3 and 210 % 60 = 30, so
    // "-03:30". Dividing the negative number would put a minus into both parts.
    const int a = std::abs(offset);
    return Format("%s%.2d:%.2d", {offset >= 0 ? "+" : "-", a / 60, a % 60});
}

// Uses the offset in effect now; for another date call the overload, since summer time may differ.
std::string GetTimeZoneSuffix() {
    return GetTimeZoneSuffix(Now());
}

std::string DateTimeToXMP(TDateTime value) {
    int y, mo, d, h, n, s, ms;
    DecodeDateTime(value, y, mo, d, h, n, s, ms);
    // The quoted separators are copied as they stand; an unquoted ":" would follow the locale.
    // "nn" is minutes because "mm" is the month.
    std::string out = FormatDateTime("yyyy'-'mm'-'dd'T'hh':'nn':'ss", value);
    if (ms != 0) out += FormatDateTime("'.'zzz", value);
    return out + GetTimeZoneSuffix(value);
}

// Gives no sign of failure: without a readable date the result is just the time of day, or 0.
TDateTime XMPToDateTime(const std::string& input) {
    TDateTime result = 0;
    TryXMPToDateTime(input, result);
    return result;
}

// Returns true only if the date was read and the time was either read or absent. The result is
// local time; a text without a zone is taken as local already.
bool TryXMPToDateTime(const std::string& input, TDateTime& result) {
    result = 0;
    if (input.size() < 4) return false;
    std::string text = Trim(input);
    std::string time;
    size_t sep = text.find('T');
    // A blank separates date and time only at index 10, right after a ten-character date such as
    // "2024-05-01".
    if (sep == std::string::npos && text.size() > 10 && text[10] == ' ') sep = 10;
    if (sep != std::string::npos) {
        time = Trim(text.substr(sep + 1));
        text.erase(sep);
    }
    int offset = 0;
    // The zone has to go before ReadTime runs, as that accepts neither "Z" nor a sign.
    const bool zoned = TakeZone(time, offset);
    int ms = 0;
    const std::string timeText = Trim(time);
    TDateTime timeOfDay = 0;
    // An unreadable time still gives the date, but the text is then no date-time to replace.
    const bool timeRead = ReadTime(timeText, timeOfDay, ms) || timeText.empty();
    int y = 0, m = 0, d = 0;
    if (!ReadDate(Trim(text), y, m, d)) {
        result = timeOfDay;
        return false;
    }
    const TDateTime date = EncodeDate(y, m, d);
    if (!zoned) {
        result = ComposeDateTime(date, timeOfDay);
        return timeRead;
    }

    // The instant the text names, shown in the local time of that instant.
    int h, n, s, msIgnored;
    DecodeTime(timeOfDay, h, n, s, msIgnored);
    // For 2024-01-01T12:00+02:00 the day number 45292 less 25569 is 19723 days, or 1704067200 s;
    // adding 43200 and taking off 7200 gives 1704103200.
    const int64_t utc =
        (static_cast<int64_t>(date) - kUnixDateDelta) * 86400 + h * 3600 + n * 60 + s - int64_t{offset} * 60;
    const std::time_t tt = static_cast<std::time_t>(utc);
    std::tm lt{};
    tzset();
    // The fields as written are the fallback, kept if the instant cannot be turned into a local
    // date below.
    result = ComposeDateTime(date, timeOfDay);
    if (!localtime_r(&tt, &lt)) return timeRead;
    TDateTime ld = 0, ltime = 0;
    if (!TryEncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, ld)) return timeRead;
    // Milliseconds took no part in the count of whole seconds, and a zone shift leaves them
    // unchanged, so they are added back here.
    TryEncodeTime(lt.tm_hour, lt.tm_min, lt.tm_sec, ms, ltime);
    result = ComposeDateTime(ld, ltime);
    return timeRead;
}

}  // namespace vx
