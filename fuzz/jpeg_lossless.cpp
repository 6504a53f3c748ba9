// Lossless JPEG transformations over arbitrary bytes: every operation, each must fail cleanly or produce a file
// that can be transformed again.
#include <cstddef>
#include <cstdint>

#include "imaging/jpeg_lossless.h"
#include "platform/rtl/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto op = static_cast<vx::TLosslessOperation>(size % 7);
    try {
        const std::vector<uint8_t> out = vx::LosslessTransformJpeg(data, size, op);
        vx::LosslessTransformJpeg(out.data(), out.size(), vx::loTranspose);
    } catch (const vx::Exception&) {
    }
    return 0;
}
