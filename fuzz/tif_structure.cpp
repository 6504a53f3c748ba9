// The TIFF layer over outside bytes: read the structure (full and quick), show every tag, write it back in
// both orders and read that again.
// Seeds (fuzz/corpus/tif_structure): the Exif blocks of two JPEGs made with `convert
// -size 64x48 xc:red` and `exiftool -ExifByteOrder=II|MM -Make=Canon -Model=X -ISO=100 -GPSLatitude=1 -GPSLatitudeRef=N
// -InteropIndex=R98`, and a hand-made chain whose directory points back at itself.
#include <cstddef>
#include <cstdint>

#include "metadata/tif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vx;
    for (bool quick : {false, true}) {
        try {
            TTif doc;
            TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
            doc.LoadFromTiffStream(in, 0, false, quick);
            for (int i = 0; i < doc.IFDs.Count(); ++i)
                for (int k = 0; k < doc.IFDs[i].Tags.Count(); ++k) {
                    const TTifTag& t = doc.IFDs[i].Tags[k];
                    (void)t.TagValue();
                    (void)t.RawTagValue();
                }
            for (TTifIFD* d : {&doc.ExifIFD, &doc.GpsIFD, &doc.ExifInterIFD, &doc.ExifMarkerNotesIFD, &doc.IPTCIFD})
                for (int k = 0; k < d->Tags.Count(); ++k) (void)d->Tags[k].TagValue();
            for (TTifByteOrder order : {tboIntel, tboMotorola}) {
                TMemoryStream out;
                doc.SaveToTiffStream(out, order, true);
                TTif back;
                out.SetPosition(0);
                back.LoadFromTiffStream(out, 0, true, false);
            }
        } catch (const vx::Exception&) {
        }
    }
    return 0;
}
