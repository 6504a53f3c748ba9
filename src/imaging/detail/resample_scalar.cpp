// The portable inner loops: one fused multiply-add chain per output channel, contributors in list order.
#include <cmath>

#include "imaging/detail/resample_kernels.h"
#include "platform/rtl/numeric.h"

namespace vx::detail {

void HorizontalScalar(const TBgrView& source, const TBgrView& work, const TPassList& list, int y0, int y1) {
    const int dw = work.Width;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* s = source.Row(y);
        uint8_t* d = work.Row(y);
        for (int i = 0; i < dw; ++i) {
            float b = 0.0f, g = 0.0f, r = 0.0f;
            for (int n = list.Offsets[i]; n < list.Offsets[i + 1]; ++n) {
                const uint8_t* p = s + 3 * static_cast<ptrdiff_t>(list.Index[n]);
                const float w = list.Weight[n];
                b = std::fmaf(static_cast<float>(p[0]), w, b);
                g = std::fmaf(static_cast<float>(p[1]), w, g);
                r = std::fmaf(static_cast<float>(p[2]), w, r);
            }
            d[3 * i] = RoundToByte(b);
            d[3 * i + 1] = RoundToByte(g);
            d[3 * i + 2] = RoundToByte(r);
        }
    }
}

void VerticalScalar(const TBgrView& work, const TBgrView& dest, const TPassList& list, int y0, int y1) {
    const int bytes = dest.Width * 3;
    for (int y = y0; y < y1; ++y) {
        uint8_t* d = dest.Row(y);
        const int first = list.Offsets[y], last = list.Offsets[y + 1];
        for (int x = 0; x < bytes; ++x) {
            float acc = 0.0f;
            for (int n = first; n < last; ++n)
                acc = std::fmaf(static_cast<float>(work.Row(list.Index[n])[x]), list.Weight[n], acc);
            d[x] = RoundToByte(acc);
        }
    }
}

}  // namespace vx::detail
