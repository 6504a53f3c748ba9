// The TPpmGraphic reader on arbitrary bytes, and its writer on what it decoded.
// Seeds: raw and plain PPM, a 16-bit PGM (pamdepth 65535) and a dithered PBM; fuzz-* are fuzzer
// finds kept because they add coverage.
#include "platform/codecs/ppm_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TPpmGraphic>(data, size);
    return 0;
}
