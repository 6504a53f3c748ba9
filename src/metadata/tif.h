#pragma once
// The metadata document of one image file: the TIFF directory chain, the Exif, Interoperability, GPS,
// maker-note and IPTC directories, the Photoshop resources and the XMP packet text.
#include <string>
#include <vector>

#include "metadata/iptc.h"
#include "metadata/tif_ifd.h"

namespace vx {

// Tag search groups.
enum : int {
    tgChain = 1,
    tgExif = 2,
    tgIptc = 4,
    tgInterop = 8,
    tgGps = 16,
    tgMakerNotes = 32,
    tgAll = 63,
};

// The longest directory chain read; a chain that comes back to a directory already read ends there too.
inline constexpr int kMaxChainDirectories = 64;

class TTif {
public:
    TTif();
    TTif(const TTif&) = delete;
    TTif& operator=(const TTif&) = delete;

    std::string FileName;
    TTifByteOrder ByteOrder = tboUnknown;
    TTifIFDs IFDs;
    TTifIFD ExifIFD{"Exif IFD"};
    TTifIFD ExifInterIFD{"Exif Interoperability IFD"};
    TTifIFD ExifMarkerNotesIFD{"Exif Marker Notes IFD"};
    TTifIFD IPTCIFD{"Iptc IFD"};
    // The GPS directory is read and re-pointed like the Interoperability directory, so that a written
    // structure never carries the source's offset in tag 34853.
    TTifIFD GpsIFD{"GPS IFD"};
    TIPTCResources IPTCResources;
    std::vector<std::string> XMPData;  // the packet as text lines

    TTifIFD& Exif() { return ExifIFD; }
    TTifIFD& IPTC() { return IPTCIFD; }
    TTifIFD& MakerNotes() { return ExifMarkerNotesIFD; }

    // Empties the chain, every directory, the resources and the XMP text.
    void Clear();

    // Reads a whole TIFF structure whose header starts at base (the stream stands there). check raises
    // "Invalid TIF file." for a wrong version word; quick skips the Interoperability and GPS directories,
    // IPTC, XMP, the sidecar, maker notes and thumbnails.
    void LoadFromTiffStream(TStream& stream, int64_t base, bool check, bool quick);
    // Writes the document as one TIFF block (offsets from its own header) appended at the stream position.
    void SaveToTiffStream(TStream& stream, TTifByteOrder order, bool withPackets);
    void WriteTiffHeader(TStream& stream, TTifByteOrder order);
    void WriteTiffBody(TStream& stream, TTifByteOrder order, bool withPackets);

    // Reads the maker note into ExifMarkerNotesIFD. No tag: tag 37500 from any group; no value stream:
    // the tag's own bytes with base 0.
    void ParseMakerNotes(const TTifTag* makerNoteTag, TStream* valueStream, int64_t base);

    TTifTag* FindTag(int number, int mask = tgAll);
    const TTifTag* FindTag(int number, int mask = tgAll) const;
    // The make text of tag 271 as the dictionary shows it.
    std::string GetCameraMake() const;

    // The XMP packet as one text, lines ending in CR LF.
    std::string XMPText() const;
    void SetXMPText(const std::string& text);

private:
    bool skipMakerNotes_ = false;  // an embedded structure inside a maker note reads no maker notes
};

}  // namespace vx
