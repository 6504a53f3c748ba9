// The TBitmapGraphic reader on arbitrary bytes, and its writer on what it decoded.
// Seeds: a 6x5 ImageMagick gradient as BMP3 24-bit, BMP3 RLE8 (-colors 8), RGB565 bit fields and an OS/2
// monochrome bitmap; fuzz-* are fuzzer finds kept because they add coverage.
#include "platform/codecs/bmp_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TBitmapGraphic>(data, size);
    return 0;
}
