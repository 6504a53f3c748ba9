// The JPEG segment walk and the document's JPEG load over outside bytes, with every query and the dump.
// Seeds (fuzz/corpus/jpeg_segments): the segment heads of JPEGs made with `convert -size 8x8 xc:red` and
// exiftool (-Make, -Keywords, -XMP:Title, a small ICC profile), cut before the coded data.
#include <cstddef>
#include <cstdint>

#include "metadata/jpg_markers.h"
#include "metadata/tif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vx;
    try {
        TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
        TJpgMarkers markers;
        markers.LoadFromStream(in);
        for (int kind = 0; kind <= 10; ++kind) (void)markers.FindSegment(kind);
        TMemoryStream out;
        (void)markers.SaveToStream(out);
    } catch (const vx::Exception&) {
    }
    for (bool quick : {false, true}) {
        try {
            TTif doc;
            TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
            doc.LoadFromJpegStream(in, quick);
            std::vector<std::string> lines;
            doc.GetMetadataText(lines);
            (void)doc.BuildExifSummary(", ", true);
            (void)doc.GetImageSizeText();
            (void)doc.GetPhotoDate();
            (void)doc.GetLensText();
            (void)doc.GetExposureTimeText();
            (void)doc.GetTagValueByName("MacroMode");
            (void)doc.GetIccProfile();
        } catch (const vx::Exception&) {
        }
    }
    return 0;
}
