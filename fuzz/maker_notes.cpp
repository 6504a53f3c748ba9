// Maker notes over outside bytes: the first byte picks the make, the rest is the note; it is read with and
// without an enclosing stream, shown, and rebuilt in both orders.
// Seeds (fuzz/corpus/maker_notes): hand-made Canon, Fujifilm, Casio "QVC" and Nikon type-3 notes, each behind
// its make-choosing byte.
#include <cstddef>
#include <cstdint>

#include "metadata/tag_dictionary.h"
#include "metadata/tif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vx;
    if (size < 1) return 0;
    static const char* const kMakes[] = {"Canon", "OLYMPUS", "CASIO",  "FUJIFILM", "SEIKO EPSON",
                                         "SANYO", "Minolta", "KONICA", "NIKON",    "PENTAX"};
    const char* make = kMakes[data[0] % 10];
    const TTifByteOrder docOrder = (data[0] & 0x80) ? tboMotorola : tboIntel;
    try {
        TTif doc;
        doc.ByteOrder = docOrder;
        TTifIFD& ifd0 = *doc.IFDs.Add();
        TTifTag& mk = *ifd0.Tags.Add();
        mk.TagNumber = 271;
        mk.DataFormat = tdfAsciiString;
        mk.SetValue(make);
        ifd0.Tags.Add()->TagNumber = kTagExifOffset;
        ifd0.Tags[1].SetLong(0);
        TTifTag& note = *doc.ExifIFD.Tags.Add();
        note.TagNumber = kTagMakerNote;
        note.DataFormat = tdfUndefined;
        note.SetData(std::vector<uint8_t>(data + 1, data + size));
        note.Components = static_cast<uint32_t>(size - 1);
        TReadOnlyMemoryStream outer(data, static_cast<int64_t>(size));
        doc.ParseMakerNotes(&note, (data[0] & 0x40) ? &outer : nullptr, 1);
        for (int k = 0; k < doc.ExifMarkerNotesIFD.Tags.Count(); ++k) {
            const TTifTag& t = doc.ExifMarkerNotesIFD.Tags[k];
            (void)t.TagValue();
            if (const TTagEntry* row = FindTagEntryByNumber(CanonTagTable, t.TagNumber)) (void)FormatTagValue(t, *row);
        }
        for (TTifByteOrder order : {tboIntel, tboMotorola}) {
            TMemoryStream out;
            doc.SaveToTiffStream(out, order, false);
            TTif back;
            out.SetPosition(0);
            back.LoadFromTiffStream(out, 0, true, false);
        }
    } catch (const vx::Exception&) {
    }
    return 0;
}
