#pragma once
// Number text: FloatToStr, FloatToStrF and FormatFloat with the platform's rules, and the currency type.
// Digits are taken at 15 significant places (7 for singles) and rounded half away from zero in decimal,
// so FormatFloat("0.00", 1.005) is "1.01" as a user expects. NaN and infinities read "NAN", "INF", "-INF".
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/exception.h"
#include "platform/rtl/format_settings.h"

namespace vx {

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// ffGeneral: shortest of fixed and scientific ("1E20", "1.5E-5"), at most precision digits.
// ffExponent: "d.dddE+dd" with precision digits and at least `digits` exponent digits.
// ffFixed / ffNumber: `digits` decimals; ffNumber adds thousands separators; more than precision integer
// digits fall back to ffGeneral.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs = FormatSettings());
inline std::string FloatToStr(double value, const TFormatSettings& fs = FormatSettings()) {
    return FloatToStrF(value, ffGeneral, 15, 0, fs);
}
inline std::string SingleToStr(float value, const TFormatSettings& fs = FormatSettings()) {
    return FloatToStrF(value, ffGeneral, 7, 0, fs);
}

// Patterns: "0" digit, "#" optional digit, "." decimal point, "," thousands grouping, "E+00"/"E-00"
// scientific, '...' and "..." literal, other characters literal; up to three sections separated by ";"
// (positive; negative, shown without its minus; zero). An empty pattern gives FloatToStr.
std::string FormatFloat(std::string_view format, double value, const TFormatSettings& fs = FormatSettings());

// The platform's currency: a 64-bit integer scaled by 10000.
struct Currency {
    int64_t Value = 0;  // ten-thousandths

    static Currency FromScaled(int64_t scaled) { return Currency{scaled}; }
    static Currency FromDouble(double value);  // rounds halves to even; EConvertError when out of range
    double ToDouble() const { return static_cast<double>(Value) / 10000.0; }
    friend bool operator==(Currency a, Currency b) { return a.Value == b.Value; }
    friend auto operator<=>(Currency a, Currency b) { return a.Value <=> b.Value; }
};

// Up to four decimals, trailing zeros dropped ("1.5", "-0.0001").
std::string CurrToStr(Currency value, const TFormatSettings& fs = FormatSettings());

}  // namespace vx
