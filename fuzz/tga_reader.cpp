// The TTargaGraphic reader on arbitrary bytes, and its writer on what it decoded.
// Seeds: ImageMagick RLE true colour and grey, netpbm ppmtotga -cmap; fuzz-* are fuzzer finds
// kept because they add coverage.
#include "platform/codecs/tga_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TTargaGraphic>(data, size);
    return 0;
}
