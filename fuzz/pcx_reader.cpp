// The TPcxGraphic reader on arbitrary bytes, and its writer on what it decoded.
// Seeds: netpbm ppmtopcx (-24bit, -8bit, 4-colour planes), ImageMagick DCX, and a fuzz find whose padded
// scan line once reserved 4 GB; fuzz-* are further finds kept because they add coverage.
#include "platform/codecs/pcx_graphic.h"
#include "platform/codecs/dcx_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TPcxGraphic>(data, size);
    vx::fuzzing::LoadAndSave<vx::TDcxGraphic>(data, size);
    return 0;
}
