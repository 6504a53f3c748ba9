#pragma once
// Number texts of the dictionary's display values, always with the invariant settings ("." as decimal
// separator whatever the user's locale), over the runtime's converters and checked formatter.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/float_format.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"

namespace vx::detail {

inline std::string FloatText(double value) {
    return FloatToStr(value, InvariantFormatSettings());
}

inline std::string FixedText(double value, int decimals) {
    return Format("%.*f", {decimals, value}, InvariantFormatSettings());
}

inline std::optional<int64_t> TextToInteger(const std::string& text) {
    int64_t v = 0;
    if (!TryStrToInt64(Trim(text), v)) return std::nullopt;
    return v;
}

inline std::optional<double> TextToFloat(const std::string& text) {
    double v = 0;
    if (!TryStrToFloat(Trim(text), v, InvariantFormatSettings())) return std::nullopt;
    return v;
}

// One table format applied to one value; empty when the format does not take it.
template <typename T>
std::optional<std::string> ApplyValueFormat(const std::string& format, T value) {
    try {
        return Format(format, {value}, InvariantFormatSettings());
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

}  // namespace vx::detail
