// The TGifGraphic reader on arbitrary bytes, and its writer on what it decoded.
// Seeds: ImageMagick single-frame, transparent, three-frame and optimised (dispose Background) GIFs, forty
// one-pixel frames to be undone, the off-screen restoring frame of a crash test; fuzz-* are fuzzer finds
// kept because they add coverage.
#include "platform/codecs/gif_graphic.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::LoadAndSave<vx::TGifGraphic>(data, size);
    return 0;
}
