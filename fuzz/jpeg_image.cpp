// TJPEGImage over arbitrary bytes: as a file (load, decode, transform, save) and as model-file data (a byte
// count and the bytes). Every failure must be one of the project's exceptions.
#include <cstddef>
#include <cstdint>

#include "imaging/jpeg_image.h"
#include "platform/rtl/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::SetMaxPicturePixels(uint64_t{1} << 22);  // keeps the fuzzer's memory bounded
    try {
        vx::TJPEGImage image;
        image.PaletteDecoding = size % 3 == 0;
        vx::TReadOnlyMemoryStream file(data, static_cast<int64_t>(size));
        image.LoadFromStream(file);
        image.Bitmap();
        image.LosslessTransform(static_cast<vx::TLosslessOperation>(size % 7));
        vx::TMemoryStream out;
        image.SaveToStream(out);
    } catch (const vx::Exception&) {
    }
    try {
        vx::TJPEGImage image;
        vx::TReadOnlyMemoryStream model(data, static_cast<int64_t>(size));
        image.ReadData(model);
        vx::TMemoryStream out;
        image.WriteData(out);
    } catch (const vx::Exception&) {
    }
    return 0;
}
