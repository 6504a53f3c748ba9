// The checked formatter: the pattern is read here, arguments are checked against each directive.
#include <cmath>

#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// Being noreturn, it lets the branches below end here without giving their text or number a value.
[[noreturn]] void Bad(std::string_view pattern) {
    throw EConvertError("Format '" + std::string(pattern) + "' invalid or incompatible with argument");
}

// Width counts characters, not bytes, so accented text still lines up. Text longer than the width
// is left whole, and the absent width -1 adds nothing.
std::string Pad(std::string s, int width, bool left) {
    const int len = static_cast<int>(Utf8Length(s));
    if (width > len) {
        if (left)
            s.append(width - len, ' ');
        else
            s.insert(0, width - len, ' ');
    }
    return s;
}

std::string WithMinDigits(std::string digits, int precision) {
    // The minus is set aside so that the zeros go between it and the digits: "-5" at precision 3
    // becomes "-005".
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.erase(0, 1);
    if (precision > 64) precision = 64;
    if (static_cast<int>(digits.size()) < precision) digits.insert(0, precision - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

}  // namespace

// Reads the pattern once from left to right, with i as the position in it and argIndex as the next
// argument. A directive is %[index:][-][width][.precision]type, and its arguments are taken in
// that order, so "%*.*f" uses three: width, precision, value. Arguments left over at the end are
// ignored.
std::string Format(std::string_view pattern, const std::vector<FormatArg>& args, const TFormatSettings& fs) {
    std::string out;
    size_t argIndex = 0;
    size_t i = 0;
    auto nextArg = [&]() -> const FormatArg& {
        // Checked on each use, since an index in the pattern can point anywhere.
        if (argIndex >= args.size()) Bad(pattern);
        return args[argIndex++];
    };
    // A number in the pattern or "*" (taken from the arguments); -1 when absent.
    auto readNumber = [&]() -> int {
        if (i < pattern.size() && pattern[i] == '*') {
            ++i;
            const FormatArg& a = nextArg();
            // A negative width or precision argument counts as 0, and a large one is capped
            // instead of rejected.
            if (a.kind() == FormatArg::Kind::Int)
                return a.i() < 0 ? 0 : static_cast<int>(std::min<int64_t>(a.i(), 4096));
            if (a.kind() == FormatArg::Kind::UInt) return static_cast<int>(std::min<uint64_t>(a.u(), 4096));
            Bad(pattern);
        }
        if (i >= pattern.size() || pattern[i] < '0' || pattern[i] > '9') return -1;
        int v = 0;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
            v = v * 10 + (pattern[i] - '0');
            // Testing after each digit also keeps v from overflowing on a long run of digits.
            if (v > 4096) Bad(pattern);  // a width beyond reason is a broken pattern
            ++i;
        }
        return v;
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < pattern.size() && pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index:] [-] [width]: digits first may be an index or the width.
        bool left = false;
        int width = -1;
        if (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
            const int n = readNumber();
            if (i < pattern.size() && pattern[i] == ':') {
                // Moves the shared position, so later directives go on from here: "%1:s %s" takes
                // arguments 1 and 2, counted from 0.
                argIndex = static_cast<size_t>(n);
                ++i;
            } else {
                width = n;
            }
        }
        // Runs when no width has been read yet: after an index, as in "%0:-8d", or when the
        // directive starts with "-" or "*". In "%8d" the 8 was already taken as the width.
        if (width < 0) {
            if (i < pattern.size() && pattern[i] == '-') {
                left = true;
                ++i;
            }
            width = readNumber();
        }
        int precision = -1;
        if (i < pattern.size() && pattern[i] == '.') {
            ++i;
            precision = readNumber();
            // A point with no number after it means precision 0, which differs from no point at
            // all (-1, the default of the type).
            if (precision < 0) precision = 0;
        }
        // The pattern ended inside a directive, as with a single "%" at its end.
        if (i >= pattern.size()) Bad(pattern);
        // Types match in either case. The cast is needed because tolower is undefined for negative
        // char values.
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i++])));
        std::string text;
        switch (type) {
            case 'd':
            case 'u': {
                const FormatArg& a = nextArg();
                if (a.kind() == FormatArg::Kind::Int) {
                    const int64_t v = a.i();
                    // A negative integer under "u" shows its low 32 bits as unsigned: -1 becomes
                    // 4294967295.
                    text = type == 'u' && v < 0 ? UIntToStr(static_cast<uint32_t>(v)) : IntToStr(v);
                } else if (a.kind() == FormatArg::Kind::UInt) {
                    text = UIntToStr(a.u());
                } else {
                    Bad(pattern);
                }
                // For whole numbers precision is a minimum digit count, not a number of decimals.
                if (precision >= 0) text = WithMinDigits(text, precision);
                break;
            }
            case 'x': {
                const FormatArg& a = nextArg();
                if (a.kind() == FormatArg::Kind::Int)
                    text = IntToHex(a.i(), precision < 0 ? 1 : precision);
                else if (a.kind() == FormatArg::Kind::UInt)
                    text = IntToHex(static_cast<int64_t>(a.u()), precision < 0 ? 1 : precision);
                else
                    Bad(pattern);
                break;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n': {
                // There is no conversion from integers: an Int or UInt argument here throws, just
                // as a Float does under "d".
                const FormatArg& a = nextArg();
                double v;
                if (a.kind() == FormatArg::Kind::Float)
                    v = a.f();
                else
                    Bad(pattern);
                if (type == 'e')
                    text = FloatToStrF(v, ffExponent, precision < 0 ? 15 : std::max(1, precision), 3, fs);
                else if (type == 'f')
                    text = FloatToStrF(v, ffFixed, 18, precision < 0 ? 2 : precision, fs);
                else if (type == 'n')
                    text = FloatToStrF(v, ffNumber, 18, precision < 0 ? 2 : precision, fs);
                else
                    text = FloatToStrF(v, ffGeneral, precision < 0 ? 15 : std::max(1, precision), 3, fs);
                break;
            }
            case 's': {
                const FormatArg& a = nextArg();
                if (a.kind() != FormatArg::Kind::String) Bad(pattern);
                // For text, precision is an upper limit, while width below still pads the
                // shortened result.
                text = precision >= 0 ? Utf8Left(a.s(), static_cast<size_t>(precision)) : a.s();
                break;
            }
            default:
                Bad(pattern);
        }
        out += Pad(std::move(text), width, left);
    }
    return out;
}

}  // namespace vx
