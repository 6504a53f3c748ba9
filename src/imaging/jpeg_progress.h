#pragma once
// Running progress of a JPEG decode, encode or lossless transformation: turns the library's pass counters into
// at most one report per 500 ms, with the band of output rows decoded since the previous report.
#include <cstdint>
#include <functional>

#include "platform/codecs/jpeg_codec.h"

namespace vx {

class TJpegProgressMonitor {
public:
    // percent 0..100, redraw, the band of rows (empty while encoding). May throw: EAbort cancels.
    using Report = std::function<void(int percent, bool redraw, const TRect& band)>;
    using Clock = std::function<int64_t()>;  // milliseconds

    // Without a clock the monitor reads the process-wide one (the system's tick count unless replaced).
    explicit TJpegProgressMonitor(Report report, Clock clock = {});

    // Replaces the process-wide clock (tests drive time with it); an empty clock restores the system's.
    static void SetDefaultClock(Clock clock);

    // One call of the library's progress hook.
    void OnPass(const TJpegProgress& pass);
    // As the codec module takes it.
    TJpegProgressFn Function() {
        return [this](const TJpegProgress& pass) { OnPass(pass); };
    }

private:
    Report report_;
    Clock clock_;
    bool started_ = false;
    int64_t last_ = 0;
    int lastPercent_ = 0;
    int lastRow_ = 0;
};

}  // namespace vx
