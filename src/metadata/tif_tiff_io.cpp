// Reading and writing a whole TIFF structure: header, directory chain, the Exif, Interoperability and GPS
// directories, and the IPTC and XMP packets the chain carries.
#include <set>

#include "metadata/detail/text_lines.h"
#include "metadata/detail/owned.h"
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
    XMPData = detail::SplitTextLines(text);
}

namespace {

// Reads one stand-alone directory at base + offset when that lies inside the stream.
void ReadSubDirectory(TTifIFD& ifd, TStream& stream, TTifByteOrder order, int64_t base, uint32_t offset, bool quick) {
    if ((offset & 0x80000000u) != 0 || base + static_cast<int64_t>(offset) + 2 > stream.Size()) return;
    const int64_t remembered = stream.Position();
    stream.SetPosition(base + offset);
    ifd.LoadFromStream(stream, order, &stream, quick, base);
    stream.SetPosition(remembered);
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

    if (auto [d, t] = IFDs.FindTag(kTagExifOffset); t)
        ReadSubDirectory(ExifIFD, stream, ByteOrder, base, t->NumericValue(), quick);
    if (quick) return;
    if (const TTifTag* t = ExifIFD.FindTag(kTagInteropOffset))
        ReadSubDirectory(ExifInterIFD, stream, ByteOrder, base, t->NumericValue(), false);
    if (auto [d, t] = IFDs.FindTag(kTagGpsOffset); t)
        ReadSubDirectory(GpsIFD, stream, ByteOrder, base, t->NumericValue(), false);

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

// Writes a directory at the end of the stream and returns its position.
int64_t AppendDirectory(TTifIFD& ifd, TStream& stream, TTifByteOrder order, TTifIFD* makerNotes, int64_t& nextPointer) {
    int64_t position = stream.Size();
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
        const std::string text = XMPText();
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
        TMemoryStream written;
        resource.SaveToStream(written, tboMotorola);
        // The whole resource, padded (never cut) to whole components.
        std::vector<uint8_t> bytes = written.TakeBytes();
        const size_t cs = static_cast<size_t>(std::max(1, ComponentSize(t->DataFormat)));
        bytes.resize((bytes.size() + cs - 1) / cs * cs, 0);
        t->Components = static_cast<uint32_t>(bytes.size() / cs);
        t->SetData(std::move(bytes));
    }

    int64_t unused = 0;
    if (auto [d, exifPointer] = IFDs.FindTag(kTagExifOffset); exifPointer) {
        if (TTifTag* inter = ExifIFD.FindTag(kTagInteropOffset))
            inter->SetLong(static_cast<uint32_t>(AppendDirectory(ExifInterIFD, stream, order, nullptr, unused)));
        exifPointer->SetLong(
            static_cast<uint32_t>(AppendDirectory(ExifIFD, stream, order, &ExifMarkerNotesIFD, unused)));
    }
    if (auto [d, gpsPointer] = IFDs.FindTag(kTagGpsOffset); gpsPointer) {
        if (GpsIFD.Empty())
            d->Tags.Remove(kTagGpsOffset);  // the source's offset would point at nothing here
        else
            gpsPointer->SetLong(static_cast<uint32_t>(AppendDirectory(GpsIFD, stream, order, nullptr, unused)));
    }

    int64_t pointer = 4;  // the header's first-directory field
    for (int i = 0; i < IFDs.Count(); ++i) {
        int64_t nextPointer = 0;
        const int64_t at = AppendDirectory(IFDs[i], stream, order, nullptr, nextPointer);
        if (i == 0 && headerPointer)
            *headerPointer = at;
        else
            PatchLong(stream, pointer, static_cast<uint32_t>(at), order);
        pointer = nextPointer;
    }
    stream.SetPosition(stream.Size());
}

void TTif::SaveToTiffStream(TStream& stream, TTifByteOrder order, bool withPackets) {
    TMemoryStream block;
    WriteTiffHeader(block, order);
    WriteTiffBody(block, order, withPackets);
    stream.WriteBuffer(block.Memory(), block.Size());
}

}  // namespace vx
