/*
 * Runs a lossless transformation through a C interface and returns the new file as a byte vector.
 * Progress travels back through LosslessProgressTrampoline, which stores an exception in Context
 * and stops the C code with a nonzero result; LosslessTransformJpeg then rethrows it. Other
 * failures are raised from the error code.
 */
#include "imaging/jpeg_lossless.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

#include "imaging/detail/jpeg_lossless_c.h"
#include "imaging/jpeg_errors.h"
#include "platform/graphics/dib_graphic.h"

namespace vx {

namespace {

struct Context {
    const TJpegProgressFn* progress;
    std::exception_ptr error;
};

// Called from inside libjpeg: nothing may unwind from here.
extern "C" int LosslessProgressTrampoline(void* ctx, const vx_jpeg_progress* pass) {
    auto* c = static_cast<Context*>(ctx);
    try {
        TJpegProgress p;
        p.Decoding = pass->decoding != 0;
        p.PassCounter = pass->pass_counter;
        p.PassLimit = pass->pass_limit;
        p.CompletedPasses = pass->completed_passes;
        p.TotalPasses = pass->total_passes;
        p.OutputScanline = static_cast<int>(pass->output_scanline);
        p.OutputWidth = static_cast<int>(pass->output_width);
        p.OutputHeight = static_cast<int>(pass->output_height);
        (*c->progress)(p);
        return 0;
    } catch (...) {
        c->error = std::current_exception();
        return 1;
    }
}

}  // namespace

int LosslessOperationCode(TLosslessOperation operation) {
    return static_cast<int>(operation) + 1;
}

std::vector<uint8_t> LosslessTransformJpeg(const uint8_t* data, size_t size, TLosslessOperation operation,
                                           const TJpegProgressFn& progress) {
    if (operation < loFlipHorizontal || operation > loRotate270) throw EJPEG("Unknown lossless transformation");
    vx_jpeg_limits limits{};
    limits.max_pixels = MaxPicturePixels();
    limits.max_scans = 1000;
    // Source and output coefficients: two copies of up to 3 x 2 bytes per pixel (4:4:4), and some room.
    limits.max_memory = std::max<uint64_t>(limits.max_pixels * 16, uint64_t{64} << 20);
    Context context{&progress, nullptr};
    vx_jpeg_callbacks callbacks{};
    callbacks.ctx = &context;
    // Calling an empty std::function would throw, so without a progress function no callback is
    // set.
    if (progress) callbacks.progress = LosslessProgressTrampoline;
    vx_jpeg_buffer out{nullptr, 0};
    vx_jpeg_error error{};
    const int status =
        vx_jx_lossless(data, size, static_cast<int>(operation), &limits, &callbacks, &out, &error);
    // Takes over the C buffer before anything can throw; freeing null is harmless if there is no
    // output.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(out.data, &std::free);
    // Comes first so that the handler's own exception, such as EAbort, keeps its type instead of
    // turning into a JPEG error.
    if (status == VX_JPEG_CALLBACK_ABORT && context.error) std::rethrow_exception(context.error);
    if (status != VX_JPEG_OK) {
        if (error.code == VX_JXFORM_NOTHING_LEFT) RaiseNothingLeft();
        RaiseJpegError(error.code);
    }
    return std::vector<uint8_t>(out.data, out.data + out.size);
}

}  // namespace vx
