// Fuzz target: the PNG decoder, with and without alpha.
#include <cstddef>
#include <cstdint>

#include "platform/codecs/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::SetMaxPicturePixels(1 << 20);  // small frames keep runs fast and memory low
    try {
        vx::TDibGraphic g;
        vx::TPngDecodeOptions o;
        o.KeepAlpha = size & 1;
        vx::DecodePng(data, size, g, o);
    } catch (const vx::Exception&) {
    }
    return 0;
}
