// IPTC-IIM record 2 over outside bytes: decode, show every dataset, encode and decode again.
// Seeds (fuzz/corpus/iptc_iim): IIM blocks (resource 1028 data) of JPEGs made with exiftool -Keywords=a
// -Keywords=b -Caption-Abstract=... -By-line=..., and a hand-made block with a length past its end.
#include <cstddef>
#include <cstdint>

#include "metadata/iptc.h"
#include "metadata/tag_dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vx;
    try {
        TIPTCResource r;
        r.Data.assign(data, data + size);
        TTifIFD iptc;
        DecodeIptc(r, iptc, tboMotorola);
        for (int i = 0; i < iptc.Tags.Count(); ++i)
            if (const TTagEntry* row = FindIptcTagEntry(iptc.Tags[i].TagNumber))
                (void)FormatTagValue(iptc.Tags[i], *row);
        TIPTCResource again;
        EncodeIptc(again, iptc, tboMotorola);
        TTifIFD back;
        DecodeIptc(again, back, tboMotorola);
    } catch (const vx::Exception&) {
    }
    return 0;
}
