/*
 * Runs a transform through one overridable step: Apply lets ApplyOnDest build a separate result,
 * then swaps it in and signals the change. Progress passes from ForRows or a transform's own loop
 * through Progress to ReportPercent, which drops repeats by means of lastPercent_, so
 * BeginProgress belongs before the first report. BgrRowsOf gives row code a 24-bit input.
 */
#include "imaging/image_transform.h"

#include <algorithm>

#include "imaging/detail/parallel_progress.h"
#include "imaging/resample.h"
#include "platform/rtl/parallel_for.h"

namespace vx {

void TImageTransform::Apply(TDibGraphic& picture) {
    // The picture takes the result only after success.
    TDibGraphic result;
    ApplyOnDest(picture, result);
    picture.SwapImage(result);
    picture.Changed();
}

void TImageTransform::ApplyOnDest(const TDibGraphic&, TDibGraphic&) {
    throw EEnvisionError("Method \"ApplyOnDest\" not implemented for " + ClassName() + " class");
}

void TImageTransform::ReportPercent(int percent) {
    if (!OnProgress) return;
    percent = std::clamp(percent, 0, 100);
    if (percent == lastPercent_) return;
    lastPercent_ = static_cast<uint8_t>(percent);
    OnProgress(*this, percent);
}

void TImageTransform::Progress(int64_t current, int64_t minimum, int64_t maximum) {
    if (!OnProgress) return;
    // Integer division rounds down: row 1 of 0..200 gives 0, row 3 of 0..4 gives 75. An empty
    // range gives 0 instead of dividing by zero.
    const int64_t percent = maximum <= minimum ? 0 : (current - minimum) * 100 / (maximum - minimum);
    ReportPercent(static_cast<int>(std::clamp<int64_t>(percent, 0, 100)));
}

void TImageTransform::BeginProgress() {
    if (!OnProgress) return;
    // 255 lies outside 0..100, so the 0 that follows cannot be dropped as a repeat.
    lastPercent_ = 255;
    ReportPercent(0);
}

void TImageTransform::ForRows(int rows, const std::function<void(int y0, int y1)>& body) {
    int64_t reported = 0;
    detail::ParallelWithProgress(
        rows, 4, [&](int64_t lo, int64_t hi) { body(static_cast<int>(lo), static_cast<int>(hi)); },
        [&](int64_t done) {
            // The counter lives across batches, so a row is reported once; the last of several
            // rows gives 100, a single row 0.
            for (; reported < done; ++reported) Progress(reported, 0, rows - 1);
        });
}

TBgrView BgrRowsOf(const TDibGraphic& picture, TDibGraphic& scratch) {
    const TDibGraphic* rows = &picture;
    if (picture.ImageFormat() != ifTrueColor) {
        scratch.NewImage(picture.Width(), picture.Height(), ifTrueColor);
        for (int y = 0; y < picture.Height(); ++y) {
            uint8_t* d = scratch.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x, d += 3) {
                const uint32_t c = picture.PixelColor(x, y);
                // The lowest byte is stored first: 0x112233 becomes 33 22 11.
                d[0] = uint8_t(c), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c >> 16);
            }
        }
        rows = &scratch;
    }
    if (rows->Empty()) return TBgrView{};
    // A true-colour picture is viewed directly, despite its const; otherwise the view points into
    // scratch, which must outlive it.
    return TBgrView{const_cast<uint8_t*>(rows->ScanLine(0)), rows->RowStride(), rows->Width(), rows->Height()};
}

}  // namespace vx
