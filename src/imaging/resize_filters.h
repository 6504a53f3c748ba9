#pragma once
// The six resampling kernels of the resizer and their supports.
#include <cstdint>

namespace vx {

enum TInterpolationFilter : uint8_t { ifTriangle, ifHermite, ifBell, ifBSpline, ifLanczos3, ifMitchell };
constexpr int kInterpolationFilterCount = 6;

using TFilterFunction = float (*)(float);

float TriangleFilter(float x);
float HermiteFilter(float x);
float BellFilter(float x);
float BSplineFilter(float x);
float Lanczos3Filter(float x);
float MitchellFilter(float x);
float Sinc(float x);

struct TResizeFilter {
    TFilterFunction Filter;
    float Support;
    const char* Name;  // for the bench harness and test names
};

extern const TResizeFilter ResizeFilterTable[kInterpolationFilterCount];

}  // namespace vx
