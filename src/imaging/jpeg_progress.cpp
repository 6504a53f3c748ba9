#include "imaging/jpeg_progress.h"

#include <chrono>

namespace vx {

namespace {

int64_t TickCount() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TJpegProgressMonitor::Clock& DefaultClock() {
    static TJpegProgressMonitor::Clock clock = TickCount;
    return clock;
}

}  // namespace

TJpegProgressMonitor::TJpegProgressMonitor(Report report, Clock clock)
    : report_(std::move(report)), clock_(clock ? std::move(clock) : DefaultClock()) {}

void TJpegProgressMonitor::SetDefaultClock(Clock clock) {
    DefaultClock() = clock ? std::move(clock) : Clock(TickCount);
}

void TJpegProgressMonitor::OnPass(const TJpegProgress& pass) {
    const int64_t now = clock_();
    if (!started_) {
        started_ = true;
        last_ = now;
        return;
    }
    if (now - last_ < 500) return;
    last_ = now;

    TRect band;
    if (pass.Decoding) {
        band.Top = lastRow_;
        band.Right = pass.OutputWidth;
        band.Bottom = pass.OutputScanline;
        if (band.Bottom < band.Top) band.Bottom = pass.OutputHeight;  // a new pass began
    }
    const double passDone =
        pass.PassLimit > 0 ? static_cast<double>(pass.PassCounter) / static_cast<double>(pass.PassLimit) : 0.0;
    const int total = pass.TotalPasses > 0 ? pass.TotalPasses : 1;
    const int percent = static_cast<int>((passDone + pass.CompletedPasses) * 100.0 / total);
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    if (pass.Decoding) lastRow_ = pass.OutputScanline;
    if (report_) report_(percent, band.Bottom - band.Top >= 4, band);
}

}  // namespace vx
