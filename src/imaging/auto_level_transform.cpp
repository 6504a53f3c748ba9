#include <algorithm>

#include "imaging/detail/work_bitmap.h"
#include "imaging/histogram.h"
#include "imaging/level_transforms.h"
#include "platform/rtl/numeric.h"

namespace vx {

namespace {

// The first level whose share of pixels at or below it reaches percent, at most 254.
int LevelAt(const std::array<uint32_t, 256>& bins, uint64_t count, double percent) {
    uint64_t below = 0;
    for (int level = 0; level < 254; ++level) {
        below += bins[static_cast<size_t>(level)];
        if (static_cast<double>(below) / static_cast<double>(count) >= percent / 100) return level;
    }
    return 254;
}

}  // namespace

void TAutoLevelTransform::Apply(TDibGraphic& picture) {
    if (picture.Empty()) return;
    BeginProgress();
    TDibGraphic a;
    detail::MakeTrueColorCopy(picture, a);
    // Channel 0 is the intensity, then red, green, blue.
    const THistogram histogram = BuildHistogram(a);
    const std::array<const std::array<uint32_t, 256>*, 4> bins{&histogram.Intensity, &histogram.Red, &histogram.Green,
                                                               &histogram.Blue};
    for (size_t ch = 0; ch < 4; ++ch) {
        const int lo = LevelAt(*bins[ch], histogram.Count, LowPercent);
        const int hi = LevelAt(*bins[ch], histogram.Count, HighPercent);
        const int range = hi - lo;
        low_[ch] = lo;
        factor_[ch] = range == 0 ? 1.0 : (range + static_cast<double>(Round((255 - range) * Strength))) / range;
    }
    // Per colour channel (red, green, blue = 1, 2, 3): the factor mixed with the overall one, and the
    // lower level halfway between the channel's and the overall one.
    std::array<double, 4> k{}, offset{};
    const TAutoLevelColor colours[4] = {alcRed, alcRed, alcGreen, alcBlue};
    for (size_t ch = 1; ch < 4; ++ch) {
        const TAutoLevelColorValue* item = FindLevel(colors_.get(), colours[ch]);
        const int percent = item ? item->Level : LevelPercent;
        k[ch] = (AdjustByPercent(percent, factor_[0]) + factor_[ch]) / 2;
        offset[ch] = (low_[0] + low_[ch]) / 2.0;
    }
    std::array<std::array<uint8_t, 256>, 3> table{};  // blue, green, red
    for (int v = 0; v < 256; ++v) {
        table[2][v] = RoundToByte(k[1] * (v - offset[1]));
        table[1][v] = RoundToByte(k[2] * (v - offset[2]));
        table[0][v] = RoundToByte(k[3] * (v - offset[3]));
    }
    TDibGraphic b;
    b.NewImage(a.Width(), a.Height(), ifTrueColor);
    b.SetPelsPerMeter(a.XPelsPerMeter(), a.YPelsPerMeter());
    const int w = a.Width();
    ForRows(a.Height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* s = a.ScanLine(y);
            uint8_t* d = b.ScanLine(y);
            for (int x = 0; x < 3 * w; x += 3)
                d[x] = table[0][s[x]], d[x + 1] = table[1][s[x + 1]], d[x + 2] = table[2][s[x + 2]];
        }
    });
    ReportPercent(100);
    detail::TakeResult(picture, b);
}

}  // namespace vx
