// The TPsdGraphic reader on arbitrary bytes.
// Seeds: ImageMagick RGB (RLE, raw, with a layer), 16-bit CMYK, indexed and bitmap files.
#include "platform/codecs/psd_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::CapPictureSize();
    try {
        vx::TReadOnlyMemoryStream s(data, static_cast<int64_t>(size));
        vx::TPsdGraphic g;
        g.LoadFromStream(s);
    } catch (const vx::Exception&) {
    }
    return 0;
}
