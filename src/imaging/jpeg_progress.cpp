/*
 * Turns the library's pass callbacks into throttled calls of a report function. The library calls
 * the trampoline with the monitor as context, the trampoline calls OnPass, and OnPass decides from
 * the clock and the last percentage whether to report. An exception from the report is kept in the
 * monitor while the C code is told to stop, and Rethrow raises it again on the C++ side.
 */
#include "imaging/jpeg_progress.h"

#include <chrono>

#include "platform/rtl/exception.h"

namespace vx {

namespace {

int64_t TickCount() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Called from inside libjpeg: nothing may unwind from here.
extern "C" int JpegProgressTrampoline(void* ctx, const vx_jpeg_pass* pass) {
    auto* monitor = static_cast<TJpegProgressMonitor*>(ctx);
    try {
        monitor->OnPass(*pass);
        return 0;
    } catch (...) {
        monitor->KeepError(std::current_exception());
        return 1;
    }
}

}  // namespace

TJpegProgressMonitor::TJpegProgressMonitor(Report report, Clock clock)
    : report_(std::move(report)), clock_(clock ? std::move(clock) : Clock(TickCount)) {}

vx_jpeg_progress_fn TJpegProgressMonitor::Function() const {
    return report_ ? JpegProgressTrampoline : nullptr;
}

void TJpegProgressMonitor::OnPass(const vx_jpeg_pass& pass) {
    const int64_t now = clock_();
    // The first call only starts the clock, so work done within 500 ms gives no report.
    if (!started_) {
        started_ = true;
        last_ = now;
        return;
    }
    if (now - last_ < 500) return;
    last_ = now;

    JpegProgressBand band;
    if (pass.decoding) {
        band.Top = static_cast<int>(lastRow_);
        band.Right = static_cast<int>(pass.output_width);
        band.Bottom = static_cast<int>(pass.output_scanline);
        if (band.Bottom < band.Top) band.Bottom = static_cast<int>(pass.output_height);  // a new pass began
    }
    const double passDone =
        pass.pass_limit > 0 ? static_cast<double>(pass.pass_counter) / static_cast<double>(pass.pass_limit) : 0.0;
    const int total = pass.total_passes > 0 ? pass.total_passes : 1;
    // With 2 passes, 1 of them completed and the current one at 50 of 100, this gives (0.5 + 1) *
    // 100 / 2 = 75.
    const int percent = static_cast<int>((passDone + pass.completed_passes) * 100.0 / total);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    // Moves on only when a report goes out, so a call that returned earlier leaves its rows to the
    // next band.
    if (pass.decoding) lastRow_ = pass.output_scanline;
    report_(percent, band.Bottom - band.Top >= 4, band);
}

void TJpegProgressMonitor::Rethrow() {
    if (error_) std::rethrow_exception(error_);
    throw EAbort("Operation aborted");
}

}  // namespace vx
