// Fuzzes the RAW settings sidecars that sit beside users' pictures: any bytes as a plain or deflated model
// file, read and written back.
#include "imaging/raw_settings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* model = vx::Construct<vx::TRawSettingsModel>();
    for (bool compressed : {false, true}) {
        try {
            vx::TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
            model->LoadModelFromStream(in, compressed);
            vx::TMemoryStream out;
            model->SaveModelToStream(out, compressed);
        } catch (const vx::Exception&) {
        }
    }
    vx::FreeObject(model);
    return 0;
}
