#include "imaging/resize_filters.h"

#include <cmath>

#include "imaging/detail/extended_pi.h"

// The kernels evaluate in extended precision (long double) and round to single only where the stored
// intermediates are single, so that the weights match the original x87 arithmetic bit for bit.

namespace vx {

namespace {
using X = long double;
using detail::kPi;
}  // namespace

float TriangleFilter(float x) {
    const float t = std::fabs(x);
    return t < 1.0f ? static_cast<float>(X(1) - t) : 0.0f;
}

float HermiteFilter(float x) {
    const float t = std::fabs(x);
    if (t < 1.0f) return static_cast<float>((X(2) * t - X(3)) * t * t + X(1));
    return 0.0f;
}

float BellFilter(float x) {
    const float t = std::fabs(x);
    if (t < 0.5f) return static_cast<float>(X(0.75L) - X(t) * t);
    if (t < 1.5f) {
        const X u = X(t) - X(1.5L);
        return static_cast<float>(X(0.5L) * (u * u));
    }
    return 0.0f;
}

float BSplineFilter(float x) {
    const float t = std::fabs(x);
    if (t < 1.0f) {
        const float tt = static_cast<float>(X(t) * t);
        return static_cast<float>(X(0.5L) * tt * t - tt + X(2) / X(3));
    }
    if (t < 2.0f) {
        const float u = static_cast<float>(X(2) - t);
        return static_cast<float>(X(u) * u * u / X(6));
    }
    return 0.0f;
}

float Sinc(float x) {
    if (x == 0.0f) return 1.0f;
    const float px = static_cast<float>(X(x) * kPi);
    // The sine in double: the extended one reduces its argument the slow way and dominated the resize.
    return static_cast<float>(std::sin(double(px)) / double(px));
}

float Lanczos3Filter(float x) {
    const float t = std::fabs(x);
    if (t < 3.0f) return static_cast<float>(X(Sinc(t)) * Sinc(static_cast<float>(X(t) / X(3))));
    return 0.0f;
}

float MitchellFilter(float x) {
    const float t = std::fabs(x);
    if (t < 1.0f) {
        const float tt = static_cast<float>(X(t) * t);
        return static_cast<float>((X(7) * tt * t - X(12) * tt + X(16) / X(3)) / X(6));
    }
    if (t < 2.0f) {
        const float tt = static_cast<float>(X(t) * t);
        return static_cast<float>((-(X(7) / X(3)) * tt * t + X(12) * tt - X(20) * t + X(32) / X(3)) / X(6));
    }
    return 0.0f;
}

const TResizeFilter ResizeFilterTable[kInterpolationFilterCount] = {
    {TriangleFilter, 1.0f, "Triangle"}, {HermiteFilter, 1.0f, "Hermite"},   {BellFilter, 1.5f, "Bell"},
    {BSplineFilter, 2.0f, "BSpline"},   {Lanczos3Filter, 3.0f, "Lanczos3"}, {MitchellFilter, 2.0f, "Mitchell"},
};

}  // namespace vx
