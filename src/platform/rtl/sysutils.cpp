/*
 * Converts between text and integers, floats and booleans, and trims, recases, compares, replaces
 * and quotes text held as UTF-8 bytes. The TryStrTo functions do the parsing and report failure by
 * their result; the forms that throw or take a fallback wrap them, and TryStrToInt itself narrows
 * what TryStrToInt64 reads. The Ansi case and comparison functions that ignore case work on bytes
 * while the text is ASCII and go through QString otherwise.
 */
#include "platform/rtl/sysutils.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vx {

// ---- integers ----

std::string IntToStr(int64_t value) {
    return std::to_string(value);
}
std::string UIntToStr(uint64_t value) {
    return std::to_string(value);
}

std::string IntToHex(int64_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    // Unsigned, the shift brings in zeros, so the loop also ends for negative values: -1 gives
    // sixteen F digits. The body runs once even for 0, which gives one digit.
    uint64_t v = static_cast<uint64_t>(value);
    std::string out;
    do {
        out.insert(out.begin(), hex[v & 15]);
        v >>= 4;
    } while (v != 0);
    if (digits > 32) digits = 32;
    if (static_cast<int>(out.size()) < digits) out.insert(0, digits - out.size(), '0');
    return out;
}

// The result is written only on success. Blanks may precede the number but not follow it, and the
// sign comes before a hexadecimal prefix: -$10 gives -16.
bool TryStrToInt64(std::string_view text, int64_t& out) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing is left for empty text, a lone sign or a bare prefix such as $.
    if (i >= text.size()) return false;
    uint64_t mag = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Tests before multiplying, since unsigned arithmetic would wrap without notice: mag *
        // base + d fits exactly when mag is at most (max - d) / base.
        if (mag > (std::numeric_limits<uint64_t>::max() - d) / base) return false;
        mag = mag * base + d;
    }
    if (base == 16 && !negative) {
        // "$FFFFFFFFFFFFFFFF" is -1, as the platform reads hexadecimal
        out = static_cast<int64_t>(mag);
        return true;
    }
    if (negative) {
        // The negative range reaches one further than the positive. For -9223372036854775808 mag
        // is 2^63, and 0 - mag in unsigned arithmetic has the bits of that value.
        if (mag > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) return false;
        out = static_cast<int64_t>(0 - mag);
    } else {
        if (mag > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
        out = static_cast<int64_t>(mag);
    }
    return true;
}

bool TryStrToInt(std::string_view text, int32_t& out) {
    // Reads 64 bits first and then narrows. $FFFFFFFF arrives as 4294967295 and becomes -1, while
    // the same number in decimal is refused.
    int64_t v;
    if (!TryStrToInt64(text, v)) return false;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        // hexadecimal up to $FFFFFFFF wraps like the platform's 32-bit reading
        const std::string t = Trim(text);
        const bool hex = !t.empty() && (t[0] == '$' || (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')));
        if (!(hex && v > 0 && v <= 0xFFFFFFFFLL)) return false;
        out = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    out = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(std::string_view text) {
    // Stays unset when the read fails, so it may be used only after the test.
    int32_t v;
    if (!TryStrToInt(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64(std::string_view text) {
    int64_t v;
    if (!TryStrToInt64(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
    int32_t v;
    return TryStrToInt(text, v) ? v : fallback;
}

int64_t StrToInt64Def(std::string_view text, int64_t fallback) {
    int64_t v;
    return TryStrToInt64(text, v) ? v : fallback;
}

// ---- floats ----

bool TryStrToFloat(std::string_view text, double& out, const TFormatSettings& fs) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    // Rebuild the number in "C" form so strtod's locale never matters.
    std::string c;
    // Only the separator of the settings is turned into a point: with a comma there, 1,5 becomes
    // 1.5, while 1.5 itself is refused.
    size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) c += text[i++];
    bool digits = false;
    while (i < e && std::isdigit(static_cast<unsigned char>(text[i]))) {
        c += text[i++];
        digits = true;
    }
    if (i < e && text[i] == fs.DecimalSeparator) {
        c += '.';
        ++i;
        while (i < e && std::isdigit(static_cast<unsigned char>(text[i]))) {
            c += text[i++];
            digits = true;
        }
    }
    // One digit on either side of the separator is enough, so 5. and .5 pass. It also means c is
    // not empty when c[0] is read below.
    if (!digits) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) c += text[i++];
        bool expDigits = false;
        while (i < e && std::isdigit(static_cast<unsigned char>(text[i]))) {
            c += text[i++];
            expDigits = true;
        }
        if (!expDigits) return false;
    }
    if (i != e) return false;
    double v = 0;
    // from_chars takes a leading minus but not a plus.
    const char* first = c.data() + (c[0] == '+' ? 1 : 0);
    const auto res = std::from_chars(first, c.data() + c.size(), v);  // "C" always, never the locale
    // All of c must be used and the value must fit a double; 1e400 is refused rather than turned
    // into infinity.
    if (res.ec != std::errc() || res.ptr != c.data() + c.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

double StrToFloat(std::string_view text, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(text, v, fs))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(std::string_view text, double fallback, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(text, v, fs) ? v : fallback;
}

bool TryStrToBool(std::string_view text, bool& out) {
    const std::string t = Trim(text);
    if (SameText(t, "True")) {
        out = true;
        return true;
    }
    if (SameText(t, "False")) {
        out = false;
        return true;
    }
    double v;
    // The second try lets 1.0 pass where the process settings use another decimal separator.
    if (TryStrToFloat(t, v) || TryStrToFloat(t, v, InvariantFormatSettings())) {
        out = v != 0;
        return true;
    }
    return false;
}

bool StrToBool(std::string_view text) {
    bool v;
    if (!TryStrToBool(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
    return v;
}

std::string BoolToStr(bool value, bool useBoolStrs) {
    if (useBoolStrs) return value ? "True" : "False";
    return value ? "-1" : "0";
}

// ---- trimming and case ----

std::string Trim(std::string_view text) {
    // The unsigned casts keep UTF-8 bytes of 0x80 and up from counting as blanks where char is
    // signed.
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

std::string TrimLeft(std::string_view text) {
    size_t b = 0;
    while (b < text.size() && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
    size_t e = text.size();
    while (e > 0 && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(0, e));
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    // Upper and lower case ASCII letters lie 32 apart. No byte of a multi-byte UTF-8 character
    // falls in the tested range, so such characters stay whole.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

namespace {

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Bytes that are not valid UTF-8 do not survive this conversion, so text that passes through here
// and back can change.
QString ToQ(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

}  // namespace

std::string AnsiUpperCase(std::string_view text) {
    if (IsAscii(text)) return UpperCase(text);
    return ToQ(text).toUpper().toStdString();
}

std::string AnsiLowerCase(std::string_view text) {
    if (IsAscii(text)) return LowerCase(text);
    return ToQ(text).toLower().toStdString();
}

// Letters are folded to lower case, which puts an underscore (95) before b (98) when a_ meets aB.
// If one text is the start of the other, the shorter comes first.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca += 32;
        if (cb >= 'A' && cb <= 'Z') cb += 32;
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(std::string_view a, std::string_view b) {
    return Sign(a.compare(b));
}

int AnsiCompareText(std::string_view a, std::string_view b) {
    // One character outside ASCII in either text sends the pair to Qt's comparison.
    if (IsAscii(a) && IsAscii(b)) return CompareText(a, b);
    return Sign(QString::compare(ToQ(a), ToQ(b), Qt::CaseInsensitive));
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    return AnsiCompareText(a, b) == 0;
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
    return CompareStr(a, b);
}

bool StartsText(std::string_view prefix, std::string_view text) {
    return text.size() >= prefix.size() && CompareText(text.substr(0, prefix.size()), prefix) == 0;
}

bool EndsText(std::string_view suffix, std::string_view text) {
    // The size test has to come first: with a longer suffix the subtraction would wrap and substr
    // would throw.
    return text.size() >= suffix.size() && CompareText(text.substr(text.size() - suffix.size()), suffix) == 0;
}

std::string StringReplace(std::string_view text, std::string_view oldText, std::string_view newText,
                          TReplaceFlags flags) {
    // With rfReplaceAll an empty old text would match everywhere without moving i, and the loop
    // below would never end.
    if (oldText.empty()) return std::string(text);
    const bool all = flags & rfReplaceAll;
    // Ignoring the case of letters outside ASCII needs QString. A case-sensitive replacement can
    // stay on the bytes, whatever the text holds.
    if ((flags & rfIgnoreCase) && !(IsAscii(text) && IsAscii(oldText))) {
        QString q = ToQ(text);
        const QString before = ToQ(oldText), after = ToQ(newText);
        if (all) return q.replace(before, after, Qt::CaseInsensitive).toStdString();
        const qsizetype at = q.indexOf(before, 0, Qt::CaseInsensitive);
        if (at >= 0) q.replace(at, before.size(), after);
        return q.toStdString();
    }
    const bool ignoreCase = flags & rfIgnoreCase;
    auto matchAt = [&](size_t pos) {
        if (text.size() - pos < oldText.size()) return false;
        const std::string_view part = text.substr(pos, oldText.size());
        return ignoreCase ? CompareText(part, oldText) == 0 : part == oldText;
    };
    std::string out;
    size_t i = 0;
    bool done = false;
    while (i < text.size()) {
        // Inserted text is not searched again: replacing all aa by b in aaa matches at 0, goes on
        // at 2 and gives ba. Without rfReplaceAll, done lets the rest be copied.
        if (!done && matchAt(i)) {
            out += newText;
            i += oldText.size();
            if (!all) done = true;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// ---- quoting ----

std::string AnsiQuotedStr(std::string_view text, char quote) {
    // Doubling lets AnsiExtractQuotedStr tell an inner quote from the closing one: with a single
    // quote, it's becomes 'it''s'.
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

std::string QuotedStr(std::string_view text) {
    return AnsiQuotedStr(text, '\'');
}

std::string AnsiExtractQuotedStr(std::string_view text, size_t& pos, char quote) {
    if (pos >= text.size() || text[pos] != quote) return "";
    std::string out;
    size_t i = pos + 1;
    while (i < text.size()) {
        if (text[i] == quote) {
            // Two quotes in a row stand for one, and a single one closes. From 'a''b'c at pos 0
            // this reads a'b and leaves pos at 6, on the c.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            ++i;  // the closing quote
            pos = i;
            return out;
        }
        out += text[i++];
    }
    // No closing quote was found, so pos ends at text.size().
    pos = i;
    return out;
}

std::string AnsiDequotedStr(std::string_view text, char quote) {
    if (text.empty() || text[0] != quote) return std::string(text);
    size_t pos = 0;
    // The final pos is dropped, and with it anything after the closing quote: "ab"cd gives ab.
    return AnsiExtractQuotedStr(text, pos, quote);
}

}  // namespace vx
