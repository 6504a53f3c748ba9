// Writing the metadata document: into its own file (JPEG and PSD through an atomic replacement, TIFF in
// place), into another file, into another document; and removing groups.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "metadata/detail/file_kinds.h"
#include "metadata/detail/owned.h"
#include "metadata/jpg_markers.h"
#include "metadata/tif.h"
#include "platform/graphics/graphic.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

std::string g_softwareName = "Vendrix";

// Largest payloads of one segment: the 16-bit length counts itself, then each kind's identifier.
constexpr size_t kMaxExifTiffBlock = kMaxSegmentPayload - 6;   // 65527
constexpr size_t kMaxXmpText = kMaxSegmentPayload - 29;        // 65504
constexpr size_t kMaxResourceBytes = kMaxSegmentPayload - 14;  // 65519
constexpr size_t kMaxIccChunk = kMaxSegmentPayload - 14;       // 65519

// A TIFF changed in place must keep every offset within 32 bits.
constexpr int64_t kMaxTiffFileSize = 0xFFFFFFFFLL;

// Tags of a TIFF or raw file that point into its own image data: meaningless inside a JPEG's Exif block.
constexpr int kImageDataPointers[] = {273, 279, 288, 289, 324, 325, 330};
// Tags that describe the main image of a TIFF file; a JPEG describes its picture itself.
constexpr int kTiffImageStructure[] = {254, 255, 256, 257, 258, 259, 262, 266, 277, 278, 284,
                                       317, 320, 322, 323, 338, 339, 340, 341, 347, 530};

bool IsAppOrComment(int code) {
    return (code >= 0xFFE0 && code <= 0xFFEF) || code == 0xFFFE;
}

using detail::UpperExtension;

bool IsWritableFile(const std::string& fileName) {
    std::error_code ec;
    return std::filesystem::is_regular_file(fileName, ec) && ::access(fileName.c_str(), W_OK) == 0;
}

// The colour space an ICC profile describes (bytes 16-19 of its header).
std::string IccColourSpace(const std::vector<uint8_t>& profile) {
    return profile.size() >= 20 ? std::string(profile.begin() + 16, profile.begin() + 20) : std::string();
}

// The number of components of the frame header, 0 when the list has none.
int FrameComponents(const TJpgMarkers& markers) {
    for (int i = 0; i < markers.Count(); ++i) {
        const int c = markers[i].AppCode;
        const bool sof = c >= 0xFFC0 && c <= 0xFFCF && c != 0xFFC4 && c != 0xFFC8 && c != 0xFFCC;
        if (sof && markers[i].Data.size() >= 6) return markers[i].Data[5];
    }
    return 0;
}

bool ProfileFitsFrame(const std::vector<uint8_t>& profile, int components) {
    const std::string space = IccColourSpace(profile);
    switch (components) {
        case 1:
            return space == "GRAY";
        case 3:
            return space == "RGB ";
        case 4:
            return space == "CMYK";
        default:
            return true;
    }
}

// The packet in its smallest equivalent form: XML reads CR LF as LF, and the white space between the
// packet's body and its closing processing instruction is padding, there only for editing in place.
std::string CompactXmpPacket(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) {
        if (!text.empty()) text += '\n';
        text += l;
    }
    const size_t end = text.rfind("<?xpacket end=");
    if (end == std::string::npos) return text;
    size_t from = end;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (from > 0 && space(text[from - 1])) --from;
    if (from < end) text.erase(from, end - from);
    return text;
}

void CopyRest(TStream& source, TStream& target) {
    std::vector<uint8_t> buf(1 << 16);
    for (;;) {
        const int64_t n = source.Read(buf.data(), static_cast<int64_t>(buf.size()));
        if (n <= 0) break;
        target.WriteBuffer(buf.data(), n);
    }
}

}  // namespace

void SetMetadataSoftwareName(const std::string& name) {
    g_softwareName = name;
}
const std::string& MetadataSoftwareName() {
    return g_softwareName;
}

void TTif::WriteJpegWithMetadata(TStream& source, TStream& target, bool strict) {
    uint8_t soi[2] = {0, 0};
    if (source.Read(soi, 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8) return;
    auto markersOwned = detail::MakeOwned<TJpgMarkers>();
    TJpgMarkers& markers = *markersOwned;
    markers.LoadFromStream(source);
    const int64_t codedData = source.Position();
    // Only the first Exif and XMP segments were read; later copies would stand beside the rewritten ones
    // as stale duplicates that readers may take instead.
    for (int kind : {skExif, skXMP}) {
        const int first = markers.IndexOfSegment(kind);
        for (int i = markers.Count() - 1; first >= 0 && i > first; --i)
            if (markers.SegmentIs(i, kind)) markers.Delete(i);
    }
    auto drop = [&](const std::string& what) {
        if (strict) throw EMetadataError(what + " does not fit into a JPEG segment; the file is left as it was.");
        writeNotes_.push_back(what + " left out: too large for a JPEG segment.");
    };
    // New segments stand after the Exif segment and never at or after the frame and scan headers.
    auto place = [&]() {
        int at = markers.Count() > 3 ? 3 : markers.Count() == 3 ? 1 : markers.Count();
        for (int i = 0; i < markers.Count(); ++i)
            if (!IsAppOrComment(markers[i].AppCode)) {
                at = std::min(at, i);
                break;
            }
        return at;
    };

    // The TIFF block from a copy, so that the document keeps its profile and packets.
    auto copyOwned = detail::MakeOwned<TTif>();
    TTif& copy = *copyOwned;
    // The block keeps the document's byte order, so that a maker note kept from it stays readable.
    const TTifByteOrder order = ByteOrder == tboMotorola ? tboMotorola : tboIntel;
    copy.ByteOrder = order;
    copy.IFDs.AssignFrom(IFDs);
    copy.ExifIFD.AssignFrom(ExifIFD);
    copy.ExifInterIFD.AssignFrom(ExifInterIFD);
    copy.ExifMarkerNotesIFD.AssignFrom(ExifMarkerNotesIFD);
    copy.GpsIFD.AssignFrom(GpsIFD);
    for (TTifIFD* d : {&copy.ExifIFD, &copy.ExifInterIFD, &copy.GpsIFD}) d->Tags.Remove(kTagIccProfile);
    for (int i = 0; i < copy.IFDs.Count(); ++i) {
        TTifTags& tags = copy.IFDs[i].Tags;
        for (int number : {kTagIccProfile, kTagIptc, kTagXmp}) tags.Remove(number);
        for (int number : kImageDataPointers) tags.Remove(number);
        if (i == 0)
            for (int number : kTiffImageStructure) tags.Remove(number);
        if (copy.IFDs[i].Thumbnail.size() > 65535) copy.IFDs[i].Thumbnail.clear();
    }
    if (TTifTag* mn = copy.ExifIFD.FindTag(kTagMakerNote); mn && mn->Data().size() > 65535)
        copy.ExifIFD.Tags.Remove(kTagMakerNote);

    std::vector<uint8_t> tiff;
    if (copy.IFDs.Count() > 0) {
        // Each try starts from the same document: writing changes offsets, sorts tags and may rebuild the note.
        auto attemptOwned = detail::MakeOwned<TTif>();
        TTif& attempt = *attemptOwned;
        auto encode = [&](TNotePlacement placement, bool thumbnails) {
            attempt.Clear();
            attempt.ByteOrder = order;
            attempt.IFDs.AssignFrom(copy.IFDs);
            attempt.ExifIFD.AssignFrom(copy.ExifIFD);
            attempt.ExifInterIFD.AssignFrom(copy.ExifInterIFD);
            attempt.ExifMarkerNotesIFD.AssignFrom(copy.ExifMarkerNotesIFD);
            attempt.GpsIFD.AssignFrom(copy.GpsIFD);
            attempt.writeNotes_.clear();
            attempt.notePlacement_ = placement;
            if (!thumbnails) {
                for (int i = 0; i < attempt.IFDs.Count(); ++i) attempt.IFDs[i].Thumbnail.clear();
                attempt.ExifIFD.Thumbnail.clear();
            }
            // A thumbnail directory without its thumbnail would leave 513 and 514 missing: it goes whole.
            for (int i = attempt.IFDs.Count() - 1; i >= 1; --i) {
                const TTifIFD& d = attempt.IFDs[i];
                const TTifTag* compression = d.FindTag(259);
                const bool jpegThumb = (compression && compression->NumericValue() == 6) ||
                                       d.FindTag(kTagThumbnailOffset) || d.FindTag(kTagThumbnailLength);
                if (jpegThumb && d.Thumbnail.size() < 12) attempt.IFDs.Delete(i);
            }
            TMemoryStream block;
            attempt.SaveToTiffStream(block, order, false);
            return block.TakeBytes();
        };
        // Too large: the note moved or rebuilt, then without thumbnails, then without the note; only then is
        // the block given up.
        tiff = encode(TNotePlacement::Keep, true);
        if (tiff.size() > kMaxExifTiffBlock && attempt.lastNotePinned_) tiff = encode(TNotePlacement::Move, true);
        if (tiff.size() > kMaxExifTiffBlock) {
            tiff = encode(TNotePlacement::Move, false);
            if (tiff.size() <= kMaxExifTiffBlock)
                writeNotes_.push_back("Exif thumbnail left out to fit the Exif segment.");
        }
        if (tiff.size() > kMaxExifTiffBlock) {
            copy.ExifIFD.Tags.Remove(kTagMakerNote);
            copy.ExifMarkerNotesIFD.Clear();
            tiff = encode(TNotePlacement::Move, false);
            if (tiff.size() <= kMaxExifTiffBlock)
                writeNotes_.push_back("Maker notes left out to fit the Exif segment.");
        }
        if (tiff.size() > kMaxExifTiffBlock) {
            drop("The Exif block");
            tiff.clear();
        } else {
            writeNotes_.insert(writeNotes_.end(), attempt.writeNotes_.begin(), attempt.writeNotes_.end());
        }
    }
    // The Exif segment first; none at all when there is nothing to put in it.
    int exif = markers.IndexOfSegment(skExif);
    if (!tiff.empty()) {
        if (exif < 0) {
            markers.Insert(0).AppCode = 0xFFE1;
        } else if (exif > 0) {
            markers[exif].SetIndex(0);
        }
        std::vector<uint8_t>& payload = markers[0].Data;
        payload.assign({'E', 'x', 'i', 'f', 0, 0});
        payload.insert(payload.end(), tiff.begin(), tiff.end());
    } else if (exif >= 0) {
        markers.Delete(exif);
    }

    // XMP.
    const std::string xmpId = GetSegmentIdentifier(skXMP);
    int xmp = markers.IndexOfSegment(skXMP);
    std::string xmpText = XMPPacketBytes();
    if (xmpText.size() > kMaxXmpText) xmpText = CompactXmpPacket(XMPData);
    if (!XMPData.empty() && xmpText.size() <= kMaxXmpText) {
        if (xmp < 0) {
            xmp = place();
            markers.Insert(xmp).AppCode = 0xFFE1;
        }
        markers[xmp].Data.assign(xmpId.begin(), xmpId.end());
        markers[xmp].Data.insert(markers[xmp].Data.end(), xmpText.begin(), xmpText.end());
    } else {
        if (!XMPData.empty()) drop("The XMP packet");
        if (xmp >= 0) markers.Delete(xmp);
    }

    // ICC: every old chunk goes; the profile is written as chunks 1..n at the first chunk's place.
    std::vector<uint8_t> profile = GetIccProfile();
    int iccAt = -1;
    for (int i = markers.Count() - 1; i >= 0; --i)
        if (markers[i].AppCode == 0xFFE2 && markers[i].Data.size() >= 12 &&
            std::memcmp(markers[i].Data.data(), "ICC_PROFILE\0", 12) == 0) {
            markers.Delete(i);
            iccAt = i;
        }
    // Only a carried profile is judged against the picture: a file's own profile stays with it.
    if (!strict && !profile.empty() && !ProfileFitsFrame(profile, FrameComponents(markers))) {
        writeNotes_.push_back("ICC profile left out: its colour space does not match the picture.");
        profile.clear();
    }
    if (!profile.empty()) {
        const size_t count = (profile.size() + kMaxIccChunk - 1) / kMaxIccChunk;
        if (count > 255) {
            drop("The ICC profile");
        } else {
            int at = iccAt >= 0 ? iccAt : place();
            for (size_t k = 0; k < count; ++k) {
                TJpgMarker& seg = markers.Insert(at + static_cast<int>(k));
                seg.AppCode = 0xFFE2;
                seg.Data.assign({'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, static_cast<uint8_t>(k + 1),
                                 static_cast<uint8_t>(count)});
                const size_t from = k * kMaxIccChunk, to = std::min(profile.size(), from + kMaxIccChunk);
                seg.Data.insert(seg.Data.end(), profile.begin() + static_cast<long>(from),
                                profile.begin() + static_cast<long>(to));
            }
        }
    }

    // Photoshop resources, without the XMP resource: the XMP segment carries that.
    StoreResources();
    auto resourcesOwned = detail::MakeOwned<TIPTCResources>();
    TIPTCResources& resources = *resourcesOwned;
    resources.AssignFrom(IPTCResources);
    while (TIPTCResource* r = resources.FindResource(kResourceXmp))
        for (int i = 0; i < resources.Count(); ++i)
            if (&resources[i] == r) {
                resources.Delete(i);
                break;
            }
    // The list was read from all Photoshop segments together; it is written back the same way, continued in
    // as many segments as it needs, at the place of the first.
    int ps = markers.IndexOfSegment(skPhotoshop);
    for (int i = markers.Count() - 1; ps >= 0 && i > ps; --i)
        if (markers.SegmentIs(i, skPhotoshop)) markers.Delete(i);
    TMemoryStream res;
    resources.SaveToStream(res, tboMotorola);
    const std::vector<uint8_t>& list = res.Bytes();
    if (resources.Count() > 0) {
        if (ps < 0) {
            ps = place();
            markers.Insert(ps).AppCode = 0xFFED;
        }
        const std::string id = GetSegmentIdentifier(skPhotoshop);
        for (size_t from = 0, k = 0; from < list.size(); from += kMaxResourceBytes, ++k) {
            TJpgMarker& seg = k == 0 ? markers[ps] : markers.Insert(ps + static_cast<int>(k));
            seg.AppCode = 0xFFED;
            seg.Data.assign(id.begin(), id.end());
            const size_t to = std::min(list.size(), from + kMaxResourceBytes);
            seg.Data.insert(seg.Data.end(), list.begin() + static_cast<long>(from), list.begin() + static_cast<long>(to));
        }
    } else if (ps >= 0) {
        markers.Delete(ps);
    }

    const uint8_t head[2] = {0xFF, 0xD8};
    target.WriteBuffer(head, 2);
    for (const TDroppedSegment& d : markers.SaveToStream(target)) {
        if (strict) throw EMetadataError("A segment does not fit into a JPEG file; the file is left as it was.");
        writeNotes_.push_back("A segment of " + std::to_string(d.PayloadSize) + " bytes left out.");
    }
    source.SetPosition(codedData);
    CopyRest(source, target);
}

void TTif::WritePsdWithMetadata(TStream& source, TStream& target) {
    std::vector<uint8_t> header(26);
    source.SetPosition(0);
    source.ReadBuffer(header.data(), 26);
    target.WriteBuffer(header.data(), 26);
    uint32_t colourLength = 0;
    if (!ReadOrderedLong(source, colourLength, tboMotorola) || colourLength > source.Remaining())
        throw EMetadataError("Invalid PSD file.");
    WriteOrderedLong(target, colourLength, tboMotorola);
    if (colourLength > 0) target.CopyFrom(source, colourLength);
    uint32_t resourceLength = 0;
    // A section reaching past the end would leave the rewritten file without its layers and pixels.
    if (!ReadOrderedLong(source, resourceLength, tboMotorola) || resourceLength > source.Remaining())
        throw EMetadataError("Invalid PSD file.");
    source.SetPosition(source.Position() + resourceLength);
    StoreResources();
    TMemoryStream res;
    IPTCResources.SaveToStream(res, tboMotorola);
    WriteOrderedLong(target, static_cast<uint32_t>(res.Size()), tboMotorola);
    target.WriteBuffer(res.Memory(), res.Size());
    CopyRest(source, target);
}

void TTif::SaveTiffInPlace(TFileStream& file) {
    uint8_t mark[2];
    file.SetPosition(0);
    file.ReadBuffer(mark, 2);
    const TTifByteOrder order = mark[0] == 'M' ? tboMotorola : tboIntel;
    const int64_t oldSize = file.Size();
    if (oldSize >= kMaxTiffFileSize) throw EMetadataError("The TIFF file is too large to take new metadata.");
    try {
        file.SetPosition(oldSize);
        int64_t first = 0;
        // Its own maker note is still in the file; a carried one is another file's and cannot stay.
        notePlacement_ = carried_ ? TNotePlacement::Move : TNotePlacement::Point;
        WriteTiffBody(file, order, true, &first);
        notePlacement_ = TNotePlacement::Keep;
        if (file.Size() > kMaxTiffFileSize) throw EMetadataError("The TIFF file is too large to take new metadata.");
        file.Flush();
        // The header last: until here the old chain is what the file shows.
        file.SetPosition(4);
        WriteOrderedLong(file, static_cast<uint32_t>(first), order);
        file.Flush();
    } catch (...) {
        notePlacement_ = TNotePlacement::Keep;
        file.SetSize(oldSize);
        throw;
    }
}

bool TTif::SaveInto(const std::string& fileName, bool checkComplete, bool strict) {
    const std::string ext = UpperExtension(fileName);
    if (ext == ".SRF" || ext == ".MRW" || ext == ".RAF") return false;
    // A document that was not read whole must not replace the file it came from.
    if (checkComplete && (loadQuick_ || !loadComplete_)) {
        MetadataBeep();
        return false;
    }
    if (!IsWritableFile(fileName)) {
        MetadataBeep();
        return false;
    }
    StampSoftware();
    uint8_t head[2] = {0, 0};
    {
        TFileStream probe(fileName, FileMode::OpenRead);
        probe.Read(head, 2);
    }
    if (head[0] == 0xFF && head[1] == 0xD8) {
        TFileStream source(fileName, FileMode::OpenRead);
        TAtomicFileStream temp(fileName);
        WriteJpegWithMetadata(source, temp, strict);
        temp.Commit();
        return true;
    }
    if (head[0] == '8' && head[1] == 'B') {
        TFileStream source(fileName, FileMode::OpenRead);
        TAtomicFileStream temp(fileName);
        WritePsdWithMetadata(source, temp);
        temp.Commit();
        return true;
    }
    if ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')) {
        TFileStream file(fileName, FileMode::OpenReadWrite);
        SaveTiffInPlace(file);
        return true;
    }
    MetadataBeep();
    return false;
}

void TTif::StampSoftware() {
    if (IFDs.Count() == 0) return;
    TTifTag* sw = IFDs[0].FindTag(305);
    if (!sw) {
        sw = IFDs[0].Tags.Add();
        sw->TagNumber = 305;
    }
    sw->DataFormat = tdfAsciiString;
    sw->SetValue(MetadataSoftwareName());
}

void TTif::WriteMetadataToFreshJpeg(TStream& encoded, TStream& target, bool strict) {
    writeNotes_.clear();
    StampSoftware();
    WriteJpegWithMetadata(encoded, target, strict);
}

bool TTif::SaveMetadata() {
    writeNotes_.clear();
    return SaveInto(FileName, true, true);
}

bool TTif::SaveGraphicWithMetadata(TGraphic& graphic, const std::string& fileName) {
    graphic.SaveToFile(fileName);
    return WriteMetadataToFile(fileName);
}

void TTif::SaveEncodedWithMetadata(TStream& encoded, const std::string& fileName, bool strict) {
    writeNotes_.clear();
    uint8_t head[2] = {0, 0};
    encoded.SetPosition(0);
    encoded.Read(head, 2);
    encoded.SetPosition(0);
    if (head[0] == 0xFF && head[1] == 0xD8) {
        TAtomicFileStream temp(fileName);
        WriteMetadataToFreshJpeg(encoded, temp, strict);
        temp.Commit();
        return;
    }
    if ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')) {
        // The encoder's own directories keep the pixels; the carried groups join them in a new chain
        // appended behind, as an in-place rewrite would, but in one new file.
        auto pictureOwned = detail::MakeOwned<TTif>();
        TTif& picture = *pictureOwned;
        picture.LoadFromTiffStream(encoded, 0, true, false);
        CopyMetadataTo(picture);
        picture.StampSoftware();
        const TTifByteOrder order = head[0] == 'M' ? tboMotorola : tboIntel;
        TMemoryStream out;
        encoded.SetPosition(0);
        out.CopyFrom(encoded, 0);
        if (out.Size() >= kMaxTiffFileSize) throw EMetadataError("The TIFF file is too large to take new metadata.");
        out.SetPosition(out.Size());
        int64_t first = 0;
        picture.WriteTiffBody(out, order, true, &first);
        if (out.Size() > kMaxTiffFileSize) throw EMetadataError("The TIFF file is too large to take new metadata.");
        out.SetPosition(4);
        WriteOrderedLong(out, static_cast<uint32_t>(first), order);
        writeNotes_ = picture.writeNotes_;
        // What had to be left out would be lost for good.
        if (strict && !writeNotes_.empty()) throw EMetadataError(writeNotes_.front());
        WriteFileAtomic(fileName, out.Memory(), static_cast<size_t>(out.Size()));
        return;
    }
    throw EMetadataError("Invalid TIF file.");
}

bool TTif::WriteMetadataToFile(const std::string& fileName) {
    writeNotes_.clear();
    if (fileName == FileName) return SaveMetadata();
    std::error_code ec;
    if (!(HasExif() || HasIptc() || HasXmp() || HasIccProfile())) return false;
    if (!std::filesystem::is_regular_file(fileName, ec) || !std::filesystem::is_regular_file(FileName, ec))
        return false;
    auto tempOwned = detail::MakeOwned<TTif>();
    TTif& temp = *tempOwned;
    temp.FileName = fileName;
    temp.LoadFromFile(true, false);
    if (temp.IFDs.Count() > 0) {
        CopyMetadataTo(temp);
        const bool written = temp.SaveInto(fileName, true, false);
        writeNotes_ = temp.writeNotes_;
        return written;
    }
    // A file written by the encoder without metadata takes this document whole.
    return SaveInto(fileName, false, false);
}

void TTif::CopyMetadataTo(TTif& target) const {
    auto targetIfd0 = [&target]() -> TTifIFD& {
        if (target.IFDs.Count() == 0) target.IFDs.Add();
        return target.IFDs[0];
    };
    for (int pointer : {kTagExifOffset, kTagGpsOffset}) {
        if (auto [d, t] = IFDs.FindTag(pointer); t) {
            if (auto [td, tt] = target.IFDs.FindTag(pointer); tt)
                tt->AssignFrom(*t);
            else
                targetIfd0().Tags.Add()->AssignFrom(*t);
        }
    }
    target.ExifIFD.AssignFrom(ExifIFD);
    target.ExifInterIFD.AssignFrom(ExifInterIFD);
    target.ExifMarkerNotesIFD.AssignFrom(ExifMarkerNotesIFD);
    if (ExifIFD.FindTag(kTagMakerNote)) {
        // The note is kept in the order it was written in.
        target.ByteOrder = ByteOrder;
        target.carried_ = true;
    }
    target.IPTCIFD.AssignFrom(IPTCIFD);
    target.GpsIFD.AssignFrom(GpsIFD);
    target.XMPData = XMPData;
    target.xmpSourceBytes_ = xmpSourceBytes_;
    target.xmpSourceLines_ = xmpSourceLines_;

    if (const std::vector<uint8_t>* thumb = GetThumbnailStream()) {
        TTifIFD* dest = nullptr;
        for (int i = 0; i < target.IFDs.Count() && !dest; ++i)
            if (target.IFDs[i].FindTag(kTagThumbnailOffset)) dest = &target.IFDs[i];
        if (!dest && !ExifIFD.Empty()) dest = &target.ExifIFD;
        if (!dest && target.IFDs.Count() > 2) dest = &target.IFDs[1];
        if (!dest && target.IFDs.Count() > 0) dest = target.IFDs.Add();
        if (dest) dest->Thumbnail = *thumb;
    } else if (const std::vector<uint8_t>* old = target.GetThumbnailStream()) {
        const_cast<std::vector<uint8_t>*>(old)->clear();
    }

    for (int number : {270, 271, 272, 274, 306, 33432, kTagIccProfile}) {
        auto [d, t] = IFDs.FindTag(number);
        if (!t) continue;
        for (int i = 0; i < target.IFDs.Count(); ++i) target.IFDs[i].Tags.Remove(number);
        targetIfd0().Tags.Add()->AssignFrom(*t);
    }
    if (IFDs.Count() == 0 && !looseIccProfile_.empty()) target.SetIccProfile(looseIccProfile_);
}

bool TTif::DeleteFirstTag(int number) {
    for (int i = 0; i < IFDs.Count(); ++i)
        if (int k = IFDs[i].Tags.IndexOf(number); k >= 0) {
            IFDs[i].Tags.Delete(k);
            return true;
        }
    for (TTifIFD* d : {&ExifIFD, &ExifInterIFD, &ExifMarkerNotesIFD, &IPTCIFD, &GpsIFD})
        if (int k = d->Tags.IndexOf(number); k >= 0) {
            d->Tags.Delete(k);
            return true;
        }
    return false;
}

bool TTif::RemoveExif() {
    if (!HasExif()) return false;
    // The GPS pointer goes too: a stripped picture must not keep where it was taken.
    for (int number : {kTagExifOffset, kTagInteropOffset, kTagMakerNote, 270, 271, 272, 274, 306, 33432, kTagGpsOffset})
        DeleteFirstTag(number);
    for (TTifIFD* d : {&ExifIFD, &ExifInterIFD, &ExifMarkerNotesIFD, &GpsIFD}) {
        d->Tags.Clear();
        d->Thumbnail.clear();
    }
    for (int i = 0; i < IFDs.Count(); ++i) IFDs[i].Thumbnail.clear();
    return true;
}

bool TTif::RemoveIptc() {
    if (!HasIptc()) return false;
    DeleteFirstTag(kTagIptc);
    IPTCIFD.Tags.Clear();
    IPTCIFD.Thumbnail.clear();
    // The IIM resource would otherwise bring the datasets back on the next save.
    for (int i = IPTCResources.Count() - 1; i >= 0; --i)
        if (IPTCResources[i].Code == kResourceIptc) IPTCResources.Delete(i);
    return true;
}

}  // namespace vx
