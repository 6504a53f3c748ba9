// Maker notes over outside bytes: the first byte picks the make, the rest is the note; it is read with and
// without an enclosing stream (where bit 5 declares only its first half, so that its directories past the
// count are taken in from the stream), shown, and written in both orders, kept at its offset or not.
// Seeds (fuzz/corpus/maker_notes): hand-made Canon (one with a footer), Fujifilm, Casio "QVC", Nikon type-3
// (one with a preview past its count), new Olympus, Pentax "AOC" and Panasonic notes, each behind its
// make-choosing byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "metadata/tag_dictionary.h"
#include "metadata/tif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vx;
    if (size < 1) return 0;
    static const char* const kMakes[] = {"Canon",   "OLYMPUS", "CASIO", "FUJIFILM", "SEIKO EPSON", "SANYO",
                                         "Minolta", "KONICA",  "NIKON", "PENTAX",   "Panasonic"};
    const char* make = kMakes[(data[0] & 0x1F) % 11];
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
        const bool enclosed = (data[0] & 0x40) != 0;
        const size_t length = enclosed && (data[0] & 0x20) ? (size - 1) / 2 : size - 1;
        note.SetData(std::vector<uint8_t>(data + 1, data + 1 + length));
        note.Components = static_cast<uint32_t>(length);
        // The enclosing structure: a header's worth of bytes, then the note, as read at offset 8, so that a
        // write in its order keeps it there.
        std::vector<uint8_t> enclosing(8, 0);
        enclosing.insert(enclosing.end(), data + 1, data + size);
        if (enclosed) {
            note.Inline = false;
            note.ValueOffset = 8;
            note.PlacedOrder = docOrder;
        }
        TReadOnlyMemoryStream outer(enclosing.data(), static_cast<int64_t>(enclosing.size()));
        doc.ParseMakerNotes(&note, enclosed ? &outer : nullptr, 0);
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
