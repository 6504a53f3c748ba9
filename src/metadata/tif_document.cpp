// Loading the metadata document from a file: JPEG segments, TIFF and TIFF-based raw files, PSD files.
#include <algorithm>
#include <filesystem>
#include <map>

#include "metadata/detail/file_kinds.h"
#include "metadata/detail/owned.h"
#include "metadata/jpg_markers.h"
#include "metadata/tif.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

using detail::UpperExtension;

// Bytes per step when a Fujifilm raw file is searched for its embedded JPEG.
constexpr int64_t kSearchChunk = 64 * 1024;

// Returns the absolute position of the first FF D8 pair at or after from, or -1. The stream is
// left wherever the last read ended, so the caller must seek to the result itself.
int64_t FindJpegStart(TStream& stream, int64_t from) {
    std::vector<uint8_t> buf(static_cast<size_t>(kSearchChunk) + 1);
    int64_t pos = from;
    const int64_t size = stream.Size();
    while (pos + 1 < size) {
        stream.SetPosition(pos);
        const int64_t n = stream.Read(buf.data(), std::min<int64_t>(kSearchChunk + 1, size - pos));
        // A single byte cannot hold the pair, and going on with n = 1 would advance pos by 0 and
        // loop forever.
        if (n < 2) break;
        for (int64_t i = 0; i + 1 < n; ++i)
            if (buf[static_cast<size_t>(i)] == 0xFF && buf[static_cast<size_t>(i) + 1] == 0xD8) return pos + i;
        // The last byte is read again as the first of the next step, so a pair split between two
        // reads is still found: a full read of 65537 bytes advances pos by 65536.
        pos += n - 1;
    }
    return -1;
}

// ICC profiles longer than one segment are split into chunks numbered 1..count.
std::vector<uint8_t> AssembleIccChunks(const TJpgMarkers& markers, bool& complete) {
    const std::string id = GetSegmentIdentifier(skICCProfile);
    std::map<int, const TJpgMarker*> chunks;
    int count = 0;
    complete = true;
    for (int i = 0; i < markers.Count(); ++i) {
        const TJpgMarker& m = markers[i];
        // The two bytes behind the identifier are the chunk's number and the total, so the size is
        // checked before they are read.
        if (m.AppCode != 0xFFE2 || m.Data.size() < id.size() + 2 || !std::equal(id.begin(), id.end(), m.Data.begin()))
            continue;
        const int seq = m.Data[id.size()], total = m.Data[id.size() + 1];
        if (count == 0) count = total;
        // The first chunk fixes the expected total. A number of 0, a different total or a repeated
        // number marks the profile incomplete; of two chunks with the same number the first one
        // stays.
        if (seq < 1 || total != count || chunks.count(seq)) {
            complete = false;
            continue;
        }
        chunks[seq] = &m;
    }
    std::vector<uint8_t> profile;
    if (chunks.empty()) return profile;
    if (static_cast<int>(chunks.size()) != count) {
        complete = false;
        return profile;  // a profile with a piece missing is not a profile
    }
    // The map is ordered by chunk number, so the pieces join correctly even when the segments
    // stand in another order in the file.
    for (const auto& [seq, m] : chunks) profile.insert(profile.end(), m->Data.begin() + id.size() + 2, m->Data.end());
    return profile;
}

}  // namespace

void TTif::LoadSidecarXmp() {
    // A packet already read from the image wins over the sidecar, which is why the loaders call
    // this after their own XMP sources.
    if (!XMPData.empty() || FileName.empty()) return;
    std::filesystem::path side(FileName);
    for (const char* ext : {".XMP", ".xmp"}) {
        side.replace_extension(ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(side, ec)) continue;
        try {
            auto bytes = ReadFileBytes(side.string());
            SetXMPText(std::string(bytes.begin(), bytes.end()));
        } catch (const std::exception&) {
            loadComplete_ = false;
        }
        // The first spelling that exists ends the search, even when reading it failed.
        return;
    }
}

// Picks the reader by the first two bytes, so a JPEG with a wrong extension is still read as a
// JPEG; only .CRW and .X3F are decided by extension, and they give an empty but complete document.
void TTif::LoadFromFile(bool silent, bool quick) {
    // Cleared first in every case: the last file's metadata must never pass for this one's.
    Clear();
    // Stays false on the early return for a missing file. It turns true just before parsing, and
    // from then on the readers only lower it.
    loadComplete_ = false;
    loadQuick_ = quick;
    std::error_code ec;
    if (FileName.empty() || !std::filesystem::is_regular_file(FileName, ec)) return;
    try {
        const std::string ext = UpperExtension(FileName);
        if (ext == ".CRW") {
            loadComplete_ = true;
            return;
        }
        TFileStream stream(FileName, FileMode::OpenRead);
        if (stream.Size() < 8) throw EMetadataError("Invalid TIF file.");
        uint8_t head[2];
        stream.ReadBuffer(head, 2);
        stream.SetPosition(0);
        loadComplete_ = true;
        if (ext == ".X3F") return;
        if (head[0] == '8' && head[1] == 'B') {
            LoadFromPsdStream(stream);
        } else if (head[0] == 0xFF && head[1] == 0xD8) {
            LoadFromJpegStream(stream, quick);
        } else if (head[0] == 'F' && head[1] == 'U') {
            // The embedded JPEG carries the metadata here. Without one the document stays empty.
            const int64_t at = FindJpegStart(stream, 2);
            if (at >= 0) {
                stream.SetPosition(at);
                LoadFromJpegStream(stream, quick);
            }
        } else {
            // This kind has its TIFF structure at byte 48; base is taken after the seek, so that
            // the structure's offsets count from there.
            if (head[0] == 0 && head[1] == 'M') stream.SetPosition(48);
            const int64_t base = stream.Position();
            LoadFromTiffStream(stream, base, true, quick);
        }
    } catch (const std::exception&) {
        loadComplete_ = false;
        if (!silent) throw;
    }
}

// quick reaches only the TIFF structure in the Exif segment; resources, XMP and the ICC profile
// are read either way. The Exif part goes first because the profile needs to know whether there is
// an IFD0.
void TTif::LoadFromJpegStream(TStream& stream, bool quick) {
    uint8_t soi[2] = {0, 0};
    if (stream.Read(soi, 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8) throw EMetadataError("Invalid JPG file.");
    auto markersOwned = detail::MakeOwned<TJpgMarkers>();
    TJpgMarkers& markers = *markersOwned;
    markers.LoadFromStream(stream);

    if (const TJpgMarker* exif = markers.FindSegment(skExif)) {
        try {
            TReadOnlyMemoryStream payload(exif->Data.data(), static_cast<int64_t>(exif->Data.size()));
            // The payload starts with the 6-byte Exif identifier, and TIFF offsets count from
            // behind it: offset 8 means payload byte 14.
            payload.SetPosition(6);
            LoadFromTiffStream(payload, 6, true, quick);
        } catch (const std::exception&) {
            loadComplete_ = false;  // the other segments are read all the same
        }
        // More than a bare TIFF header that gave no directory was not understood; a rewrite would lose it.
        if (IFDs.Count() == 0 && exif->Data.size() > 14) loadComplete_ = false;
        // A UserComment to edit, in the directory the standard puts it in.
        if (IFDs.Count() > 0 && !FindTag(kTagUserComment) && IFDs.FindTag(kTagExifOffset).second) {
            TTifTag& uc = *ExifIFD.Tags.Add();
            uc.TagNumber = kTagUserComment;
            uc.DataFormat = tdfUndefined;
            uc.SetData({'A', 'S', 'C', 'I', 'I', 0});
            uc.Components = 6;
        }
    }
    // A resource list too long for one segment continues in the next Photoshop segments.
    std::vector<uint8_t> resources;
    for (int i = 0; i < markers.Count(); ++i)
        if (markers.SegmentIs(i, skPhotoshop)) resources.insert(resources.end(), markers[i].Data.begin() + 14, markers[i].Data.end());
    if (markers.FindSegment(skPhotoshop)) {
        try {
            TReadOnlyMemoryStream payload(resources.data(), static_cast<int64_t>(resources.size()));
            IPTCResources.LoadFromStream(payload, tboMotorola, payload.Size());
            // Bytes behind the list that are not padding were not understood; a rewrite would lose them.
            for (size_t i = static_cast<size_t>(payload.Position()); i < resources.size(); ++i)
                if (resources[i] != 0) {
                    loadComplete_ = false;
                    break;
                }
            // Reached only when the list parsed without an exception; otherwise neither IPTC nor
            // XMP is taken from it.
            LoadResources();
        } catch (const std::exception&) {
            loadComplete_ = false;
        }
    }
    // Comes after LoadResources, which may already have set a packet from the Photoshop list. The
    // text begins behind the segment's 29-byte identifier.
    if (const TJpgMarker* xmp = markers.FindSegment(skXMP))
        SetXMPText(std::string(xmp->Data.begin() + 29, xmp->Data.end()));
    LoadSidecarXmp();
    bool iccComplete = true;
    std::vector<uint8_t> icc = AssembleIccChunks(markers, iccComplete);
    if (!iccComplete) loadComplete_ = false;
    // IFDs must be loaded by now: SetIccProfile puts the profile into IFD0 if there is one and
    // otherwise keeps it aside.
    if (icc.size() >= 12) SetIccProfile(icc);
}

void TTif::LoadFromPsdStream(TStream& stream) {
    ByteOrder = tboMotorola;
    stream.SetPosition(26);
    uint32_t colourModeLength = 0, resourceLength = 0;
    if (!ReadOrderedLong(stream, colourModeLength, tboMotorola)) return;
    // The colour mode block follows the 26-byte header and its own 4-byte length. With a length of
    // 768 the resource length stands at 798 and the resources begin at 802.
    stream.SetPosition(26 + 4 + static_cast<int64_t>(colourModeLength));
    if (!ReadOrderedLong(stream, resourceLength, tboMotorola)) return;
    IPTCResources.LoadFromStream(stream, tboMotorola, resourceLength);
    LoadResources();
    LoadSidecarXmp();
}

// Needs IPTCResources filled first. A resource that is not there leaves the IPTC directory or the
// XMP text as it was.
void TTif::LoadResources() {
    if (const TIPTCResource* iptc = IPTCResources.FindResource(kResourceIptc)) DecodeIptc(*iptc, IPTCIFD, tboMotorola);
    if (const TIPTCResource* xmp = IPTCResources.FindResource(kResourceXmp))
        SetXMPText(std::string(xmp->Data.begin(), xmp->Data.end()));
}

// The way back from LoadResources, reusing a resource of the same code before adding one. An empty
// XMP text or IPTC directory is skipped, so its existing resource stays unchanged.
void TTif::StoreResources() {
    if (!XMPData.empty()) {
        TIPTCResource* r = IPTCResources.FindResource(kResourceXmp);
        if (!r) {
            r = IPTCResources.Add();
            r->Code = kResourceXmp;
        }
        const std::string text = XMPPacketBytes();
        r->Data.assign(text.begin(), text.end());
    }
    if (!IPTCIFD.Empty()) {
        TIPTCResource* r = IPTCResources.FindResource(kResourceIptc);
        if (!r) {
            r = IPTCResources.Add();
            r->Code = kResourceIptc;
        }
        EncodeIptc(*r, IPTCIFD, tboMotorola);
    }
}

bool TTif::HasIccProfile() const {
    // GetIccProfile returns a full copy, so code that also needs the bytes should call it once and
    // test the result for empty.
    return GetIccProfile().size() >= 13;
}

std::vector<uint8_t> TTif::GetIccProfile() const {
    const TTifTag* t = FindTag(kTagIccProfile);
    if (t && t->Data().size() >= 13) return t->Data();
    // The profile kept aside counts only when no tag exists at all; a tag with fewer than 13 bytes
    // gives an empty result instead.
    if (!t && looseIccProfile_.size() >= 13) return looseIccProfile_;
    return {};
}

void TTif::SetIccProfile(const std::vector<uint8_t>& profile) {
    if (profile.size() < 12) return;
    if (IFDs.Count() == 0) {
        looseIccProfile_ = profile;
        return;
    }
    // The first tag found in the search order of FindTag goes; the new one joins IFD0.
    DeleteFirstTag(kTagIccProfile);
    TTifTag& t = *IFDs[0].Tags.Add();
    t.TagNumber = kTagIccProfile;
    t.DataFormat = tdfUndefined;
    t.SetData(profile);
    // The undefined format has one byte per component, so the count equals the byte size.
    t.Components = static_cast<uint32_t>(profile.size());
    // A copy left here would come back through GetIccProfile once the tag is deleted.
    looseIccProfile_.clear();
}

// The pointer refers to the directory's own buffer, so it must not be used after Clear or a change
// to that thumbnail.
const std::vector<uint8_t>* TTif::GetThumbnailStream() const {
    if (!ExifIFD.Thumbnail.empty()) return &ExifIFD.Thumbnail;
    for (int i = 0; i < IFDs.Count(); ++i)
        if (!IFDs[i].Thumbnail.empty()) return &IFDs[i].Thumbnail;
    return nullptr;
}

}  // namespace vx
