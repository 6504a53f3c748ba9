// FormatDateTime and the date and time readers.
#include <cctype>
#include <cstring>

#include "platform/rtl/datetime.h"

namespace vx {

namespace {

char Lower(char c) {
    // The cast matters: std::tolower is undefined for negative values, which a signed char gives
    // for bytes above 127.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
    // Needs pos <= text.size(), or the unsigned subtraction wraps round and the loop reads out of
    // range.
    if (text.size() - pos < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(text[pos + i]) != Lower(word[i])) return false;
    return true;
}

// The width is a minimum and the sign is not counted in it: 7 at width 2 gives "07", 1234 stays
// "1234", -5 gives "-05".
void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
    out += digits;
}

// Whether the pattern (outside quotes) asks for a 12-hour clock.
bool UsesTwelveHours(std::string_view f) {
    // The whole pattern is searched beforehand because the marker usually comes after the hour it
    // affects, as in "h:nn am/pm".
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '\'' || f[i] == '"') {
            const size_t end = f.find(f[i], i + 1);
            // An unclosed quote makes the rest of the pattern literal, so no marker can follow.
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (Lower(f[i]) == 'a' && (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") ||
                                          StartsWithNoCase(f, i, "ampm"))) {
            return true;
        }
    }
    return false;
}

// The fields of one value, decoded once and passed unchanged to nested patterns. For a value out
// of range the date fields and dow are 0, which is why the name lookups below check their index.
struct Parts {
    int year, month, day, hour, min, sec, msec, dow;
};

// Walks the pattern one run of equal letters at a time. A case either breaks, and the bottom of
// the loop skips the run, or moves i itself and continues.
void AppendFormatted(std::string& out, std::string_view f, const Parts& p, const TFormatSettings& fs, int depth) {
    // The caller's pattern is depth 0. A ShortDateFormat that itself contains "ddddd" would
    // otherwise recurse without end; here the third nested level adds nothing.
    if (depth > 2) return;  // patterns that name each other
    // Decided for each pattern by itself: a marker in LongTimeFormat does not change an hour in
    // the pattern that names it.
    const bool twelve = UsesTwelveHours(f);
    // Tells minutes from months for "m". Separators and literal text leave it set, so "h:mm" gives
    // minutes; other field letters clear it, so the "mm" in "yyyy-mm" is the month.
    bool afterHour = false;
    size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        const char lc = Lower(c);
        // Case is ignored in a run, so "Mm" counts as two.
        size_t run = 1;
        while (i + run < f.size() && Lower(f[i + run]) == lc) ++run;
        switch (lc) {
            case '\'':
            case '"': {
                // Only the same quote character closes the text, so a double quote may stand
                // inside single quotes. Without a closing one the text runs to the end of the
                // pattern.
                const size_t end = f.find(c, i + 1);
                const size_t stop = end == std::string_view::npos ? f.size() : end;
                out.append(f.substr(i + 1, stop - i - 1));
                i = stop == f.size() ? stop : stop + 1;
                continue;
            }
            case 'y':
                if (run <= 2)
                    AppendNumber(out, p.year % 100, 2);
                else
                    AppendNumber(out, p.year, 4);
                afterHour = false;
                break;
            case 'm':
                if (afterHour) {
                    AppendNumber(out, p.min, run == 1 ? 1 : 2);
                } else if (run <= 2) {
                    AppendNumber(out, p.month, static_cast<int>(run));
                } else if (p.month >= 1 && p.month <= 12) {
                    out += run == 3 ? fs.ShortMonthNames[p.month - 1] : fs.LongMonthNames[p.month - 1];
                }
                afterHour = false;
                break;
            case 'd':
                if (run <= 2) {
                    AppendNumber(out, p.day, static_cast<int>(run));
                } else if (run <= 4) {
                    if (p.dow >= 1 && p.dow <= 7)
                        out += run == 3 ? fs.ShortDayNames[p.dow - 1] : fs.LongDayNames[p.dow - 1];
                } else {
                    // Five letters take the short date pattern, six or more the long one.
                    AppendFormatted(out, run == 5 ? fs.ShortDateFormat : fs.LongDateFormat, p, fs, depth + 1);
                }
                afterHour = false;
                break;
            case 'h': {
                int h = p.hour;
                if (twelve) {
                    h %= 12;
                    // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
                    if (h == 0) h = 12;
                }
                AppendNumber(out, h, run == 1 ? 1 : 2);
                afterHour = true;
                break;
            }
            case 'n':
                AppendNumber(out, p.min, run == 1 ? 1 : 2);
                afterHour = false;
                break;
            case 's':
                AppendNumber(out, p.sec, run == 1 ? 1 : 2);
                afterHour = false;
                break;
            case 'z':
                // A single "z" is not padded: 7 ms gives "7", while "zz" or longer gives "007".
                AppendNumber(out, p.msec, run == 1 ? 1 : 3);
                afterHour = false;
                break;
            case 't':
                AppendFormatted(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, depth + 1);
                afterHour = false;
                break;
            case 'c':
                AppendFormatted(out, fs.ShortDateFormat, p, fs, depth + 1);
                // At exactly midnight the time is left out, and the space with it.
                if (p.hour || p.min || p.sec || p.msec) {
                    out += ' ';
                    AppendFormatted(out, fs.LongTimeFormat, p, fs, depth + 1);
                }
                afterHour = false;
                break;
            case 'a': {
                const bool pm = p.hour >= 12;
                if (StartsWithNoCase(f, i, "am/pm")) {
                    // The text is copied from the pattern, so its case is kept: at 15:00 "AM/PM"
                    // gives "PM" and "am/pm" gives "pm". Offset 3 skips "am/"; "a/p" below works
                    // the same way with offset 2.
                    out.append(f.substr(i + (pm ? 3 : 0), 2));
                    i += 5;
                } else if (StartsWithNoCase(f, i, "a/p")) {
                    out += f[i + (pm ? 2 : 0)];
                    i += 3;
                } else if (StartsWithNoCase(f, i, "ampm")) {
                    out += pm ? fs.TimePMString : fs.TimeAMString;
                    i += 4;
                } else {
                    // Any other "a" is literal and is taken singly, so that a marker starting at
                    // the next letter is still found.
                    out += c;
                    i += 1;
                }
                afterHour = false;
                continue;
            }
            case '/':
                // Each character in the run gives one separator.
                out.append(run, fs.DateSeparator);
                break;
            case ':':
                out.append(run, fs.TimeSeparator);
                break;
            default:
                out.append(f.substr(i, run));
                break;
        }
        i += run;
    }
}

}  // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs) {
    Parts p{};
    DecodeDateTime(value, p.year, p.month, p.day, p.hour, p.min, p.sec, p.msec);
    // Decoded separately, but from the same rounding, so a value just short of midnight gets the
    // next day's name along with its date.
    p.dow = DayOfWeek(value);
    std::string out;
    AppendFormatted(out, format.empty() ? std::string_view("c") : format, p, fs, 0);
    return out;
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime("c", value, fs);
}
std::string DateToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime("ddddd", value, fs);
}
std::string TimeToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime("tt", value, fs);
}

// ---- reading ----

namespace {

// A reading position over text that the caller must keep alive. The methods skip blanks and
// control characters first; after a failed match only those have been passed, so another reading
// can be tried at the same place.
struct Scanner {
    std::string_view s;
    size_t pos = 0;

    void SkipBlanks() {
        while (pos < s.size() && static_cast<unsigned char>(s[pos]) <= ' ') ++pos;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos >= s.size();
    }
    bool Char(char c) {
        SkipBlanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Up to 9 digits; digits counts what was read.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        // Nine digits fit an int without overflow. Further digits stay unread, and the caller then
        // meets them where it expects a separator or the end.
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])) && digits < 9) {
            value = value * 10 + (s[pos] - '0');
            ++pos;
            ++digits;
        }
        return digits > 0;
    }
    bool Word(std::string_view w) {
        SkipBlanks();
        // An empty word is refused, since it would match anywhere; this matters when the settings
        // have no AM or PM text.
        if (!w.empty() && StartsWithNoCase(s, pos, w)) {
            pos += w.size();
            return true;
        }
        return false;
    }
};

// 'm', 'd' or 'y' in the order the short date pattern names them.
std::string DateOrder(const TFormatSettings& fs) {
    std::string order;
    const std::string& f = fs.ShortDateFormat;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '\'' || f[i] == '"') {
            const size_t end = f.find(f[i], i + 1);
            if (end == std::string::npos) break;
            i = end;
            continue;
        }
        const char c = Lower(f[i]);
        // Only the first appearance of each letter counts: "dd.mm.yyyy" gives "dmy" and
        // "yyyy-mm-dd" gives "ymd".
        if ((c == 'd' || c == 'm' || c == 'y') && order.find(c) == std::string::npos) order += c;
    }
    // A pattern that lacks one of the three letters falls back to month, day, year.
    return order.size() == 3 ? order : "mdy";
}

int CurrentYear() {
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    return y;
}

// Reads two or three numbers, assigns them by the pattern's order and leaves the range checks to
// TryEncodeDate. The scanner stays wherever reading stopped, so after a failure it must not be
// reused.
bool ScanDate(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    int n[3], digits[3], count = 0;
    if (!sc.Number(n[0], digits[0])) return false;
    count = 1;
    while (count < 3 && sc.Char(fs.DateSeparator)) {
        if (!sc.Number(n[count], digits[count])) return false;
        ++count;
    }
    if (count < 2) return false;
    const std::string order = DateOrder(fs);
    // The preset of 4 keeps the century step below from touching a year taken from the clock.
    int y = 0, m = 0, d = 0, yDigits = 4;
    if (count == 3) {
        for (int k = 0; k < 3; ++k) {
            if (order[k] == 'y') {
                y = n[k];
                yDigits = digits[k];
            } else if (order[k] == 'm')
                m = n[k];
            else
                d = n[k];
        }
    } else {
        // No year: day and month in the pattern's order.
        const bool monthFirst = order.find('m') < order.find('d');
        m = monthFirst ? n[0] : n[1];
        d = monthFirst ? n[1] : n[0];
        y = CurrentYear();
    }
    if (yDigits <= 2 && y <= 99) {
        // The window starts at base. If this year is 2024 and the window is 50, base is 1974: 80
        // becomes 1980, while 30 becomes 1930, lies below base and moves to 2030. With a window of
        // 0 the year stays in the current century.
        const int base = CurrentYear() - fs.TwoDigitYearCenturyWindow;
        y += base / 100 * 100;
        if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
    // After three numbers the loop stops without looking at the next character, so a closing
    // separator is still unread here.
    if (sc.pos < sc.s.size() && sc.s[sc.pos] == fs.DateSeparator) ++sc.pos;  // a trailing separator is allowed
    return TryEncodeDate(y, m, d, out);
}

bool ScanTime(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
    int half = 0;  // 1 AM, 2 PM
    // The texts from the settings are tried first, then plain AM and PM, which are accepted
    // whatever the settings say.
    auto scanHalf = [&] {
        if (sc.Word(fs.TimeAMString) || sc.Word("AM"))
            half = 1;
        else if (sc.Word(fs.TimePMString) || sc.Word("PM"))
            half = 2;
    };
    // The marker may stand before the time, as in "PM 3:15", or after it.
    scanHalf();
    int h = 0, n = 0, s = 0, z = 0, digits;
    if (!sc.Number(h, digits)) return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(n, digits)) return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(s, digits)) return false;
            if (sc.Char(fs.DecimalSeparator) || sc.Char('.')) {
                if (!sc.Number(z, digits)) return false;
                // The digits are a decimal fraction, scaled to three places: ".5" gives 500, ".05"
                // gives 50, and ".1234" is cut to 123.
                while (digits > 3) {
                    z /= 10;
                    --digits;
                }
                while (digits < 3) {
                    z *= 10;
                    ++digits;
                }
            }
        }
    } else if (half == 0) {
        // A bare number is a time only with an AM/PM text.
        const size_t keep = sc.pos;
        scanHalf();
        if (half == 0) {
            sc.pos = keep;
            return false;
        }
    }
    // Looked for only when none came in front; a second marker stays unread and fails the caller's
    // end check.
    if (half == 0) scanHalf();
    if (half != 0) {
        // With a marker the hour must be 1 to 12. Twelve becomes 0 before the PM shift, so 12:30
        // AM is 00:30 and 12:30 PM is 12:30.
        if (h < 1 || h > 12) return false;
        if (h == 12) h = 0;
        if (half == 2) h += 12;
    }
    return TryEncodeTime(h, n, s, z, out);
}

}  // namespace

bool TryStrToDate(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    Scanner sc{text};
    TDateTime d;
    // The whole text must be used up, apart from trailing blanks. The result goes through a local,
    // so out changes only on success.
    if (!ScanDate(sc, d, fs) || !sc.AtEnd()) return false;
    out = d;
    return true;
}

bool TryStrToTime(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    Scanner sc{text};
    TDateTime t;
    if (!ScanTime(sc, t, fs) || !sc.AtEnd()) return false;
    out = t;
    return true;
}

bool TryStrToDateTime(std::string_view text, TDateTime& out, const TFormatSettings& fs) {
    Scanner sc{text};
    TDateTime d = 0, t = 0;
    if (ScanDate(sc, d, fs)) {
        if (sc.AtEnd()) {
            out = d;
            return true;
        }
        if (ScanTime(sc, t, fs) && sc.AtEnd()) {
            out = ComposeDateTime(d, t);
            return true;
        }
        // Once a date has been read, a bad remainder fails the whole text; it is not tried again
        // as a time.
        return false;
    }
    // No date at the start, so the text is read from its beginning as a time alone. With "/" as
    // the date separator, "10:30" comes here because the date reader stops after one number.
    return TryStrToTime(text, out, fs);
}

namespace {
[[noreturn]] void Invalid(std::string_view text, const char* what) {
    throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}
}  // namespace

TDateTime StrToDate(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    // Invalid does not return, so v is set whenever the return below is reached.
    if (!TryStrToDate(text, v, fs)) Invalid(text, "date");
    return v;
}

TDateTime StrToTime(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToTime(text, v, fs)) Invalid(text, "time");
    return v;
}

TDateTime StrToDateTime(std::string_view text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDateTime(text, v, fs)) Invalid(text, "date and time");
    return v;
}

}  // namespace vx
