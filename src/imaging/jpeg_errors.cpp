/*
 * Maps a status number to an exception: success returns, a cancel becomes EAbort, and the rest
 * become EJPEG with a text.
 */
#include "imaging/jpeg_errors.h"

#include "imaging/detail/jpeg_guard.h"

namespace vx {

void RaiseJpegStatus(int status) {
    switch (status) {
        case VX_JPEG_OK:
            return;
        case VX_JPEG_CANCELLED:
            // A different type from EJPEG, so callers can handle a cancel apart from a failure.
            throw EAbort("Operation aborted");
        case VX_JPEG_TOO_LARGE:
            throw EJPEG("JPEG image too large: more than " + std::to_string(VX_JPEG_MAX_PIXELS) + " pixels");
        case VX_JPEG_TOO_MANY_SCANS:
            throw EJPEG("JPEG file has more than " + std::to_string(VX_JPEG_MAX_SCANS) + " scans");
        case VX_JPEG_NOTHING_LEFT:
            throw EJPEG(
                "JPEG image too small for this lossless transformation: nothing is left once the partial "
                "edge blocks are dropped");
        // Other numbers go into the text unchanged: 42 gives "JPEG error #42".
        default:
            throw EJPEG("JPEG error #" + std::to_string(status));
    }
}

}  // namespace vx
