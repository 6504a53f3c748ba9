#pragma once
// The two-pass contributor resampler: horizontal pass into a byte intermediate of destination width and
// source height, then the vertical pass. Works on 24-bit rows (blue, green, red) given by pointer and stride,
// so it serves the picture container as well as plain buffers.
//
// Every code path (scalar, AVX2+FMA) and every thread count gives the same bytes: each output value is the
// same chain of single-precision fused multiply-adds over its contributors in list order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/resize_filters.h"

namespace vx {

struct TBgrView {
    uint8_t* Bits = nullptr;  // first byte of row 0
    ptrdiff_t Stride = 0;     // bytes from row y to row y + 1 (negative for bottom-up pictures)
    int Width = 0;
    int Height = 0;
    uint8_t* Row(int y) const { return Bits + Stride * y; }
};

// One destination index's sources in order; weights are not normalised.
struct TContributorList {
    std::vector<int32_t> Offsets;  // start of Index in Index/Weight
    std::vector<int32_t> Index;
    std::vector<float> Weight;
    int Count(int i) const { return Offsets[i + 1] - Offsets[i]; }
};

// Progress of the resampler in the transform's terms: report(current, maximum), minimum 0.
using TResampleProgress = std::function<void(int64_t current, int64_t maximum)>;

// Builds the list of one axis from source size to destination size. The progress offset and maximum are
// those of the step that builds it.
TContributorList BuildContributors(int sourceSize, int destSize, TFilterFunction filter, float support,
                                   const TResampleProgress& progress = {}, int64_t progressBase = 0,
                                   int64_t progressMax = 0);

// Resamples Source into Dest (both already allocated). Raises EEnvisionError when the source is empty or
// the destination is narrower or lower than 2 pixels.
void ResampleBgr(const TBgrView& source, const TBgrView& dest, TFilterFunction filter, float support,
                 const TResampleProgress& progress = {});

// Code path of the inner loops. Auto takes the fastest one the processor has.
enum class TResampleKernel { Auto, Scalar, Avx2 };
void SetResampleKernel(TResampleKernel kernel);
TResampleKernel ActiveResampleKernel();  // what Auto resolves to now
bool ResampleKernelAvailable(TResampleKernel kernel);

}  // namespace vx
