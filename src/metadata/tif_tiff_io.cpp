// Reading and writing a whole TIFF structure: header, directory chain, the Exif, Interoperability and GPS
// directories, and the IPTC and XMP packets the chain carries.
#include <algorithm>
#include <set>

#include "metadata/detail/owned.h"
#include "metadata/detail/text_lines.h"
#include "metadata/detail/xmp_text.h"
#include "metadata/tif.h"

namespace vx {

const TEnumType& TifByteOrderType() {
    static const TEnumType t{"TTifByteOrder", {"tboUnknown", "tboIntel", "tboMotorola"}};
    return t;
}

const TClassInfo& TTif::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TTif>("TTif", &TXOMObject::StaticClass())
            .Str("FileName", [](const TTif& d) { return d.FileName; }, [](TTif& d, const std::string& v) { d.FileName = v; })
            .Enum<TTifByteOrder>("ByteOrder", TifByteOrderType(), [](const TTif& d) { return d.ByteOrder; },
                                 [](TTif& d, TTifByteOrder v) { d.ByteOrder = v; })
            .Obj<TTifIFDs>("IFDs", [](const TTif& d) { return &d.IFDs; }, nullptr, true)
            .Obj<TTifIFD>("ExifIFD", [](const TTif& d) { return &d.ExifIFD; }, nullptr, true)
            .Obj<TTifIFD>("ExifInterIFD", [](const TTif& d) { return &d.ExifInterIFD; }, nullptr, true)
            .Obj<TTifIFD>("ExifMarkerNotesIFD", [](const TTif& d) { return &d.ExifMarkerNotesIFD; }, nullptr, true)
            .Obj<TTifIFD>("IPTCIFD", [](const TTif& d) { return &d.IPTCIFD; }, nullptr, true)
            .Obj<TIPTCResources>("IPTCResources", [](const TTif& d) { return &d.IPTCResources; }, nullptr, true)
            .Strings("XMPData", [](const TTif& d) { return d.XMPData; },
                     [](TTif& d, const std::vector<std::string>& v) { d.XMPData = v; })
            .Obj<TTifIFD>("Exif", [](const TTif& d) { return &d.ExifIFD; }, nullptr, false)
            .Obj<TTifIFD>("IPTC", [](const TTif& d) { return &d.IPTCIFD; }, nullptr, false)
            .Obj<TTifIFD>("MakerNotes", [](const TTif& d) { return &d.ExifMarkerNotesIFD; }, nullptr, false)
            // The GPS directory is this program's own addition; stored last so a stored document keeps it.
            .Obj<TTifIFD>("GpsIFD", [](const TTif& d) { return &d.GpsIFD; }, nullptr, true)
            .Register();
    return info;
}

TTif::TTif()
    : IFDs(*Construct<TTifIFDs>(this)),
      ExifIFD(*Construct<TTifIFD>("Exif IFD")),
      ExifInterIFD(*Construct<TTifIFD>("Exif Interoperability IFD")),
      ExifMarkerNotesIFD(*Construct<TTifIFD>("Exif Marker Notes IFD")),
      IPTCIFD(*Construct<TTifIFD>("Iptc IFD")),
      GpsIFD(*Construct<TTifIFD>("GPS IFD")),
      IPTCResources(*Construct<TIPTCResources>(this)) {}

TTif::~TTif() {
    for (TObject* part : std::initializer_list<TObject*>{&IPTCResources, &GpsIFD, &IPTCIFD, &ExifMarkerNotesIFD,
                                                         &ExifInterIFD, &ExifIFD, &IFDs})
        FreeObject(part);
}

void TTif::Clear() {
    IFDs.Clear();
    ExifIFD.Clear();
    ExifInterIFD.Clear();
    ExifMarkerNotesIFD.Clear();
    IPTCIFD.Clear();
    GpsIFD.Clear();
    IPTCResources.Clear();
    XMPData.clear();
    xmpSourceBytes_.clear();
    xmpSourceLines_.clear();
    looseIccProfile_.clear();
}

TTifTag* TTif::FindTag(int number, int mask) {
    return const_cast<TTifTag*>(static_cast<const TTif*>(this)->FindTag(number, mask));
}

const TTifTag* TTif::FindTag(int number, int mask) const {
    if (mask & tgChain)
        if (auto [d, t] = IFDs.FindTag(number); t) return t;
    if (mask & tgExif)
        if (const TTifTag* t = ExifIFD.FindTag(number)) return t;
    if (mask & tgInterop)
        if (const TTifTag* t = ExifInterIFD.FindTag(number)) return t;
    if (mask & tgMakerNotes)
        if (const TTifTag* t = ExifMarkerNotesIFD.FindTag(number)) return t;
    if (mask & tgIptc)
        if (const TTifTag* t = IPTCIFD.FindTag(number)) return t;
    if (mask & tgGps)
        if (const TTifTag* t = GpsIFD.FindTag(number)) return t;
    return nullptr;
}

std::string TTif::GetCameraMake() const {
    const TTifTag* t = FindTag(271, tgAll);
    return t ? t->TagValue() : "";
}

std::string TTif::XMPText() const {
    return detail::JoinTextLines(XMPData);
}
void TTif::SetXMPText(const std::string& text) {
    // A packet in another encoding is shown as text, and written back as its own bytes while unchanged: the
    // line re-join would cut a UTF-16 packet's characters in two.
    bool utf8 = true;
    const std::string decoded = detail::XmpPacketToUtf8(text, utf8);
    XMPData = detail::SplitTextLines(decoded);
    xmpSourceBytes_ = utf8 ? std::string() : text;
    xmpSourceLines_ = utf8 ? std::vector<std::string>() : XMPData;
}

std::string TTif::XMPPacketBytes() const {
    if (!xmpSourceBytes_.empty() && XMPData == xmpSourceLines_) return xmpSourceBytes_;
    return XMPText();
}

namespace {

// Reads one stand-alone directory at base + offset when that lies inside the stream.
// False when the pointer leads outside the structure: the directory it names was not read.
bool ReadSubDirectory(TTifIFD& ifd, TStream& stream, TTifByteOrder order, int64_t base, uint32_t offset, bool quick) {
    if ((offset & 0x80000000u) != 0 || base + static_cast<int64_t>(offset) + 2 > stream.Size()) return false;
    const int64_t remembered = stream.Position();
    stream.SetPosition(base + offset);
    ifd.LoadFromStream(stream, order, &stream, quick, base);
    stream.SetPosition(remembered);
    return true;
}

}  // namespace

void TTif::LoadFromTiffStream(TStream& stream, int64_t base, bool check, bool quick) {
    uint8_t mark[2] = {0, 0};
    if (stream.Read(mark, 2) != 2) {
        ByteOrder = tboUnknown;
        return;
    }
    if (mark[0] == 'I' && mark[1] == 'I') {
        ByteOrder = tboIntel;
    } else if (mark[0] == 'M' && mark[1] == 'M') {
        ByteOrder = tboMotorola;
    } else {
        ByteOrder = tboUnknown;
        return;
    }
    uint16_t version = 0;
    const bool haveVersion = ReadOrderedWord(stream, version, ByteOrder);
    if (check && (!haveVersion || (version != 42 && version != 0x4F52 && version != 0xC0E1)))
        throw EMetadataError("Invalid TIF file.");
    uint32_t first = 0;
    if (!ReadOrderedLong(stream, first, ByteOrder)) return;

    // The chain: offsets already visited end it, and so does the cap.
    std::set<int64_t> visited;
    uint32_t next = first;
    while (next != 0 && (next & 0x80000000u) == 0 && IFDs.Count() < kMaxChainDirectories) {
        const int64_t at = base + static_cast<int64_t>(next);
        if (at + 2 > stream.Size() || !visited.insert(at).second) break;
        stream.SetPosition(at);
        next = IFDs.Add()->LoadFromStream(stream, ByteOrder, &stream, quick, base);
    }

    // A directory that cannot be reached is still in the file; a rewrite from this document would drop it.
    if (auto [d, t] = IFDs.FindTag(kTagExifOffset); t)
        if (!ReadSubDirectory(ExifIFD, stream, ByteOrder, base, t->NumericValue(), quick)) loadComplete_ = false;
    if (quick) return;
    if (const TTifTag* t = ExifIFD.FindTag(kTagInteropOffset))
        if (!ReadSubDirectory(ExifInterIFD, stream, ByteOrder, base, t->NumericValue(), false)) loadComplete_ = false;
    if (auto [d, t] = IFDs.FindTag(kTagGpsOffset); t)
        if (!ReadSubDirectory(GpsIFD, stream, ByteOrder, base, t->NumericValue(), false)) loadComplete_ = false;

    if (auto [d, t] = IFDs.FindTag(kTagIptc); t) {
        auto blockOwned = detail::MakeOwned<TIPTCResource>();
        TIPTCResource& block = *blockOwned;
        block.Data = t->Data();
        DecodeIptc(block, IPTCIFD, tboMotorola);
    }
    if (auto [d, t] = IFDs.FindTag(kTagXmp); t) SetXMPText(std::string(t->Data().begin(), t->Data().end()));
    LoadSidecarXmp();
    if (!skipMakerNotes_) ParseMakerNotes(nullptr, &stream, base);
}

void TTif::WriteTiffHeader(TStream& stream, TTifByteOrder order) {
    stream.WriteBuffer(order == tboMotorola ? "MM" : "II", 2);
    WriteOrderedWord(stream, 42, order);
    WriteOrderedLong(stream, 0, order);
}

namespace {

void PatchLong(TStream& stream, int64_t at, uint32_t value, TTifByteOrder order) {
    const int64_t end = stream.Position();
    stream.SetPosition(at);
    WriteOrderedLong(stream, value, order);
    stream.SetPosition(end);
}

// A maker note that keeps its place: nothing else may be written over [at, end).
struct TNotePin {
    int64_t at = -1;
    int64_t end = -1;
    int64_t cursor = -1;  // where the room before the note is free
};

// Where a written directory's own bytes end: entries, next field, its values (but the pinned note) and thumbnail.
int64_t DirectoryEnd(const TTifIFD& ifd, int64_t nextPointer) {
    int64_t end = nextPointer + 4;
    for (int i = 0; i < ifd.Tags.Count(); ++i) {
        const TTifTag& t = ifd.Tags[i];
        if (!t.Inline && t.WriteAt == -1)
            end = std::max<int64_t>(end, t.ValueOffset + static_cast<int64_t>(t.Data().size()));
    }
    if (ifd.Thumbnail.size() >= 12)
        if (const TTifTag* off = ifd.FindTag(kTagThumbnailOffset))
            end = std::max<int64_t>(end, off->NumericValue() + static_cast<int64_t>(ifd.Thumbnail.size()));
    return end;
}

// Writes a directory at the end of the stream and returns its position. With a pinned note, the directory goes
// into the room before the note where it fits whole, else behind the note.
int64_t AppendDirectory(TTifIFD& ifd, TStream& stream, TTifByteOrder order, TTifIFD* makerNotes, int64_t& nextPointer,
                        TNotePin* pin = nullptr) {
    int64_t position = stream.Size();
    if (pin && pin->at >= 0) {
        if (pin->cursor < pin->at) {
            // Measured first on a scratch copy of the room: a directory's layout depends only on where it starts.
            TMemoryStream scratch;
            scratch.SetSize(pin->cursor);
            int64_t at = pin->cursor;
            ifd.SaveToStream(scratch, at, order, 0, makerNotes, nextPointer);
            if (DirectoryEnd(ifd, nextPointer) <= pin->at) {
                at = pin->cursor;
                ifd.SaveToStream(stream, at, order, 0, makerNotes, nextPointer);
                pin->cursor = DirectoryEnd(ifd, nextPointer);
                return at;
            }
        }
        position = std::max(stream.Size(), pin->end);
        if (stream.Size() < position) {
            stream.SetPosition(stream.Size());
            const std::vector<uint8_t> gap(static_cast<size_t>(position - stream.Size()), 0);
            stream.WriteBuffer(gap.data(), static_cast<int64_t>(gap.size()));
        }
    }
    ifd.SaveToStream(stream, position, order, 0, makerNotes, nextPointer);
    return position;
}

}  // namespace

void TTif::WriteTiffBody(TStream& stream, TTifByteOrder order, bool withPackets) {
    WriteTiffBody(stream, order, withPackets, nullptr);
}

void TTif::WriteTiffBody(TStream& stream, TTifByteOrder order, bool withPackets, int64_t* headerPointer) {
    if (ExifMarkerNotesIFD.CameraMake.empty()) ExifMarkerNotesIFD.CameraMake = GetCameraMake();

    if (withPackets && !XMPData.empty() && IFDs.Count() > 0) {
        TTifTag* t = IFDs.FindTag(kTagXmp).second;
        if (!t) {
            t = IFDs[0].Tags.Add();
            t->TagNumber = kTagXmp;
            t->DataFormat = tdfUnsignedByte;  // the XMP standard's type for tag 700; readers warn on ASCII
        }
        const std::string text = XMPPacketBytes();
        t->SetData(std::vector<uint8_t>(text.begin(), text.end()));
        t->Components = static_cast<uint32_t>(text.size());
    }
    if (withPackets && !IPTCIFD.Empty() && IFDs.Count() > 0) {
        TTifTag* t = IFDs.FindTag(kTagIptc).second;
        if (!t) {
            t = IFDs[0].Tags.Add();
            t->TagNumber = kTagIptc;
            t->DataFormat = tdfUnsignedLong;
        }
        auto resourceOwned = detail::MakeOwned<TIPTCResource>();
        TIPTCResource& resource = *resourceOwned;
        resource.Code = kResourceIptc;
        EncodeIptc(resource, IPTCIFD, tboMotorola);
        // The IIM datasets themselves, as other readers expect in this tag (a Photoshop resource header made
        // exiftool refuse the block); padded, never cut, to whole components. The reader takes both forms.
        std::vector<uint8_t> bytes = resource.Data;
        const size_t cs = static_cast<size_t>(std::max(1, ComponentSize(t->DataFormat)));
        bytes.resize((bytes.size() + cs - 1) / cs * cs, 0);
        t->Components = static_cast<uint32_t>(bytes.size() / cs);
        t->SetData(std::move(bytes));
    }

    // A maker note whose bytes are still those at its offset in a structure of this order stays there: its
    // inner offsets may count from the TIFF header, and nothing here can tell every make's apart.
    TNotePin pin;
    TTifTag* note = ExifIFD.FindTag(kTagMakerNote);
    if (note) note->WriteAt = -1;
    const int64_t bodyStart = stream.Size();
    if (note && notePlacement_ != TNotePlacement::Move && IFDs.FindTag(kTagExifOffset).second &&
        note->PlacedIn(order) && note->Data().size() > 4) {
        const int64_t end = note->ValueOffset + static_cast<int64_t>(note->Data().size());
        if (notePlacement_ == TNotePlacement::Point && end <= bodyStart) {
            // A file changed in place still holds the note there.
            pin = {note->ValueOffset, end};
        } else if (notePlacement_ == TNotePlacement::Keep && note->ValueOffset >= bodyStart) {
            pin = {note->ValueOffset, end};
            note->WriteAt = note->ValueOffset;
        }
    }
    struct ClearWriteAt {
        TTifTag* t;
        ~ClearWriteAt() {
            if (t) t->WriteAt = -1;
        }
    } clearWriteAt{note};
    TNotePin dirPin = pin.at >= 0 && note->WriteAt >= 0 ? pin : TNotePin{};
    dirPin.cursor = bodyStart;
    lastNotePinned_ = pin.at >= 0;
    // Left out of this write only: the document keeps its note, still valid where it was, for the next one
    // (a save to a size measures the block in another order before carrying the note into each candidate).
    struct PutBack {
        TTifTags& tags;
        detail::TOwned<TTifTag> tag;
        ~PutBack() {
            if (!tag) return;
            tags.Add()->AssignFrom(*tag);
            tags.SortByNumber();  // as the write left the others
        }
    } putBack{ExifIFD.Tags, nullptr};
    if (note && pin.at < 0 && MakerNoteFallback(ExifMarkerNotesIFD, note->Data()) == TNoteFallback::LeaveOut) {
        putBack.tag = detail::MakeOwned<TTifTag>();
        putBack.tag->AssignFrom(*note);
        ExifIFD.Tags.Remove(kTagMakerNote);
        note = nullptr;
        clearWriteAt.t = nullptr;
        writeNotes_.push_back("Maker notes left out: they cannot be moved without breaking their offsets.");
    }

    int64_t unused = 0;
    if (auto [d, exifPointer] = IFDs.FindTag(kTagExifOffset); exifPointer) {
        if (TTifTag* inter = ExifIFD.FindTag(kTagInteropOffset))
            inter->SetLong(
                static_cast<uint32_t>(AppendDirectory(ExifInterIFD, stream, order, nullptr, unused, &dirPin)));
        if (pin.at >= 0 && note->WriteAt < 0) {
            // Pointing at the bytes already there: the entry keeps the offset, nothing is written.
            note->WriteAt = TTifTag::kWriteKeepsOffset;
        }
        exifPointer->SetLong(
            static_cast<uint32_t>(AppendDirectory(ExifIFD, stream, order, &ExifMarkerNotesIFD, unused, &dirPin)));
    }
    if (auto [d, gpsPointer] = IFDs.FindTag(kTagGpsOffset); gpsPointer) {
        if (GpsIFD.Empty())
            d->Tags.Remove(kTagGpsOffset);  // the source's offset would point at nothing here
        else
            gpsPointer->SetLong(
                static_cast<uint32_t>(AppendDirectory(GpsIFD, stream, order, nullptr, unused, &dirPin)));
    }

    int64_t pointer = 4;  // the header's first-directory field
    for (int i = 0; i < IFDs.Count(); ++i) {
        int64_t nextPointer = 0;
        const int64_t at = AppendDirectory(IFDs[i], stream, order, nullptr, nextPointer, &dirPin);
        if (i == 0 && headerPointer)
            *headerPointer = at;
        else
            PatchLong(stream, pointer, static_cast<uint32_t>(at), order);
        pointer = nextPointer;
    }
    if (dirPin.at >= 0) {
        // Last, over the zero room a directory laid behind it may have made before the note was written.
        const std::vector<uint8_t> bytes = note->OrderedBytes(order);
        stream.SetPosition(dirPin.at);
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    stream.SetPosition(stream.Size());
}

void TTif::SaveToTiffStream(TStream& stream, TTifByteOrder order, bool withPackets) {
    TMemoryStream block;
    WriteTiffHeader(block, order);
    WriteTiffBody(block, order, withPackets);
    stream.WriteBuffer(block.Memory(), block.Size());
}

int64_t TTif::TiffBlockSize(TTifByteOrder order, bool withPackets) const {
    auto copyOwned = detail::MakeOwned<TTif>();
    TTif& copy = *copyOwned;
    copy.FileName = FileName;
    copy.ByteOrder = ByteOrder;
    copy.IFDs.AssignFrom(IFDs);
    copy.ExifIFD.AssignFrom(ExifIFD);
    copy.ExifInterIFD.AssignFrom(ExifInterIFD);
    copy.ExifMarkerNotesIFD.AssignFrom(ExifMarkerNotesIFD);
    copy.IPTCIFD.AssignFrom(IPTCIFD);
    copy.GpsIFD.AssignFrom(GpsIFD);
    copy.IPTCResources.AssignFrom(IPTCResources);
    copy.XMPData = XMPData;
    copy.xmpSourceBytes_ = xmpSourceBytes_;
    copy.xmpSourceLines_ = xmpSourceLines_;
    copy.notePlacement_ = notePlacement_;
    copy.carried_ = carried_;
    TMemoryStream block;
    copy.SaveToTiffStream(block, order, withPackets);
    return block.Size();
}

}  // namespace vx
