// Camera maker notes: read into a directory of their own, chosen by the first five letters of the make,
// and rebuilt from that directory when written. Makes without a rule here travel as one opaque block,
// so their inner offsets stay those of the source file.
#include <algorithm>
#include <cstring>

#include "metadata/detail/file_kinds.h"
#include "metadata/detail/owned.h"
#include "metadata/tif.h"

namespace vx {

namespace {

using detail::MakePrefix;

bool StartsWith(const std::vector<uint8_t>& bytes, const void* head, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), head, n) == 0;
}

const uint8_t kCasioHeader[6] = {'Q', 'V', 'C', 0, 0, 0};
const uint8_t kNikonType3[7] = {'N', 'i', 'k', 'o', 'n', 0, 2};
const uint8_t kNikonType1[7] = {'N', 'i', 'k', 'o', 'n', 0, 1};

// Minolta and Konica notes with one of these heads are not directories this program reads or rebuilds.
char MinoltaHeadType(const std::vector<uint8_t>& note) {
    if (note.size() < 8) return 0;
    if (StartsWith(note, "MLY", 3)) return '1';
    if (StartsWith(note, "KC", 2)) return '2';
    if (StartsWith(note, "+M+M+M+M", 8)) return '3';
    if (StartsWith(note, "MINOL", 5)) return '4';
    return 0;
}

}  // namespace

void TTif::ParseMakerNotes(const TTifTag* makerNoteTag, TStream* valueStream, int64_t base) {
    const TTifTag* tag = makerNoteTag ? makerNoteTag : FindTag(kTagMakerNote, tgAll);
    if (!tag) return;
    TTifIFD& ifd = ExifMarkerNotesIFD;
    ifd.CameraMake = GetCameraMake();
    if (ifd.CameraMake.empty()) return;

    const std::vector<uint8_t> note = tag->Data();
    TMemoryStream noteStream(note);
    // Offsets "from the TIFF header" resolve in the enclosing structure when there is one.
    TStream* headerValues = valueStream ? valueStream : &noteStream;
    const int64_t headerBase = valueStream ? base : 0;

    TTifByteOrder order = ByteOrder;
    int64_t at = 0;
    TStream* values = headerValues;
    int64_t valueBase = headerBase;
    const std::string make = MakePrefix(ifd.CameraMake);

    try {
        if (make == "CANON") {
            at = 0;
        } else if (make == "OLYMP") {
            at = 8;
        } else if (make == "CASIO") {
            if (note.empty()) return;
            order = tboMotorola;
            if (StartsWith(note, kCasioHeader, 6)) {
                ifd.IFDType.assign(1, '2');
                at = 6;
            } else {
                ifd.IFDType.assign(1, '1');
                at = 0;
            }
        } else if (make == "FUJIF") {
            // The directory stands at 12 and its offsets count from the maker note's own start.
            order = tboIntel;
            at = 12;
            values = &noteStream;
            valueBase = 0;
        } else if (make == "SEIKO" || make == "SANYO") {
            at = 8;
            values = &noteStream;
            valueBase = 0;
        } else if (make == "MINOL" || make == "KONIC") {
            if (note.size() < 8) return;
            if (char type = MinoltaHeadType(note)) {
                ifd.IFDType.assign(1, type);
                return;
            }
            ifd.IFDType.assign(1, '5');
            at = 0;
        } else if (make == "NIKON") {
            if (note.size() < 7) return;
            if (StartsWith(note, kNikonType3, 7)) {
                ifd.IFDType.assign(1, '3');
                // A complete TIFF structure at 10; read without maker notes of its own, and a failure
                // inside it costs only the maker note.
                auto innerOwned = detail::MakeOwned<TTif>();
                TTif& inner = *innerOwned;
                inner.skipMakerNotes_ = true;
                try {
                    noteStream.SetPosition(10);
                    inner.LoadFromTiffStream(noteStream, 10, true, false);
                } catch (const std::exception&) {
                }
                if (inner.IFDs.Count() > 0) {
                    const std::string keepMake = ifd.CameraMake;
                    ifd.AssignFrom(inner.IFDs[0]);
                    ifd.CameraMake = keepMake;
                    ifd.IFDType.assign(1, '3');
                }
                return;
            }
            if (StartsWith(note, kNikonType1, 7)) {
                ifd.IFDType.assign(1, '1');
                at = 8;
            } else {
                ifd.IFDType.assign(1, '2');
                at = 0;
            }
        } else {
            at = 0;
            values = &noteStream;
            valueBase = 0;
        }
        if (at + 2 > noteStream.Size()) return;
        noteStream.SetPosition(at);
        ifd.LoadFromStream(noteStream, order, values, false, valueBase);
    } catch (const std::exception&) {
        // A damaged maker note ends with what was read.
    }
}

void TTifTags::WriteMakerNoteData(TTifTag& makerNoteTag, TTifIFD& makerNoteIFD, TTifByteOrder order,
                                  int64_t valuePosition) {
    if (makerNoteIFD.Tags.Count() == 0 || makerNoteIFD.CameraMake.empty()) return;
    const std::vector<uint8_t>& note = makerNoteTag.Data();
    const std::string make = MakePrefix(makerNoteIFD.CameraMake);

    size_t keep = 0;                // header bytes that stay
    int64_t shift = valuePosition;  // offsets count from the header of the structure being written
    TTifByteOrder writeOrder = order;
    if (make == "CANON") {
        keep = 0;
    } else if (make == "OLYMP") {
        keep = 8;
    } else if (make == "CASIO") {
        keep = StartsWith(note, kCasioHeader, 6) ? 6 : 0;
        writeOrder = tboMotorola;
    } else if (make == "FUJIF") {
        keep = 12;
        writeOrder = tboIntel;
        shift = 0;  // offsets from the maker note's own start, as the reader takes them
    } else if (make == "MINOL" || make == "KONIC") {
        if (note.size() < 8 || MinoltaHeadType(note)) return;
        keep = 0;
    } else if (make == "NIKON") {
        if (StartsWith(note, kNikonType3, 7)) {
            if (note.size() < 10) return;
            auto tempOwned = detail::MakeOwned<TTif>();
            TTif& temp = *tempOwned;
            temp.IFDs.Add()->AssignFrom(makerNoteIFD);
            temp.IFDs[0].IFDType.clear();
            temp.IFDs[0].CameraMake.clear();
            TMemoryStream out;
            out.WriteBuffer(note.data(), 10);
            temp.SaveToTiffStream(out, order, false);
            makerNoteTag.SetData(out.TakeBytes());
            const int cs = std::max(1, ComponentSize(makerNoteTag.DataFormat));
            makerNoteTag.Components = static_cast<uint32_t>(makerNoteTag.Data().size() / cs);
            return;
        }
        keep = StartsWith(note, kNikonType1, 7) ? 8 : 0;
        writeOrder = tboIntel;
    } else {
        return;  // Seiko, Sanyo and unlisted makes: left as they are
    }
    if (note.size() < keep) return;

    TMemoryStream out;
    if (keep) out.WriteBuffer(note.data(), static_cast<int64_t>(keep));
    int64_t position = static_cast<int64_t>(keep);
    int64_t nextPointer = 0;
    makerNoteIFD.SaveToStream(out, position, writeOrder, shift, nullptr, nextPointer);
    makerNoteTag.SetData(out.TakeBytes());
    const int cs = std::max(1, ComponentSize(makerNoteTag.DataFormat));
    makerNoteTag.Components = static_cast<uint32_t>(makerNoteTag.Data().size() / cs);
}

}  // namespace vx
