#pragma once
// The arithmetic rules the whole system shares. Nothing else rounds its own way.
//  - Round: halves to even (Delphi's banker's rounding).
//  - Trunc, div, mod: toward zero (C++'s own / and % on integers already do this).
//  - MulDiv: Win32 semantics: 64-bit product, halves away from zero, -1 on a zero divisor or overflow.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vx {

// Delphi Round: nearest integer, halves to even. Assumes the default FE_TONEAREST mode.
inline int64_t Round(double x) { return static_cast<int64_t>(std::nearbyint(x)); }
inline int64_t Round(long double x) { return static_cast<int64_t>(std::nearbyintl(x)); }
inline int64_t Round(float x) { return static_cast<int64_t>(std::nearbyintf(x)); }

// Delphi Trunc: toward zero.
inline int64_t Trunc(double x) { return static_cast<int64_t>(std::trunc(x)); }
inline int64_t Trunc(long double x) { return static_cast<int64_t>(std::truncl(x)); }
inline int64_t Trunc(float x) { return static_cast<int64_t>(std::truncf(x)); }

inline double Frac(double x) { return x - std::trunc(x); }

// Win32 MulDiv: a * b / c with a 64-bit intermediate, rounded half away from zero.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const bool negative = (p < 0) != (c < 0);
    const uint64_t ap = p < 0 ? 0 - static_cast<uint64_t>(p) : static_cast<uint64_t>(p);
    const uint64_t ac = c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
    const uint64_t q = (ap + ac / 2) / ac;
    if (q > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1u : 0u)) return -1;
    return negative ? static_cast<int32_t>(0 - static_cast<int64_t>(q)) : static_cast<int32_t>(q);
}

template <typename T>
constexpr T EnsureRange(T value, T lo, T hi) {
    return value < lo ? lo : (value > hi ? hi : value);
}

constexpr uint8_t ClampByte(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Rounds like Round, then clamps to 0..255 (the usual end of a pixel computation).
inline uint8_t RoundToByte(double x) {
    if (!(x > 0.0)) return 0;  // also catches NaN
    if (x >= 255.0) return 255;
    return static_cast<uint8_t>(std::nearbyint(x));
}
inline uint8_t RoundToByte(float x) {
    if (!(x > 0.0f)) return 0;
    if (x >= 255.0f) return 255;
    return static_cast<uint8_t>(std::nearbyintf(x));
}

// Overflow-checked size arithmetic for readers of outside data: false when the result does not fit.
inline bool CheckedMul(uint64_t a, uint64_t b, uint64_t& out) { return !__builtin_mul_overflow(a, b, &out); }
inline bool CheckedAdd(uint64_t a, uint64_t b, uint64_t& out) { return !__builtin_add_overflow(a, b, &out); }

}  // namespace vx
