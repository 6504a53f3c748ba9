#pragma once
// Shared body of the picture-reader fuzz targets: load the bytes with one picture class and, when that
// works, write the result back; only the project's exceptions may come out, and they are swallowed.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/stream.h"

namespace vx::fuzzing {

// Keeps every picture small enough for the fuzzer's memory limit.
inline void CapPictureSize() {
    static const bool capped = (SetMaxPicturePixels(uint64_t{1} << 22), true);
    (void)capped;
}

template <typename Graphic, typename Setup>
void LoadAndSave(const uint8_t* data, size_t size, Setup setup) {
    CapPictureSize();
    try {
        TReadOnlyMemoryStream s(data, static_cast<int64_t>(size));
        Graphic g;
        setup(g);
        g.LoadFromStream(s);
        TMemoryStream out;
        g.SaveToStream(out);
    } catch (const Exception&) {
    }
}

template <typename Graphic>
void LoadAndSave(const uint8_t* data, size_t size) {
    LoadAndSave<Graphic>(data, size, [](Graphic&) {});
}

}  // namespace vx::fuzzing
