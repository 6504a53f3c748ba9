// Camera maker notes: read into a directory of their own, chosen by the first five letters of the make.
// A note normally travels unchanged at its own offset (see WriteTiffBody); where it cannot, notes whose
// offsets count from themselves move as one block, the few this program can rebuild are rebuilt, and the
// rest are left out rather than written with stale offsets.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "metadata/detail/file_kinds.h"
#include "metadata/detail/owned.h"
#include "metadata/jpg_markers.h"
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

const uint8_t kOlympusNew[8] = {'O', 'L', 'Y', 'M', 'P', 'U', 'S', 0};

// New Olympus notes: "OLYMPUS\0", a byte-order mark, version 3; the directory at 12, offsets from the note.
bool IsNewOlympus(const std::vector<uint8_t>& note) {
    return note.size() >= 14 && StartsWith(note, kOlympusNew, 8) &&
           ((note[8] == 'I' && note[9] == 'I') || (note[8] == 'M' && note[9] == 'M'));
}

// Newer Canon notes end in "II" or "MM", 42, and the note's offset from the TIFF header when it was written.
bool CanonFooter(const std::vector<uint8_t>& note, TTifByteOrder& order, uint32_t& offset) {
    if (note.size() < 8 + 2) return false;
    const uint8_t* f = note.data() + note.size() - 8;
    if (f[0] == 'I' && f[1] == 'I' && f[2] == 42 && f[3] == 0)
        order = tboIntel;
    else if (f[0] == 'M' && f[1] == 'M' && f[2] == 0 && f[3] == 42)
        order = tboMotorola;
    else
        return false;
    offset = order == tboIntel ? f[4] | f[5] << 8 | f[6] << 16 | static_cast<uint32_t>(f[7]) << 24
                               : static_cast<uint32_t>(f[4]) << 24 | f[5] << 16 | f[6] << 8 | f[7];
    return true;
}

// Minolta and Konica notes with one of these heads are not directories this program reads or rebuilds.
char MinoltaHeadType(const std::vector<uint8_t>& note) {
    if (note.size() < 8) return 0;
    if (StartsWith(note, "MLY", 3)) return '1';
    if (StartsWith(note, "KC", 2)) return '2';
    if (StartsWith(note, "+M+M+M+M", 8)) return '3';
    if (StartsWith(note, "MINOL", 5)) return '4';
    return 0;
}

// One directory of a note, walked over raw bytes: where it ends with its out-of-line values (offsets plus
// valueBase give positions in the bytes), and each entry's tag, type, count and value field. -1 when it does
// not lie whole in the bytes.
struct TRawEntry {
    uint16_t tag, type;
    uint32_t count, value;
};

int64_t RawDirectoryEnd(const std::vector<uint8_t>& b, TTifByteOrder order, int64_t at, int64_t valueBase,
                        std::vector<TRawEntry>* entries = nullptr) {
    auto get = [&](int64_t p, int n) -> int64_t {
        if (p < 0 || p + n > static_cast<int64_t>(b.size())) return -1;
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(b[static_cast<size_t>(p + i)]) << (8 * (order == tboMotorola ? n - 1 - i : i));
        return v;
    };
    const int64_t count = get(at, 2);
    if (count < 0 || count > kMaxDirectoryEntries) return -1;
    int64_t end = at + 2 + 12 * count + 4;
    if (end > static_cast<int64_t>(b.size())) return -1;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t e = at + 2 + 12 * i;
        const TRawEntry raw{static_cast<uint16_t>(get(e, 2)), static_cast<uint16_t>(get(e + 2, 2)),
                            static_cast<uint32_t>(get(e + 4, 4)), static_cast<uint32_t>(get(e + 8, 4))};
        if (entries) entries->push_back(raw);
        const int64_t size = static_cast<int64_t>(raw.count) * ComponentSize(static_cast<uint8_t>(raw.type & 0xFF));
        if (size > 4 && size <= 0xFFFF && valueBase + raw.value + size <= static_cast<int64_t>(b.size()))
            end = std::max(end, valueBase + raw.value + size);
    }
    return end;
}

// The note's own directories may stand past its count: new Olympus sub-directories, the Nikon preview
// directory and picture, the Pentax preview. Those lying in the structure are taken into the value.
void WidenMakerNote(TTifTag& tag, const std::string& make, TStream& stream, int64_t base) {
    if (tag.Inline || tag.ValueOffset < 0 || tag.Data().size() < 14) return;
    const int64_t start = base + tag.ValueOffset;
    const int64_t avail = std::min<int64_t>(stream.Size() - start, kMaxSegmentPayload);
    const size_t declared = tag.Data().size();
    if (start < 0 || avail < static_cast<int64_t>(declared)) return;
    std::vector<uint8_t> region(static_cast<size_t>(avail));
    const int64_t remembered = stream.Position();
    stream.SetPosition(start);
    const bool read = stream.Read(region.data(), avail) == avail;
    stream.SetPosition(remembered);
    if (!read || !std::equal(tag.Data().begin(), tag.Data().end(), region.begin())) return;

    int64_t end = static_cast<int64_t>(declared);
    std::vector<TRawEntry> top;
    if (make == "OLYMP" && IsNewOlympus(region)) {
        const TTifByteOrder order = region[8] == 'I' ? tboIntel : tboMotorola;
        if (RawDirectoryEnd(region, order, 12, 0, &top) < 0) return;
        std::set<uint32_t> visited;
        for (const TRawEntry& e : top) {
            const bool subDirectory =
                e.tag >= 0x2010 && e.tag <= 0x5000 && (e.type == 4 || e.type == 13) && e.count == 1;
            if (!subDirectory || !visited.insert(e.value).second) continue;
            end = std::max(end, RawDirectoryEnd(region, order, e.value, 0));
        }
    } else if (make == "NIKON" && StartsWith(region, kNikonType3, 7) && region.size() >= 18) {
        const TTifByteOrder order = region[10] == 'M' ? tboMotorola : tboIntel;
        // The embedded header's first-directory offset.
        uint32_t ifd0 = 0;
        for (int i = 0; i < 4; ++i)
            ifd0 |= static_cast<uint32_t>(region[14 + static_cast<size_t>(i)])
                    << (8 * (order == tboMotorola ? 3 - i : i));
        if (RawDirectoryEnd(region, order, 10 + static_cast<int64_t>(ifd0), 10, &top) < 0) return;
        for (const TRawEntry& e : top) {
            if (e.tag != 0x0011 || e.count != 1 || e.value == ifd0) continue;
            std::vector<TRawEntry> preview;
            const int64_t dirEnd = RawDirectoryEnd(region, order, 10 + static_cast<int64_t>(e.value), 10, &preview);
            if (dirEnd < 0) continue;
            end = std::max(end, dirEnd);
            uint32_t at = 0, length = 0;
            for (const TRawEntry& p : preview) {
                if (p.tag == kTagThumbnailOffset) at = p.value;
                if (p.tag == kTagThumbnailLength) length = p.value;
            }
            const int64_t pictureEnd = 10 + static_cast<int64_t>(at) + length;
            if (at && length && pictureEnd <= static_cast<int64_t>(region.size())) end = std::max(end, pictureEnd);
        }
    } else if (make == "PENTA" && StartsWith(region, "AOC\0", 4)) {
        // Its preview counts from the TIFF header like the rest of the note; one before the note cannot travel
        // with it, so the note may not stay at its offset.
        const TTifByteOrder order = region[4] == 'M' ? tboMotorola : tboIntel;
        if (RawDirectoryEnd(region, order, 6, -tag.ValueOffset, &top) < 0) return;
        uint32_t at = 0, length = 0;
        for (const TRawEntry& e : top) {
            if (e.tag == 0x0003) length = e.value;
            if (e.tag == 0x0004) at = e.value;
        }
        if (at && length) {
            const int64_t from = static_cast<int64_t>(at) - tag.ValueOffset, to = from + length;
            if (from >= static_cast<int64_t>(declared) && to <= static_cast<int64_t>(region.size()))
                end = std::max(end, to);
            else if (from < 0 || to > static_cast<int64_t>(region.size()))
                tag.PlacedOrder = tboUnknown;
        }
    }
    if (end <= static_cast<int64_t>(declared)) return;
    region.resize(static_cast<size_t>(end));
    const TTifByteOrder placed = tag.PlacedOrder;
    const int cs = std::max(1, ComponentSize(tag.DataFormat));
    tag.SetData(std::move(region));
    tag.PlacedOrder = placed;
    tag.Components = static_cast<uint32_t>(tag.Data().size() / cs);
}

}  // namespace

void TTif::ParseMakerNotes(TTifTag* makerNoteTag, TStream* valueStream, int64_t base) {
    TTifTag* tag = makerNoteTag ? makerNoteTag : FindTag(kTagMakerNote, tgAll);
    if (!tag) return;
    TTifIFD& ifd = ExifMarkerNotesIFD;
    ifd.CameraMake = GetCameraMake();
    if (ifd.CameraMake.empty()) return;
    if (valueStream) WidenMakerNote(*tag, MakePrefix(ifd.CameraMake), *valueStream, base);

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
            // A note another program moved: its values moved with it, by the distance from the footer's offset.
            TTifByteOrder footerOrder = tboUnknown;
            uint32_t written = 0;
            if (valueStream && !tag->Inline && CanonFooter(note, footerOrder, written) &&
                static_cast<int64_t>(written) != tag->ValueOffset && (written & 0x80000000u) == 0) {
                const int64_t moved = tag->ValueOffset - static_cast<int64_t>(written);
                if (headerBase + moved >= 0) valueBase = headerBase + moved;
            }
        } else if (make == "OLYMP") {
            if (IsNewOlympus(note)) {
                order = note[8] == 'I' ? tboIntel : tboMotorola;
                at = 12;
                values = &noteStream;
                valueBase = 0;
            } else {
                at = 8;
            }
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
            // Their offsets count from the TIFF header, as the cameras write them.
            at = 8;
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

TNoteFallback MakerNoteFallback(const TTifIFD& makerNoteIFD, const std::vector<uint8_t>& note) {
    const std::string make = MakePrefix(makerNoteIFD.CameraMake);
    if (make == "FUJIF" || (make == "NIKON" && StartsWith(note, kNikonType3, 7)) ||
        (make == "OLYMP" && IsNewOlympus(note)))
        return TNoteFallback::Block;
    if (makerNoteIFD.Tags.Count() == 0) return TNoteFallback::LeaveOut;
    if (make == "CANON" || make == "OLYMP" || make == "CASIO" || make == "NIKON") return TNoteFallback::Rebuild;
    if ((make == "MINOL" || make == "KONIC") && note.size() >= 8 && !MinoltaHeadType(note))
        return TNoteFallback::Rebuild;
    return TNoteFallback::LeaveOut;
}

void TTifTags::WriteMakerNoteData(TTifTag& makerNoteTag, TTifIFD& makerNoteIFD, TTifByteOrder order,
                                  int64_t valuePosition) {
    if (makerNoteIFD.Tags.Count() == 0 || makerNoteIFD.CameraMake.empty()) return;
    const std::vector<uint8_t>& note = makerNoteTag.Data();
    if (MakerNoteFallback(makerNoteIFD, note) != TNoteFallback::Rebuild) return;
    const std::string make = MakePrefix(makerNoteIFD.CameraMake);

    size_t keep = 0;                // header bytes that stay
    int64_t shift = valuePosition;  // offsets count from the header of the structure being written
    TTifByteOrder writeOrder = order;
    bool footer = false;
    // Pointers to data outside the note, which does not travel with the rebuilt directory.
    std::vector<std::pair<int, int>> notCarried;
    if (make == "CANON") {
        TTifByteOrder footerOrder = tboUnknown;
        uint32_t unused = 0;
        footer = CanonFooter(note, footerOrder, unused);
        notCarried = {{0x0083, 0x0083}};
    } else if (make == "OLYMP") {
        keep = 8;
        notCarried = {{0x2010, 0x5000}};
    } else if (make == "CASIO") {
        keep = StartsWith(note, kCasioHeader, 6) ? 6 : 0;
        writeOrder = tboMotorola;
    } else if (make == "NIKON") {
        keep = StartsWith(note, kNikonType1, 7) ? 8 : 0;
        writeOrder = tboIntel;
    }
    if (note.size() < keep) return;

    auto dirOwned = detail::MakeOwned<TTifIFD>();
    TTifIFD& dir = *dirOwned;
    dir.AssignFrom(makerNoteIFD);
    for (auto [from, to] : notCarried)
        for (int i = dir.Tags.Count() - 1; i >= 0; --i)
            if (dir.Tags[i].TagNumber >= from && dir.Tags[i].TagNumber <= to) dir.Tags.Delete(i);

    TMemoryStream out;
    if (keep) out.WriteBuffer(note.data(), static_cast<int64_t>(keep));
    int64_t position = static_cast<int64_t>(keep);
    int64_t nextPointer = 0;
    dir.SaveToStream(out, position, writeOrder, shift, nullptr, nextPointer);
    if (footer) {
        out.SetPosition(out.Size());
        out.WriteBuffer(writeOrder == tboMotorola ? "MM" : "II", 2);
        WriteOrderedWord(out, 42, writeOrder);
        WriteOrderedLong(out, static_cast<uint32_t>(valuePosition), writeOrder);
    }
    makerNoteTag.SetData(out.TakeBytes());
    const int cs = std::max(1, ComponentSize(makerNoteTag.DataFormat));
    makerNoteTag.Components = static_cast<uint32_t>(makerNoteTag.Data().size() / cs);
}

}  // namespace vx
