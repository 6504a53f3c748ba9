// The Photoshop resource list over outside bytes: read (whole and bounded), write, read back, and the IPTC
// and XMP resources into a document.
// Seeds (fuzz/corpus/photoshop_resources): the APP13 payloads (after "Photoshop 3.0") of JPEGs made with
// exiftool -Keywords=... -Caption-Abstract=..., and a hand-made list with odd sizes and names.
#include <cstddef>
#include <cstdint>

#include "metadata/tif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vx;
    try {
        TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
        TTif doc;
        doc.IPTCResources.LoadFromStream(in, tboMotorola, size > 0 ? data[0] * 64 : -1);
        in.SetPosition(0);
        TIPTCResources whole;
        whole.LoadFromStream(in, tboMotorola);
        doc.LoadResources();
        doc.StoreResources();
        TMemoryStream out;
        whole.SaveToStream(out, tboMotorola);
        out.SetPosition(0);
        TIPTCResources back;
        back.LoadFromStream(out, tboMotorola);
    } catch (const vx::Exception&) {
    }
    return 0;
}
