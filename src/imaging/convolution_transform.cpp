/*
 * Applies a 3x3 integer kernel to each colour channel and holds the sharpen and emboss presets.
 * Convolve does the work for all of them: it copies the one-pixel border, computes inner rows in
 * parallel from an unmodified view of the source, and swaps the 24-bit result into dest. Sharpen
 * derives its centre weight and divisor from Amount before each run, while emboss sets fixed
 * values on construction.
 */
#include "imaging/convolution_transform.h"

#include <algorithm>
#include <cstring>

#include "imaging/detail/parallel_progress.h"
#include "imaging/resample.h"
#include "platform/rtl/numeric.h"

namespace vx {

void TConvolutionTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    Convolve(source, dest);
}

void TConvolutionTransform::Convolve(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    const int w = source.Width(), h = source.Height();
    // Without an inner pixel there is nothing to compute, so the picture is copied in its own
    // format.
    if (w < 3 || h < 3) {
        dest.Assign(source);
        ReportPercent(100);
        return;
    }
    TDibGraphic scratch;
    const TBgrView in = BgrRowsOf(source, scratch);  // 24-bit rows read directly, others through the reader
    TDibGraphic result;
    result.NewImage(w, h, ifTrueColor);
    result.SetPelsPerMeter(source.XPelsPerMeter(), source.YPelsPerMeter());

    // Border pixels are copied unchanged.
    std::memcpy(result.ScanLine(0), in.Row(0), size_t(w) * 3);
    std::memcpy(result.ScanLine(h - 1), in.Row(h - 1), size_t(w) * 3);
    for (int y = 1; y < h - 1; ++y) {
        std::memcpy(result.ScanLine(y), in.Row(y), 3);
        std::memcpy(result.ScanLine(y) + size_t(w - 1) * 3, in.Row(y) + size_t(w - 1) * 3, 3);
    }
    // A divisor of 0 counts as 1, which avoids dividing by zero.
    const int divisor = Divisor == 0 ? 1 : Divisor;
    const std::array<int8_t, 9> k = Kernel;
    auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* up = in.Row(y - 1);
            const uint8_t* mid = in.Row(y);
            const uint8_t* down = in.Row(y + 1);
            uint8_t* d = result.ScanLine(y);
            for (int x = 1; x < w - 1; ++x) {
                // o is the byte offset of the left neighbour, so o + 3 is the pixel's own column
                // and o + 6 the right one. At x = 1 it is 0, the start of the row.
                const int o = 3 * (x - 1);
                for (int c = 0; c < 3; ++c) {
                    const int sum = k[0] * up[o + c] + k[1] * up[o + 3 + c] + k[2] * up[o + 6 + c] + k[3] * mid[o + c] +
                                    k[4] * mid[o + 3 + c] + k[5] * mid[o + 6 + c] + k[6] * down[o + c] +
                                    k[7] * down[o + 3 + c] + k[8] * down[o + 6 + c];
                    // A negative divisor could turn a positive sum negative: clamp both ways.
                    d[3 * x + c] = sum < 0 ? 0 : ClampByte(sum / divisor);
                }
            }
        }
    };
    // Rows 1..H-2, progress with minimum 1 and maximum H-2.
    int64_t reported = 0;
    // Work items count from 0, so 1 is added to skip the top border row.
    detail::ParallelWithProgress(
        h - 2, 8, [&](int64_t lo, int64_t hi) { rows(int(lo) + 1, int(hi) + 1); },
        [&](int64_t done) {
            for (; reported < done; ++reported) Progress(reported + 1, 1, h - 2);
        });
    dest.SwapImage(result);
    ReportPercent(100);
}

TSharpenTransform::TSharpenTransform() {
    // The centre is 0 just until ApplyOnDest fills it in.
    Kernel = {-1, -2, -1, -2, 0, -2, -1, -2, -1};
}

void TSharpenTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    // Amounts above 100 would make the centre weight 12 or less and the divisor zero or negative; 100 is
    // already the strongest sharpening the preset gives.
    const int amount = std::min<int>(Amount, 100);
    // The eight neighbours add up to -12, so a divisor of centre - 12 equals the kernel's sum and
    // flat areas keep their colour. Amount 100 gives centre 15 and divisor 3; amount 20 gives 35
    // and 23; amount 0 gives 40 and 28. A smaller divisor makes the sharpening stronger, and all
    // of these values fit in int8_t.
    const int centre = static_cast<int>(Round((100 - amount) / 4.0)) + 15;
    Kernel[4] = static_cast<int8_t>(centre);
    Divisor = static_cast<int8_t>(centre - 12);
    Convolve(source, dest);
}

TEmbossTransform::TEmbossTransform() {
    // The weights add up to 1, so flat areas stay unchanged with divisor 1, and differences along
    // the diagonal stand out.
    Kernel = {-1, -1, 0, -1, 1, 1, 0, 1, 1};
    Divisor = 1;
}

}  // namespace vx
