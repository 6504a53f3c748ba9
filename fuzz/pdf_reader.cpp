// Our PDF wrapper on arbitrary bytes: poppler's errors captured, caps on the page, refusals as EEnvisionError.
// Seeds: a two-page ps2pdf file and a copy cut short.
#include "picture_fuzz.h"
#include "platform/codecs/pdf_graphic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TPdfGraphic>(data, size);
    return 0;
}
