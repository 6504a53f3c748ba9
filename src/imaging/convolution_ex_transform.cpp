/*
 * Convolves a picture with the centre 3x3, 5x5 or 7x7 cells of a 49-cell kernel and writes a
 * 24-bit result. ApplyOnDest copies the border, computes the inner rows in parallel from the
 * source view, and swaps the finished picture into dest. SetKernel3 places a small kernel in the
 * middle of the grid, which is how the blur preset sets itself up.
 */
#include "imaging/convolution_ex_transform.h"

#include <cstring>

#include "imaging/detail/parallel_progress.h"
#include "platform/rtl/numeric.h"

namespace vx {

// The offset of 2 centres the 3x3 block in the 7x7 grid: its middle weight, r = c = 1, lands at 3
// * 7 + 3 = 24, the middle of 49 cells.
void TConvolutionTransformEx::SetKernel3(const std::array<int16_t, 9>& weights) {
    Kernel.fill(0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) Kernel[(r + 2) * 7 + c + 2] = weights[r * 3 + c];
}

void TConvolutionTransformEx::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    if (KernelSize > 2) throw EEnvisionError("Incorrect filter size");
    // The radius is 1, 2 or 3, giving a window of 2r + 1 pixels a side.
    const int r = KernelSize + 1;
    const int w = source.Width(), h = source.Height();
    BeginProgress();
    // A picture smaller than the window has no inner pixel, so it is copied whole and keeps its
    // own format.
    if (w < 2 * r + 1 || h < 2 * r + 1) {
        dest.Assign(source);
        ReportPercent(100);
        return;
    }
    TDibGraphic scratch;
    const TBgrView in = BgrRowsOf(source, scratch);
    TDibGraphic result;
    result.NewImage(w, h, ifTrueColor);
    result.SetPelsPerMeter(source.XPelsPerMeter(), source.YPelsPerMeter());
    // The border of width r is copied unchanged.
    for (int y = 0; y < h; ++y) {
        if (y < r || y >= h - r) {
            std::memcpy(result.ScanLine(y), in.Row(y), size_t(w) * 3);
        } else {
            std::memcpy(result.ScanLine(y), in.Row(y), size_t(r) * 3);
            std::memcpy(result.ScanLine(y) + size_t(w - r) * 3, in.Row(y) + size_t(w - r) * 3, size_t(r) * 3);
        }
    }
    // A divisor of 0 counts as 1.
    const double divisor = Divisor == 0 ? 1.0 : Divisor;
    const double bias = Bias;
    const std::array<int16_t, 49> k = Kernel;
    auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* d = result.ScanLine(y);
            for (int x = r; x < w - r; ++x) {
                // Integer products sum exactly; the division and the bias are in double.
                int64_t sum[3] = {0, 0, 0};
                for (int dy = -r; dy <= r; ++dy) {
                    const uint8_t* s = in.Row(y + dy);
                    for (int dx = -r; dx <= r; ++dx) {
                        // The offset 3 is fixed whatever the radius, so smaller windows read the
                        // centre cells: radius 1 uses grid rows and columns 2 to 4.
                        const int weight = k[(dy + 3) * 7 + dx + 3];
                        const uint8_t* p = s + 3 * (x + dx);
                        sum[0] += weight * p[0], sum[1] += weight * p[1], sum[2] += weight * p[2];
                    }
                }
                for (int c = 0; c < 3; ++c) {
                    const double v = static_cast<double>(sum[c]) / divisor + bias;
                    // Clamping comes before the cast, because converting an out-of-range double to
                    // a byte is undefined. Fractions are dropped: 99.9 becomes 99.
                    d[3 * x + c] = v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(Trunc(v));
                }
            }
        }
    };
    // Inner rows r..h-r-1; progress by row with maximum h - 1.
    int64_t reported = 0;
    detail::ParallelWithProgress(
        h - 2 * r, 8, [&](int64_t lo, int64_t hi) { rows(int(lo) + r, int(hi) + r); },
        [&](int64_t done) {
            // done is a running total, so the loop reports just the rows finished since the last
            // call.
            for (; reported < done; ++reported) Progress(reported + r, 0, h - 1);
        });
    dest.SwapImage(result);
    ReportPercent(100);
}

TBlurTransform::TBlurTransform() {
    // The weights add up to the divisor 16, so areas of one colour keep their value.
    SetKernel3({1, 2, 1, 2, 4, 2, 1, 2, 1});
    Divisor = 16;
    Bias = 0;
    KernelSize = 0;
    Name = "Blur Standard";
}

}  // namespace vx
