/*
 * Turns numbers into text and back, and applies a printf-like format to a single value. The
 * conversions rest on std::to_chars and std::from_chars, which ignore the locale, so the decimal
 * separator is a point. FixedText falls back on FloatText for what it cannot write, and
 * ApplyValueFormat uses FixedText for real values. A text or format that does not fit comes back
 * as an empty optional.
 */
#include "metadata/detail/number_text.h"

#include <charconv>
#include <cmath>
#include <cctype>
#include <cstdlib>

namespace vx::detail {

std::string FloatText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buf[64];
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as "0.3".
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    auto e = s.find('e');
    if (e == std::string::npos) return s;
    // "1.5e-05" -> "1.5E-5"
    std::string mant = s.substr(0, e), exp = s.substr(e + 1);
    // Only a minus survives, and leading zeros go: "1e+20" becomes "1E20".
    std::string sign;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        if (exp[0] == '-') sign = "-";
        exp.erase(0, 1);
    }
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    return mant + "E" + sign + exp;
}

std::string FixedText(double value, int decimals) {
    if (!std::isfinite(value)) return FloatText(value);
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit; beyond that to_chars reports an error and FloatText answers.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return FloatText(value);
    return std::string(buf, r.ptr);
}

namespace {
std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}
}  // namespace

std::optional<int64_t> TextToInteger(const std::string& text) {
    std::string t = TrimBlanks(text);
    if (t.empty()) return std::nullopt;
    const char* b = t.data();
    // std::from_chars accepts a minus but no leading plus, so the plus is stepped over here.
    if (*b == '+') ++b;
    int64_t v = 0;
    auto r = std::from_chars(b, t.data() + t.size(), v);
    // Both tests matter: an out-of-range number sets ec, while "12x" parses as 12 and shows only
    // in the end pointer.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<double> TextToFloat(const std::string& text) {
    std::string t = TrimBlanks(text);
    if (t.empty()) return std::nullopt;
    const char* b = t.data();
    if (*b == '+') ++b;
    double v = 0;
    auto r = std::from_chars(b, t.data() + t.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<std::string> ApplyValueFormat(const std::string& format, FormatArgKind kind, const std::string& text,
                                            int64_t integer, double real) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // There is one value to give, so a second conversion refuses the whole format.
        if (used) return std::nullopt;
        size_t j = i + 1;
        bool left = false;
        if (j < format.size() && format[j] == '-') left = true, ++j;
        int width = 0, prec = -1;
        // Reading stops once the width reaches 1000, which keeps it from overflowing: in "%12345d"
        // the 5 is then taken as the conversion letter and the format is refused.
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && width < 1000)
            width = width * 10 + (format[j++] - '0');
        if (j < format.size() && format[j] == '.') {
            ++j;
            prec = 0;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && prec < 100)
                prec = prec * 10 + (format[j++] - '0');
        }
        if (j >= format.size()) return std::nullopt;
        char conv = format[j];
        std::string piece;
        if (conv == 's' && kind == FormatArgKind::Text) {
            piece = prec >= 0 && static_cast<size_t>(prec) < text.size() ? text.substr(0, prec) : text;
        } else if (conv == 'd' && kind == FormatArgKind::Integer) {
            // Negated as unsigned, because the smallest int64_t has no positive counterpart. The
            // sign goes on after zero padding, so -7 under "%.3d" gives "-007".
            uint64_t magnitude = integer < 0 ? 0 - static_cast<uint64_t>(integer) : static_cast<uint64_t>(integer);
            piece = std::to_string(magnitude);
            if (prec > 0 && piece.size() < static_cast<size_t>(prec)) piece.insert(0, prec - piece.size(), '0');
            if (integer < 0) piece.insert(piece.begin(), '-');
        } else if (conv == 'f' && kind == FormatArgKind::Real) {
            piece = FixedText(real, prec < 0 ? 2 : prec);
        } else {
            return std::nullopt;
        }
        if (static_cast<int>(piece.size()) < width) {
            std::string pad(width - piece.size(), ' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
        used = true;
        // Resumes at the conversion letter, which the loop's own increment then passes.
        i = j;
    }
    return out;
}

}  // namespace vx::detail
