/*
 * Keeps the number and date settings shared by the whole program and builds new ones from a Qt
 * locale. FormatSettings hands out the single shared object, and SetFormatSettings overwrites its
 * contents. The two locale functions only return a value; it takes effect when passed to
 * SetFormatSettings. The invariant settings are a separate constant that locale changes don't
 * touch.
 */
#include "platform/rtl/format_settings.h"

#include <QLocale>
#include <QString>
#include <cctype>

namespace vx {

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

void SetFormatSettings(const TFormatSettings& settings) {
    // Assigns into the same object, so references obtained earlier stay valid and see the new
    // values.
    FormatSettings() = settings;
}

const TFormatSettings& InvariantFormatSettings() {
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        s.DecimalSeparator = '.';
        s.ThousandSeparator = ',';
        s.DateSeparator = '-';
        s.TimeSeparator = ':';
        s.ShortDateFormat = "yyyy-mm-dd";
        s.LongDateFormat = "yyyy-mm-dd";
        s.ShortTimeFormat = "hh:nn";
        s.LongTimeFormat = "hh:nn:ss";
        return s;
    }();
    return settings;
}

namespace {

char SingleAscii(const QString& text, char fallback) {
    // A setting holds one char, so only a single printable ASCII character can be taken over;
    // longer or other text gives the fallback.
    if (text.size() == 1 && text[0].unicode() > 32 && text[0].unicode() < 127)
        return static_cast<char>(text[0].unicode());
    if (text.size() == 1 && text[0].isSpace()) return ' ';  // narrow or non-breaking spaces as group separator
    return fallback;
}

// Qt's pattern letters to ours: M month, m minute, H/h hour, AP/ap the day half; quotes pass as they are.
std::string FromQtPattern(const QString& qt) {
    std::string out;
    const std::string in = qt.toStdString();
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\'') {
            const size_t end = in.find('\'', i + 1);
            // Quoted text is copied with its quotes so that letters in it are not translated; an
            // unclosed quote runs to the end.
            const size_t stop = end == std::string::npos ? in.size() : end + 1;
            out.append(in, i, stop - i);
            i = stop - 1;
        } else if (c == 'M') {
            out += 'm';
        } else if (c == 'm') {
            // Minutes need their own letter because "m" now means month: "HH:mm" becomes "hh:nn".
            out += 'n';
        } else if (c == 'H') {
            out += 'h';
        } else if (c == 'A' || c == 'a') {
            const bool lower = c == 'a';
            // The P belongs to the same marker and must not be copied as a letter.
            if (i + 1 < in.size() && (in[i + 1] == 'P' || in[i + 1] == 'p')) ++i;
            out += lower ? "am/pm" : "AMPM";
        } else if (c == 't') {
            // time zone: not part of our patterns
            while (i + 1 < in.size() && in[i + 1] == 't') ++i;
            // Drops the space that led to the zone, so "HH:mm:ss t" ends as "hh:nn:ss".
            if (!out.empty() && out.back() == ' ') out.pop_back();
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

TFormatSettings FormatSettingsFromSystemLocale() {
    return FormatSettingsFromLocale(QLocale::system());
}

TFormatSettings FormatSettingsFromLocale(const QLocale& locale) {
    TFormatSettings s;
    s.DecimalSeparator = SingleAscii(locale.decimalPoint(), '.');
    s.ThousandSeparator = SingleAscii(locale.groupSeparator(), ',');
    // Equal separators would make numbers ambiguous, which can happen when a fallback is used; the
    // decimal one wins and the other changes.
    if (s.ThousandSeparator == s.DecimalSeparator) s.ThousandSeparator = s.DecimalSeparator == ',' ? '.' : ',';
    s.ShortDateFormat = FromQtPattern(locale.dateFormat(QLocale::ShortFormat));
    s.LongDateFormat = FromQtPattern(locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = FromQtPattern(locale.timeFormat(QLocale::ShortFormat));
    s.LongTimeFormat = FromQtPattern(locale.timeFormat(QLocale::LongFormat));
    // The date separator is the first character of the short pattern that is no letter or digit.
    for (char c : s.ShortDateFormat) {
        // Runs on the converted pattern: "dd.mm.yyyy" gives ".". If nothing qualifies, the default
        // stays.
        if (c != '\'' && !std::isalnum(static_cast<unsigned char>(c))) {
            s.DateSeparator = c;
            break;
        }
    }
    for (char c : s.LongTimeFormat) {
        // Spaces are skipped too, since one may stand before the day half.
        if (c != '\'' && c != ' ' && !std::isalnum(static_cast<unsigned char>(c))) {
            s.TimeSeparator = c;
            break;
        }
    }
    // A locale without such texts keeps the defaults.
    if (!locale.amText().isEmpty()) s.TimeAMString = locale.amText().toStdString();
    if (!locale.pmText().isEmpty()) s.TimePMString = locale.pmText().toStdString();
    for (int m = 0; m < 12; ++m) {
        // Qt counts months from 1, the arrays from 0.
        s.ShortMonthNames[m] = locale.monthName(m + 1, QLocale::ShortFormat).toStdString();
        s.LongMonthNames[m] = locale.monthName(m + 1, QLocale::LongFormat).toStdString();
    }
    for (int d = 0; d < 7; ++d) {
        // The arrays start with Sunday, so index 0 asks Qt for day 7 while 1 to 6 match directly.
        const int qtDay = d == 0 ? 7 : d;  // Qt counts Monday 1 .. Sunday 7
        s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat).toStdString();
        s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat).toStdString();
    }
    return s;
}

}  // namespace vx
