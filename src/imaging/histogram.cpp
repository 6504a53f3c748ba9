/*
 * Counts a picture's pixels by level on several threads and reduces each colour channel to one
 * median level. DominantColorOf runs the whole chain: it turns other graphics into a bitmap, has
 * BuildHistogram count it and joins three HistogramMedian results into a colour. The threads share
 * only the total bins, which they add to under a lock.
 */
#include "imaging/histogram.h"

#include <mutex>

#include "imaging/image_transform.h"
#include "platform/rtl/parallel_for.h"

namespace vx {

THistogram BuildHistogram(const TDibGraphic& picture, bool intensity) {
    THistogram total;
    TDibGraphic scratch;
    const TBgrView rows = BgrRowsOf(picture, scratch);
    if (!rows.Bits || rows.Width <= 0 || rows.Height <= 0) return total;
    std::mutex merge;
    parallel_for(
        0, rows.Height,
        [&](int64_t y0, int64_t y1) {
            THistogram local;
            for (int64_t y = y0; y < y1; ++y) {
                const uint8_t* p = rows.Row(static_cast<int>(y));
                for (int x = 0; x < rows.Width; ++x, p += 3) {
                    ++local.Blue[p[0]];
                    ++local.Green[p[1]];
                    ++local.Red[p[2]];
                    // The weights add up to 1000, so white gives exactly 255 and the index stays
                    // within the bins; pure red gives 76245 / 1000 = 76.
                    if (intensity) ++local.Intensity[(299 * p[2] + 587 * p[1] + 114 * p[0]) / 1000];
                }
            }
            std::lock_guard guard(merge);
            for (int i = 0; i < 256; ++i) {
                total.Red[i] += local.Red[i];
                total.Green[i] += local.Green[i];
                total.Blue[i] += local.Blue[i];
                total.Intensity[i] += local.Intensity[i];
            }
        },
        64);
    total.Count = uint64_t(rows.Width) * uint64_t(rows.Height);
    return total;
}

int HistogramMedian(const std::array<uint32_t, 256>& bins, uint64_t count) {
    int level = 0;
    while (level < 255 && bins[level] == 0) ++level;
    // With 4 pixels at level 3 and 6 at level 7, half is 5; below passes it only once level 7 is
    // added, so the result is 8.
    const uint64_t half = count / 2;
    uint64_t below = 0;
    while (level < 255 && below < half) below += bins[level++];
    return level;
}

TColor DominantColorOf(const TGraphic& picture) {
    const auto* dib = dynamic_cast<const TDibGraphic*>(&picture);
    TBitmap copy;
    if (!dib) {
        if (picture.Empty()) return clBlack;
        copy.Assign(picture);
        dib = &copy;
    }
    if (dib->Empty()) return clBlack;
    const THistogram h = BuildHistogram(*dib, false);
    return RGB(HistogramMedian(h.Red, h.Count), HistogramMedian(h.Green, h.Count), HistogramMedian(h.Blue, h.Count));
}

}  // namespace vx
