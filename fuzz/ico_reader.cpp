// The TIconGraphic reader on arbitrary bytes, and its writer on what it decoded.
// Seeds: ImageMagick icons of a 16x16 gradient (one entry, 4 colours) and of a 32x32 one (32 and 16), an
// icon with a PNG entry; fuzz-* are fuzzer finds kept because they add coverage.
#include "platform/codecs/ico_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TIconGraphic>(data, size);
    return 0;
}
