// The TEpsGraphic reader on arbitrary bytes (DOS EPS headers, EPSI previews).
// Seeds: a DOS EPS around a small TIFF, a hand-written depth-1 EPSI, ghostscript's ps2epsi output.
#include "picture_fuzz.h"
#include "platform/codecs/eps_graphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TEpsGraphic>(data, size);
    return 0;
}
