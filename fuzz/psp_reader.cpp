// The TPspGraphic reader on arbitrary bytes.
// Seeds: the test writer's files of both layouts: RLE layers with a mask, deflated layers, a full composite.
#include "platform/codecs/psp_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::CapPictureSize();
    try {
        vx::TReadOnlyMemoryStream s(data, static_cast<int64_t>(size));
        vx::TPspGraphic g;
        g.LoadFromStream(s);
    } catch (const vx::Exception&) {
    }
    return 0;
}
