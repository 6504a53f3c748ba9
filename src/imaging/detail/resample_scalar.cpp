// The portable inner loops: one fused multiply-add chain per output channel, contributors in list order.
#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/detail/resample_kernels.h"
#include "platform/rtl/numeric.h"

namespace vx::detail {

void HorizontalScalar(const TBgrView& source, const TBgrView& work, const TPassList& list, int y0, int y1) {
    const int dw = work.Width;
    // Four rows share each contributor list: twelve independent chains hide the latency of each step.
    constexpr int kRows = 4;
    for (int y = y0; y < y1; y += kRows) {
        const int rows = std::min(kRows, y1 - y);
        const uint8_t* s[kRows];
        for (int r = 0; r < kRows; ++r) s[r] = source.Row(y + std::min(r, rows - 1));  // spare rows repeat one
        for (int i = 0; i < dw; ++i) {
            float acc[kRows][3] = {};
            for (int n = list.Offsets[i]; n < list.Offsets[i + 1]; ++n) {
                const ptrdiff_t o = 3 * static_cast<ptrdiff_t>(list.Index[n]);
                const float w = list.Weight[n];
                for (int r = 0; r < kRows; ++r)
                    for (int c = 0; c < 3; ++c)
                        acc[r][c] = FusedMultiplyAdd(static_cast<float>(s[r][o + c]), w, acc[r][c]);
            }
            for (int r = 0; r < rows; ++r) {
                uint8_t* d = work.Row(y + r) + 3 * static_cast<ptrdiff_t>(i);
                for (int c = 0; c < 3; ++c) d[c] = RoundToByte(acc[r][c]);
            }
        }
    }
}

void VerticalScalar(const TBgrView& work, const TBgrView& dest, const TPassList& list, int y0, int y1) {
    const int bytes = dest.Width * 3;
    // One accumulator per byte of the row; contributors outside, bytes inside, so the rows stream. Each
    // accumulator still takes its contributors in list order.
    thread_local std::vector<float> acc;
    acc.resize(static_cast<size_t>(bytes));
    for (int y = y0; y < y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int n = list.Offsets[y]; n < list.Offsets[y + 1]; ++n) {
            const uint8_t* s = work.Row(list.Index[n]);
            const float w = list.Weight[n];
            for (int x = 0; x < bytes; ++x) acc[x] = FusedMultiplyAdd(static_cast<float>(s[x]), w, acc[x]);
        }
        uint8_t* d = dest.Row(y);
        for (int x = 0; x < bytes; ++x) d[x] = RoundToByte(acc[x]);
    }
}

}  // namespace vx::detail
