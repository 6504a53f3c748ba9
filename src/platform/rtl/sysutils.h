#pragma once
// String and number helpers with the platform's rules. Number text for files: pass
// InvariantFormatSettings() (decimal point, no locale); the default arguments follow the process settings.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/text_encoding.h"

namespace vx {

// ---- integers ----
std::string IntToStr(int64_t value);
std::string UIntToStr(uint64_t value);
// Upper-case hexadecimal, at least `digits` digits (negative values as their 64-bit two's complement).
std::string IntToHex(int64_t value, int digits = 1);

// Decimal with an optional sign, or hexadecimal as "$1F" / "0x1F"; leading blanks allowed, nothing after.
// StrToInt raises EConvertError "'x' is not a valid integer value" (also when out of 32-bit range).
bool TryStrToInt(std::string_view text, int32_t& out);
bool TryStrToInt64(std::string_view text, int64_t& out);
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t fallback);
int64_t StrToInt64Def(std::string_view text, int64_t fallback);

// ---- floats ----
// Blanks around, an optional sign, digits with the settings' decimal separator, an optional exponent;
// no thousands separators. "NAN"/"INF" are not numbers. StrToFloat raises EConvertError
// "'x' is not a valid floating point value".
bool TryStrToFloat(std::string_view text, double& out, const TFormatSettings& fs = FormatSettings());
double StrToFloat(std::string_view text, const TFormatSettings& fs = FormatSettings());
double StrToFloatDef(std::string_view text, double fallback, const TFormatSettings& fs = FormatSettings());

// "True"/"False" (any case) or a number (not 0 is true). EConvertError "'x' is not a valid boolean value".
bool TryStrToBool(std::string_view text, bool& out);
bool StrToBool(std::string_view text);
// "True"/"False" with useBoolStrs, else "-1"/"0" as the platform writes them.
std::string BoolToStr(bool value, bool useBoolStrs = false);

// ---- trimming and case ----
// Trim removes every character up to and including the space at both ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// ASCII letters only (the platform's UpperCase/LowerCase); other bytes pass unchanged.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Every Unicode letter.
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

// ASCII case-insensitive comparison; negative, 0 or positive.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Byte-wise (code point order), case-sensitive.
int CompareStr(std::string_view a, std::string_view b);
// Unicode case-insensitive comparison (case folded, then code point order).
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);

bool StartsText(std::string_view prefix, std::string_view text);  // ASCII case-insensitive
bool EndsText(std::string_view suffix, std::string_view text);

// rfReplaceAll replaces every occurrence (else the first), scanned from the left without overlap;
// rfIgnoreCase matches without regard to case (Unicode). An empty old text changes nothing.
enum TReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
constexpr TReplaceFlags operator|(TReplaceFlags a, TReplaceFlags b) {
    return static_cast<TReplaceFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
std::string StringReplace(std::string_view text, std::string_view oldText, std::string_view newText,
                          TReplaceFlags flags);

// ---- quoting ----
// 'abc' with inner quotes doubled.
std::string QuotedStr(std::string_view text);
std::string AnsiQuotedStr(std::string_view text, char quote);
// Reads a quoted text from the start of `text`: the quote pairs are undone and reading stops at the
// closing quote; a text that does not start with the quote comes back unchanged. An unclosed quote
// takes the rest.
std::string AnsiDequotedStr(std::string_view text, char quote);
// As above from `pos` on; pos moves past the closing quote. Returns "" when text[pos] is not the quote.
std::string AnsiExtractQuotedStr(std::string_view text, size_t& pos, char quote);

// ---- the checked formatter ----
// Format("%s is %d", {"a", 5}) with the platform's directives:
//   % [index:] [-] [width] [.precision] type, with type one of d u x e f g n s (any case) and "%%";
//   width and precision may be "*" (taken from the arguments).
//   d/u: integers (precision = minimum digits); x: upper-case hex; e/f/g/n: floats (f and n default to
//   2 decimals, e to 15 digits, g to 15 significant digits); s: text (precision = maximum code points).
// A directive that does not match its argument, a missing argument or a bad directive raises EConvertError
// "Format 'pattern' invalid or incompatible with argument". The pattern is interpreted here, never
// handed to printf, so outside text in it is safe.
class FormatArg {
public:
    enum class Kind { Int, UInt, Float, String };
    template <typename T, typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                                      !std::is_same_v<T, char>>>
    FormatArg(T v) : kind_(std::is_signed_v<T> ? Kind::Int : Kind::UInt) {
        if constexpr (std::is_signed_v<T>)
            i_ = v;
        else
            u_ = v;
    }
    FormatArg(bool v) : kind_(Kind::String), s_(v ? "True" : "False") {}
    FormatArg(char v) : kind_(Kind::String), s_(1, v) {}
    FormatArg(double v) : kind_(Kind::Float), f_(v) {}
    FormatArg(float v) : kind_(Kind::Float), f_(v) {}
    FormatArg(long double v) : kind_(Kind::Float), f_(static_cast<double>(v)) {}
    FormatArg(const char* v) : kind_(Kind::String), s_(v ? v : "") {}
    FormatArg(std::string_view v) : kind_(Kind::String), s_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::String), s_(v) {}

    Kind kind() const { return kind_; }
    int64_t i() const { return i_; }
    uint64_t u() const { return u_; }
    double f() const { return f_; }
    const std::string& s() const { return s_; }

private:
    Kind kind_;
    int64_t i_ = 0;
    uint64_t u_ = 0;
    double f_ = 0;
    std::string s_;
};

std::string Format(std::string_view pattern, const std::vector<FormatArg>& args,
                   const TFormatSettings& fs = FormatSettings());

}  // namespace vx
