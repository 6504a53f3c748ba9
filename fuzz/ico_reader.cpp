// The TIconGraphic reader on arbitrary bytes, and its writer on what it decoded.
#include "platform/codecs/ico_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TIconGraphic>(data, size);
    return 0;
}
