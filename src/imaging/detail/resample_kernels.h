#pragma once
// Inner loops of the resampler, one set per code path. Each computes rows [y0, y1) of its pass.
#include "imaging/resample.h"

namespace vx::detail {

// Contributor lists with the zero-weight entries dropped (the passes skip them anyway).
struct TPassList {
    std::vector<int32_t> Offsets;
    std::vector<int32_t> Index;
    std::vector<float> Weight;
};

void HorizontalScalar(const TBgrView& source, const TBgrView& work, const TPassList& list, int y0, int y1);
void VerticalScalar(const TBgrView& work, const TBgrView& dest, const TPassList& list, int y0, int y1);

bool CpuHasAvx2Fma();
void HorizontalAvx2(const TBgrView& source, const TBgrView& work, const TPassList& list, int y0, int y1);
void VerticalAvx2(const TBgrView& work, const TBgrView& dest, const TPassList& list, int y0, int y1);

}  // namespace vx::detail
