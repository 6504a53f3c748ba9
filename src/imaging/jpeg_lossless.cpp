#include "imaging/jpeg_lossless.h"

#include <cstdlib>
#include <memory>

#include "imaging/detail/jpeg_lossless_c.h"
#include "imaging/jpeg_errors.h"
#include "imaging/jpeg_progress.h"

namespace vx {

int LosslessOperationCode(TLosslessOperation operation) {
    return static_cast<int>(operation) + 1;
}

std::vector<uint8_t> LosslessTransformJpeg(const uint8_t* data, size_t size, TLosslessOperation operation,
                                           TJpegProgressMonitor* monitor) {
    if (operation < loFlipHorizontal || operation > loRotate270) throw EJPEG("Unknown lossless transformation");
    vx_jpeg_buffer out{nullptr, 0};
    const int status =
        vx_jpeg_lossless(data, size, static_cast<int>(operation), monitor ? monitor->Function() : nullptr,
                         monitor ? monitor->Context() : nullptr, &out);
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(out.data, &std::free);
    if (status == VX_JPEG_CANCELLED && monitor) monitor->Rethrow();
    RaiseJpegStatus(status);
    return std::vector<uint8_t>(out.data, out.data + out.size);
}

}  // namespace vx
