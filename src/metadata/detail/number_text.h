#pragma once
// Locale-free number texts for the dictionary's display values: "." as decimal separator whatever the
// process locale (Qt sets LC_ALL from the environment, so printf's %f is not safe here).
#include <cstdint>
#include <optional>
#include <string>

namespace vx::detail {

// FloatToStr's shape: up to 15 significant digits, no trailing zeros, "E" exponent when needed.
std::string FloatText(double value);
// A fixed-point text with the given number of decimals.
std::string FixedText(double value, int decimals);
// Strict text-to-number conversions (whole text, surrounding blanks allowed); empty when not a number.
std::optional<int64_t> TextToInteger(const std::string& text);
std::optional<double> TextToFloat(const std::string& text);

// The argument kinds a table format takes.
enum class FormatArgKind { Text, Integer, Real };
// Applies a format with exactly one "%[-][width][.prec](s|d|f)" spec ("%%" allowed) to one value.
// Returns empty when the format does not have that shape or does not take that kind.
std::optional<std::string> ApplyValueFormat(const std::string& format, FormatArgKind kind, const std::string& text,
                                            int64_t integer, double real);

}  // namespace vx::detail
