// The TTiffGraphic reader on arbitrary bytes, and its writer on what it decoded.
// Seeds: ImageMagick LZW, Group 4, deflate palette and CMYK files, tiffcp JPEG and a two-page file,
// the two crash-tiff-* files of the codec tests; fuzz-* are fuzzer finds kept because they add coverage.
#include "platform/codecs/tiff_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TTiffGraphic>(data, size);
    vx::fuzzing::LoadAndSave<vx::TTiffGraphic>(data, size, [](vx::TTiffGraphic& g) { g.PageToLoad = -1; });
    return 0;
}
