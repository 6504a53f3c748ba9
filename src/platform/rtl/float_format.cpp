/*
 * Writes doubles and currency as text, rounding on decimal digits rather than on the binary value.
 * ToDecimal turns a double into a digit string with an exponent, RoundDecimals shortens it, and
 * FloatToStrF or FormatSection lays the digits out. FormatFloat first picks a section of the
 * pattern; Analyse then counts its placeholders and Render walks it again to fill them, so both
 * must read quotes and exponents alike. Currency text skips all this and uses integer arithmetic.
 */
#include "platform/rtl/float_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/rtl/exception.h"
#include "platform/rtl/numeric.h"

namespace vx {

namespace {

// |value| = 0.d1d2d3... x 10^exponent; digits holds no trailing zeros; empty digits mean zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    // The point stands before the first digit, so 12.5 is "125" with exponent 2 and 0.015 is "15"
    // with exponent -1.
    int exponent = 0;
};

void RoundDecimals(Decimal& d, int decimals);

// The value at 17 significant digits (enough to show the binary value's ties), then rounded half away
// from zero to `precision` digits, as decimal rounding does on paper.
Decimal ToDecimal(double value, int precision) {
    Decimal d;
    d.negative = std::signbit(value);
    // Zero leaves with empty digits, but a negative zero still has its negative flag set; callers
    // test the digits before writing a minus.
    if (value == 0) return d;
    precision = precision < 1 ? 1 : (precision > 17 ? 17 : precision);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16e", std::fabs(value));
    // buf: d.ddde[+-]xx
    const char* p = buf;
    // Only digits are collected, so the decimal point character of the C locale does not matter.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits += *p;
    // printf puts one digit before the point while Decimal puts none, hence the extra 1.
    d.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    // RoundDecimals adds the exponent back, so exactly `precision` significant digits are kept.
    RoundDecimals(d, precision - d.exponent);
    return d;
}

// Keeps `decimals` digits after the point, rounding half away from zero.
void RoundDecimals(Decimal& d, int decimals) {
    // Number of leading digits that survive: 12.345 has exponent 2, so one decimal keeps three
    // digits.
    const int keep = d.exponent + decimals;
    if (keep >= static_cast<int>(d.digits.size())) return;
    // Below zero, the value is under a tenth of the last place and rounds to nothing. Zero itself
    // must go on, because the first digit may still round up: 0.06 at one decimal has keep 0 and
    // becomes 0.1.
    if (keep < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            // The carry ran past the first digit: 9.96 at one decimal goes from "99" to "00", then
            // to "100" with the exponent raised from 1 to 2, which is 10.
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.exponent = 0;
}

char DigitAt(const Decimal& d, int index) {  // index 0 is the first digit
    // Positions outside the stored digits read as zero. This restores dropped trailing zeros and
    // also the zeros after the point: 0.015 has exponent -1, so its three decimals are read from
    // -1, 0 and 1 as "015".
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0';
}

std::string IntegerDigits(const Decimal& d) {
    std::string s;
    // Gives an empty string for values below 1; FloatToStrF puts a "0" there itself, while in
    // FormatFloat the pattern decides.
    for (int i = 0; i < d.exponent; ++i) s += DigitAt(d, i);
    return s;
}

std::string FractionDigits(const Decimal& d, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += DigitAt(d, d.exponent + i);
    return s;
}

std::string Group(const std::string& intDigits, char separator) {
    std::string out;
    const size_t n = intDigits.size();
    for (size_t i = 0; i < n; ++i) {
        out += intDigits[i];
        const size_t rest = n - 1 - i;
        // Counting the digits still to come groups from the right: 1234567 gets a separator where
        // 6 and 3 digits remain.
        if (rest > 0 && rest % 3 == 0) out += separator;
    }
    return out;
}

std::string Special(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

std::string General(double value, int precision, const TFormatSettings& fs) {
    const Decimal d = ToDecimal(value, precision < 1 ? 15 : precision);
    // Also catches negative zero, which is therefore written without a sign.
    if (d.digits.empty()) return "0";
    std::string out = d.negative ? "-" : "";
    // The exponent is one above the scientific one. At precision 15, 1e14 has exponent 15 and is
    // written out, while 1e15 has 16 and becomes "1E15"; at the small end 0.0001 has -3 and stays,
    // and 0.00001 becomes "1E-5".
    if (d.exponent > (precision < 1 ? 15 : precision) || d.exponent < -3) {
        out += d.digits[0];
        if (d.digits.size() > 1) {
            out += fs.DecimalSeparator;
            out.append(d.digits, 1);
        }
        out += 'E';
        out += std::to_string(d.exponent - 1);
        return out;
    }
    if (d.exponent <= 0) {
        out += '0';
        out += fs.DecimalSeparator;
        out.append(static_cast<size_t>(-d.exponent), '0');
        out += d.digits;
        return out;
    }
    out += IntegerDigits(d);
    if (static_cast<int>(d.digits.size()) > d.exponent) {
        out += fs.DecimalSeparator;
        out.append(d.digits, d.exponent);
    }
    return out;
}

}  // namespace

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    // Must come before ToDecimal, which expects printf to deliver digits; infinities and NaN have
    // none.
    if (!std::isfinite(value)) return Special(value);
    precision = precision < 1 ? 1 : (precision > 17 ? 17 : precision);
    digits = digits < 0 ? 0 : (digits > 18 ? 18 : digits);
    switch (format) {
        case ffGeneral:
            return General(value, precision, fs);
        case ffExponent: {
            const Decimal d = ToDecimal(value, precision);
            std::string out = d.negative && !d.digits.empty() ? "-" : "";
            out += DigitAt(d, 0);
            if (precision > 1) {
                out += fs.DecimalSeparator;
                for (int i = 1; i < precision; ++i) out += DigitAt(d, i);
            }
            const int e = d.digits.empty() ? 0 : d.exponent - 1;
            out += e < 0 ? "E-" : "E+";
            std::string ed = std::to_string(e < 0 ? -e : e);
            // Only pads, never cuts: 0.00015 with precision 3 and digits 2 gives "1.50E-04".
            if (static_cast<int>(ed.size()) < digits) ed.insert(0, digits - ed.size(), '0');
            return out + ed;
        }
        case ffFixed:
        case ffNumber: {
            Decimal d = ToDecimal(value, precision);
            // Digits beyond the precision are not known, so they are not written as zeros: 1234 at
            // precision 2 becomes "1.2E3".
            if (d.exponent > precision) return General(value, precision, fs);
            RoundDecimals(d, digits);
            // The sign is decided after the second rounding, so -0.001 at two decimals reads
            // "0.00" and not "-0.00".
            std::string out = d.negative && !d.digits.empty() ? "-" : "";
            const std::string intDigits = d.exponent > 0 ? IntegerDigits(d) : std::string(1, '0');
            out += format == ffNumber ? Group(intDigits, fs.ThousandSeparator) : intDigits;
            if (digits > 0) {
                out += fs.DecimalSeparator;
                out += FractionDigits(d, digits);
            }
            return out;
        }
    }
    return General(value, precision, fs);
}

// ---- FormatFloat ----

namespace {

// Splits at ";" outside quotes and stops after two splits, so further semicolons stay in the third
// section as literals. The result has at least one section, possibly empty; an unclosed quote runs
// to the end.
std::vector<std::string_view> Sections(std::string_view f) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '\'' || f[i] == '"') {
            const size_t end = f.find(f[i], i + 1);
            i = end == std::string_view::npos ? f.size() - 1 : end;
        } else if (f[i] == ';' && out.size() < 2) {
            out.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(f.substr(start));
    return out;
}

struct Pattern {
    int intPlaceholders = 0;
    int minInt = 0;  // placeholders from the first '0' on
    int minDec = 0;
    int maxDec = 0;
    bool grouping = false;
    bool scientific = false;
    bool expPlus = false;
    int expDigits = 0;
};

Pattern Analyse(std::string_view f) {
    Pattern p;
    bool afterPoint = false;
    int firstZero = -1;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            const size_t end = f.find(c, i + 1);
            i = end == std::string_view::npos ? f.size() : end;
        } else if (p.scientific) {
            // digits of the exponent were counted when E was met
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++p.maxDec;
                // The last "0" after the point sets the minimum, so a "#" before it is forced too:
                // "0.#0" shows two decimals.
                if (c == '0') p.minDec = p.maxDec;
            } else {
                if (c == '0' && firstZero < 0) firstZero = p.intPlaceholders;
                ++p.intPlaceholders;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            p.grouping = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
            p.scientific = true;
            p.expPlus = f[i + 1] == '+';
            for (size_t k = i + 2; k < f.size() && f[k] == '0'; ++k) ++p.expDigits;
        }
    }
    // Every placeholder from the first "0" on counts, "#" included: "#,##0" has four with the zero
    // at index 3, so at least one digit is shown.
    p.minInt = firstZero < 0 ? 0 : p.intPlaceholders - firstZero;
    return p;
}

// Fills the section with the digits; literals stay where they are written.
std::string Render(std::string_view f, const Pattern& p, const std::string& intDigitsIn, const std::string& frac,
                   const std::string& exponent, const TFormatSettings& fs) {
    std::string intDigits = intDigitsIn;
    // Values below 1 arrive with no integer digits, so "0.0" gets its zero here while "#.#" shows
    // 0.5 as ".5".
    if (static_cast<int>(intDigits.size()) < p.minInt) intDigits.insert(0, p.minInt - intDigits.size(), '0');
    const int n = static_cast<int>(intDigits.size());
    std::string out;
    auto emitDigit = [&](int idx) {
        out += intDigits[idx];
        const int rest = n - 1 - idx;
        if (p.grouping && rest > 0 && rest % 3 == 0) out += fs.ThousandSeparator;
    };
    bool afterPoint = false, pointDone = false, expDone = false;
    int k = 0, j = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            const size_t end = f.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? f.size() : end;
            out.append(f.substr(i + 1, stop - i - 1));
            i = stop;
        } else if ((c == '0' || c == '#') && !afterPoint && !expDone) {
            // Digits that outnumber the placeholders all go out before the first one: 12345 in
            // "0.00" writes 1234 here and the 5 at the placeholder itself.
            if (k == 0)
                for (int idx = 0; idx < n - p.intPlaceholders; ++idx) emitDigit(idx);
            // Digits are aligned to the right. For 5 in "###" the index runs -2, -1, 0, and the
            // negative ones write nothing.
            const int idx = n - (p.intPlaceholders - k);
            if (idx >= 0) emitDigit(idx);
            ++k;
        } else if ((c == '0' || c == '#') && afterPoint && !expDone) {
            // The caller has already trimmed optional zeros from frac, so a placeholder past its
            // end writes nothing.
            if (j < static_cast<int>(frac.size())) out += frac[j];
            ++j;
        } else if (c == '.' && !expDone) {
            if (!pointDone) {
                // Without integer placeholders the whole part would be lost, so it is written at
                // the point: 12.5 in ".00" gives "12.50".
                if (p.intPlaceholders == 0) out += intDigits;
                // No lone separator when every decimal was trimmed: 3 in "0.##" is "3".
                if (!frac.empty()) out += fs.DecimalSeparator;
                pointDone = true;
            }
            afterPoint = true;
        } else if (c == ',' && !expDone) {
            // grouping flag only
        } else if ((c == 'E' || c == 'e') && p.scientific && !expDone && i + 1 < f.size() &&
                   (f[i + 1] == '+' || f[i + 1] == '-')) {
            out += c;
            // The prepared text holds sign and digits, so the pattern's own sign and zeros are
            // skipped next.
            out += exponent;
            expDone = true;
            ++i;
            while (i + 1 < f.size() && f[i + 1] == '0') ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Expects a value without sign, as the caller writes the minus. isZero reports whether the digits
// vanished in rounding, which the caller can't tell from the value.
std::string FormatSection(std::string_view f, double magnitude, bool& isZero, const TFormatSettings& fs) {
    const Pattern p = Analyse(f);
    if (p.scientific) {
        const int sig = std::max(1, std::min(15, p.intPlaceholders + p.maxDec));
        Decimal d = ToDecimal(magnitude, sig);
        isZero = d.digits.empty();
        const int ints = std::max(1, p.intPlaceholders);
        std::string intDigits, frac;
        for (int i = 0; i < ints; ++i) intDigits += DigitAt(d, i);
        for (int i = 0; i < p.maxDec; ++i) frac += DigitAt(d, ints + i);
        while (static_cast<int>(frac.size()) > p.minDec && frac.back() == '0') frac.pop_back();
        // The exponent allows for the digits placed before the point: 12345 in "0.00E+00" keeps
        // "123" with exponent 5, one of them in front, and gives "1.23E+04".
        const int e = isZero ? 0 : d.exponent - ints;
        std::string exp = e < 0 ? "-" : (p.expPlus ? "+" : "");
        std::string ed = std::to_string(e < 0 ? -e : e);
        if (static_cast<int>(ed.size()) < p.expDigits) ed.insert(0, p.expDigits - ed.size(), '0');
        Pattern q = p;
        q.minInt = 0;
        return Render(f, q, intDigits, frac, exp + ed, fs);
    }
    Decimal d = ToDecimal(magnitude, 15);
    // Rounding twice is what gives the result expected on paper: 1.005 is stored slightly low,
    // becomes exactly 1.005 at 15 digits, and only then rounds to 1.01.
    RoundDecimals(d, p.maxDec);
    isZero = d.digits.empty();
    std::string frac = FractionDigits(d, p.maxDec);
    while (static_cast<int>(frac.size()) > p.minDec && frac.back() == '0') frac.pop_back();
    return Render(f, p, IntegerDigits(d), frac, "", fs);
}

}  // namespace

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return Special(value);
    if (format.empty()) return FloatToStr(value, fs);
    const std::vector<std::string_view> sections = Sections(format);
    // An empty section counts as absent, so "0.0;;" formats all values with the first one.
    const bool hasZero = sections.size() >= 3 && !sections[2].empty();
    const bool hasNegative = sections.size() >= 2 && !sections[1].empty();
    bool isZero = false;
    if (value == 0 && hasZero) return FormatSection(sections[2], 0, isZero, fs);
    const bool negative = value < 0;
    const std::string_view section = negative && hasNegative ? sections[1] : sections[0];
    std::string out = FormatSection(section, std::fabs(value), isZero, fs);
    // A value can become zero only through rounding: 0.04 in "0.0;-0.0;none" is rendered once,
    // found to be zero and rendered again as "none".
    if (isZero && hasZero) return FormatSection(sections[2], 0, isZero, fs);
    // A negative section supplies its own sign, and a value rounded to zero gets none.
    if (negative && !hasNegative && !isZero) return std::string(1, '-') + out;
    return out;
}

// ---- currency ----

Currency Currency::FromDouble(double value) {
    const double scaled = value * 10000.0;
    // Written as a negated "less than" so that NaN, for which every comparison is false, throws as
    // well. The limit lies just under the largest int64_t.
    if (!(std::fabs(scaled) < 9.2e18)) throw EConvertError("Floating point value out of currency range");
    return Currency{Round(scaled)};
}

std::string CurrToStr(Currency value, const TFormatSettings& fs) {
    const bool negative = value.Value < 0;
    // Negating as unsigned keeps the lowest int64_t valid, whose magnitude has no signed
    // counterpart.
    const uint64_t mag = negative ? 0 - static_cast<uint64_t>(value.Value) : static_cast<uint64_t>(value.Value);
    std::string out = negative ? "-" : "";
    out += std::to_string(mag / 10000);
    std::string frac = std::to_string(mag % 10000);
    // The zeros hold the decimal places: a Value of 1 leaves "1", which must become "0001" to read
    // 0.0001.
    frac.insert(0, 4 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) {
        out += fs.DecimalSeparator;
        out += frac;
    }
    return out;
}

}  // namespace vx
