// Feeds arbitrary bytes to the TTiffGraphic reader (and what it decodes back through its writer); every failure
// must be one of the project's exceptions.
#include <cstddef>
#include <cstdint>

#include "platform/codecs/tiff_graphic.h"
#include "platform/rtl/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool capped = (vx::SetMaxPicturePixels(uint64_t{1} << 22), true);
    (void)capped;
    try {
        vx::TReadOnlyMemoryStream s(data, static_cast<int64_t>(size));
        vx::TTiffGraphic g;
        g.LoadFromStream(s);
        vx::TMemoryStream out;
        g.SaveToStream(out);
    } catch (const vx::Exception&) {
    }
    try {
        vx::TReadOnlyMemoryStream s(data, static_cast<int64_t>(size));
        if (vx::TTiffGraphic::PageCount(s) > 1) {
            vx::TTiffGraphic last;
            last.PageToLoad = -1;
            last.LoadFromStream(s);
        }
    } catch (const vx::Exception&) {
    }
    return 0;
}
