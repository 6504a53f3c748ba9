#pragma once
// Pi in the extended precision the picture arithmetic is carried out in. M_PI is a double: converting it
// to long double keeps its error (about 1e-16), which moves results that should sit exactly on a half,
// such as 63 x cos(pi / 3) or a position times sin 30 degrees, off it before they are rounded.

namespace vx::detail {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

}  // namespace vx::detail
