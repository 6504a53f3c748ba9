#include "imaging/jpeg_errors.h"

namespace vx {

void RaiseJpegError(int libraryCode) {
    throw EJPEG("JPEG error #" + std::to_string(libraryCode));
}

void RaiseNothingLeft() {
    throw EJPEG(
        "The JPEG image is too small for this lossless transformation: nothing is left once the partial "
        "edge blocks are dropped");
}

}  // namespace vx
