// Fuzz target: the JPEG header reader and decoder, in the layouts the picture classes ask for.
#include <cstddef>
#include <cstdint>

#include "platform/codecs/jpeg_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::SetMaxPicturePixels(1 << 22);  // small frames keep runs fast; the cap itself is under test
    try {
        const vx::TJpegHeader h = vx::ReadJpegHeader(data, size);
        vx::TDibGraphic g;
        vx::TJpegDecodeOptions o;
        if (h.IsCmyk && (size & 1)) o.Output = vx::TJpegOutput::BGRK;
        if (!h.IsCmyk && (size % 7) == 3) {
            o.Output = vx::TJpegOutput::Indexed;
            o.Colors = 32;
        }
        if ((size % 5) == 1) o.ScaleDenom = 4;
        vx::DecodeJpeg(data, size, g, o);
    } catch (const vx::Exception&) {
    }
    return 0;
}
