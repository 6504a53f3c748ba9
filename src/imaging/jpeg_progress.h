#pragma once
// Running progress of a JPEG decode, encode or lossless transformation: turns the library's pass counters into
// at most one report per 500 ms, with the band of output rows decoded since the previous report.
#include <cstdint>
#include <exception>
#include <functional>

#include "imaging/detail/jpeg_guard.h"

namespace vx {

struct JpegProgressBand {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // empty while encoding
};

class TJpegProgressMonitor {
public:
    using Report = std::function<void(int percent, bool redraw, const JpegProgressBand& band)>;
    using Clock = std::function<int64_t()>;  // milliseconds

    // report may throw (EAbort cancels); the exception is kept and rethrown by Rethrow once the C frame is left.
    explicit TJpegProgressMonitor(Report report, Clock clock = {});

    // Hook and context for the C frames.
    vx_jpeg_progress_fn Function() const;
    void* Context() { return this; }

    // One call of the library's progress hook.
    void OnPass(const vx_jpeg_pass& pass);

    // After a C frame returned VX_JPEG_CANCELLED: the exception the report raised.
    bool HasError() const { return static_cast<bool>(error_); }
    [[noreturn]] void Rethrow();

    // Used by the C trampoline.
    void KeepError(std::exception_ptr error) { error_ = std::move(error); }

private:
    Report report_;
    Clock clock_;
    bool started_ = false;
    int64_t last_ = 0;
    int lastPercent_ = 0;
    unsigned lastRow_ = 0;
    std::exception_ptr error_;
};

}  // namespace vx
