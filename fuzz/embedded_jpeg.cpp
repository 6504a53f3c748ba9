// The embedded-JPEG scan on arbitrary bytes, forward and backward.
// Seeds: junk around a small and a large JPEG, a cut JPEG, a JPEG holding another in its APP1 segment.
#include "imaging/embedded_jpeg.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::CapPictureSize();
    for (bool backward : {false, true}) {
        try {
            vx::TReadOnlyMemoryStream s(data, static_cast<int64_t>(size));
            vx::TDibGraphic target;
            int64_t start = 0, end = 0;
            vx::FindEmbeddedJpeg(s, start, end, target, backward ? 0 : 100, backward);
        } catch (const vx::Exception&) {
        }
    }
    return 0;
}
