#pragma once
// The metadata document of one image file: the TIFF directory chain, the Exif, Interoperability, GPS,
// maker-note and IPTC directories, the Photoshop resources and the XMP packet text.
#include <string>
#include <vector>

#include "metadata/iptc.h"
#include "metadata/tag_dictionary.h"
#include "metadata/tif_ifd.h"

namespace vx {

class TGraphic;

// The product identification written into tag 305 when a file's metadata is saved.
void SetMetadataSoftwareName(const std::string& name);
const std::string& MetadataSoftwareName();

// "yyyy:mm:dd hh:nn:ss[.mmm]" as a date-time; 0 when it cannot be read.
double ParseExifDateTime(const std::string& text);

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

const TEnumType& TifByteOrderType();

// What becomes of a maker note that cannot stay at its own offset: moved as one block (its offsets count
// from itself), rebuilt from its directory, or left out.
enum class TNoteFallback { Block, Rebuild, LeaveOut };
TNoteFallback MakerNoteFallback(const TTifIFD& makerNoteIFD, const std::vector<uint8_t>& note);

// An object-model object. Its owned parts are made with the document and freed with it, so a document
// may also live on the stack for one read or one rewrite.
class TTif : public TXOMObject {
public:
    VX_CLASS_INFO()
    TTif();
    ~TTif() override;

    std::string FileName;
    TTifByteOrder ByteOrder = tboUnknown;
    TTifIFDs& IFDs;
    TTifIFD& ExifIFD;
    TTifIFD& ExifInterIFD;
    TTifIFD& ExifMarkerNotesIFD;
    TTifIFD& IPTCIFD;
    // The GPS directory is read and re-pointed like the Interoperability directory, so that a written
    // structure never carries the source's offset in tag 34853.
    TTifIFD& GpsIFD;
    TIPTCResources& IPTCResources;
    std::vector<std::string> XMPData;  // the packet as text lines

    TTifIFD& Exif() { return ExifIFD; }
    TTifIFD& IPTC() { return IPTCIFD; }
    TTifIFD& MakerNotes() { return ExifMarkerNotesIFD; }

    // Empties the chain, every directory, the resources and the XMP text.
    void Clear();

    // Reads the metadata of FileName. A missing file leaves the document empty; with silent every failure
    // is swallowed (the document then holds what was read and LoadComplete() is false).
    void LoadFromFile(bool silent = true, bool quick = false);
    // The JPEG file's segments; each is read on its own so that a damaged one costs only itself.
    void LoadFromJpegStream(TStream& stream, bool quick);
    void LoadFromPsdStream(TStream& stream);
    // Whether the last load read everything it met, and whether it was a quick load. Saving over the
    // document's own file requires a complete, full load.
    bool LoadComplete() const { return loadComplete_; }
    bool LoadQuick() const { return loadQuick_; }

    // Resources <-> the IPTC directory and the XMP text.
    void LoadResources();
    void StoreResources();

    // Queries (display texts through the dictionary).
    std::string GetTagValueByNumber(int number, int mask = tgAll);
    std::string GetTagValueByName(const std::string& name, int mask = tgAll);
    std::string GetCameraModel() const;
    std::string GetImageSizeText() const;
    std::string GetPhotoDateText() const;
    double GetPhotoDate() const;
    std::string GetIsoText();
    std::string GetLensText();
    std::string GetExposureTimeText();
    std::string BuildExifSummary(const std::string& separator, bool withLabels);
    // The text dump of the groups in mask.
    void GetMetadataText(std::vector<std::string>& lines, int mask = tgAll);

    bool HasExif() const { return FindTag(kTagExifOffset) != nullptr; }
    bool HasIptc() const { return FindTag(kTagIptc) != nullptr || !IPTCIFD.Empty(); }
    bool HasXmp() const { return !XMPData.empty(); }
    bool HasTiffData() const { return IFDs.Count() > 0 || HasExif(); }
    bool HasIccProfile() const;
    bool HasThumbnail() const { return GetThumbnailStream() != nullptr; }
    // The Exif directory's thumbnail, else that of the first chain directory that has one; nullptr for none.
    const std::vector<uint8_t>* GetThumbnailStream() const;

    // The ICC profile (tag 34675 with at least 13 bytes, or the profile of a file without TIFF data).
    std::vector<uint8_t> GetIccProfile() const;
    // Replaces the profile (12 bytes at least): tag 34675 of IFD0, or kept aside when there is no IFD0.
    void SetIccProfile(const std::vector<uint8_t>& profile);

    // Reads a whole TIFF structure whose header starts at base (the stream stands there). check raises
    // "Invalid TIF file." for a wrong version word; quick skips the Interoperability and GPS directories,
    // IPTC, XMP, the sidecar, maker notes and thumbnails.
    void LoadFromTiffStream(TStream& stream, int64_t base, bool check, bool quick);
    // Writes the document as one TIFF block (offsets from its own header) appended at the stream position.
    void SaveToTiffStream(TStream& stream, TTifByteOrder order, bool withPackets);
    // The size SaveToTiffStream would write, taken from a copy: writing sorts tags, moves offsets and may
    // rebuild the maker note, and a measured document must carry afterwards exactly as it would unmeasured.
    int64_t TiffBlockSize(TTifByteOrder order, bool withPackets) const;
    void WriteTiffHeader(TStream& stream, TTifByteOrder order);
    void WriteTiffBody(TStream& stream, TTifByteOrder order, bool withPackets);

    // Reads the maker note into ExifMarkerNotesIFD. No tag: tag 37500 from any group; no value stream:
    // the tag's own bytes with base 0. With a value stream, a note whose own directories reach past its
    // count takes those bytes in, so that they travel with it.
    void ParseMakerNotes(TTifTag* makerNoteTag, TStream* valueStream, int64_t base);

    TTifTag* FindTag(int number, int mask = tgAll);
    const TTifTag* FindTag(int number, int mask = tgAll) const;
    // The make text of tag 271 as the dictionary shows it.
    std::string GetCameraMake() const;

    // The XMP packet as one text, lines ending in CR LF. SetXMPText takes the packet's bytes in any of the
    // encodings packets use and keeps XMPData in UTF-8.
    std::string XMPText() const;
    void SetXMPText(const std::string& text);
    // The packet as it is written: its own bytes while XMPData is as read from them, else XMPText().
    std::string XMPPacketBytes() const;

    // ---- saving and carrying ----
    // Writes the document into its own file FileName (a JPEG or PSD through an atomic replacement, a TIFF
    // in place). Returns false, with the system beep, when nothing was written (a raw kind, a read-only or
    // missing file, another kind, or a quick or incomplete document that must not replace what it came
    // from). Raises when the Exif block cannot fit, leaving the file untouched.
    bool SaveMetadata();
    // Carries the document into another file (the main road: a freshly encoded JPEG). Returns whether a
    // file was written; WriteNotes() then lists what had to be left out.
    bool WriteMetadataToFile(const std::string& fileName);
    // Saves the picture through its class, then carries the document into the file it wrote.
    bool SaveGraphicWithMetadata(TGraphic& graphic, const std::string& fileName);
    // Writes a freshly encoded JPEG or TIFF (the stream) with this document's metadata into fileName in one
    // atomic replacement. strict: raises rather than leave a segment out. Nothing is written on failure.
    void SaveEncodedWithMetadata(TStream& encoded, const std::string& fileName, bool strict);
    // What WriteMetadataToFile writes into a JPEG fresh from the encoder, from memory to memory: the
    // main window measures each candidate of the target-size save whole before writing one, and
    // SaveEncodedWithMetadata writes it into its file. strict as for SaveEncodedWithMetadata.
    void WriteMetadataToFreshJpeg(TStream& encoded, TStream& target, bool strict = false);
    void CopyMetadataTo(TTif& target) const;
    bool RemoveExif();
    bool RemoveIptc();
    // The rewriting passes behind SaveMetadata. strict: a segment that cannot fit raises instead of being
    // left out (a user's own file is never rewritten with less than it had).
    void WriteJpegWithMetadata(TStream& source, TStream& target, bool strict);
    void WritePsdWithMetadata(TStream& source, TStream& target);
    // What the last write left out, one text each (segment too large, profile of another colour space).
    const std::vector<std::string>& WriteNotes() const { return writeNotes_; }

private:
    // checkComplete: refuse a document that was not read whole; strict: raise rather than leave a segment out.
    bool SaveInto(const std::string& fileName, bool checkComplete, bool strict);
    // Sets IFD0's Software tag to the product identification (when there is an IFD0).
    void StampSoftware();
    // Deletes the first tag with that number in the search order of FindTag.
    bool DeleteFirstTag(int number);
    void SaveTiffInPlace(TFileStream& file);
    void LoadSidecarXmp();
    const TTagEntry* MakerTableRow(int number) const;
    void DumpDirectory(std::vector<std::string>& lines, const TTifIFD& ifd, TTagTable table);

    bool skipMakerNotes_ = false;  // an embedded structure inside a maker note reads no maker notes
    // Where the writer puts a maker note whose bytes are still valid at their offset: there (a new block),
    // nowhere new (a file changed in place that still holds it), or wherever it is moved or rebuilt.
    enum class TNotePlacement { Keep, Point, Move };
    TNotePlacement notePlacement_ = TNotePlacement::Keep;
    bool lastNotePinned_ = false;
    bool carried_ = false;  // filled by CopyMetadataTo: its maker note's offset is another file's
    bool loadComplete_ = true;
    bool loadQuick_ = false;
    std::vector<uint8_t> looseIccProfile_;  // a profile of a file that has no TIFF directory to hold it
    std::vector<std::string> writeNotes_;
    // A packet read in another encoding than UTF-8: its bytes, and the lines they were decoded to.
    std::string xmpSourceBytes_;
    std::vector<std::string> xmpSourceLines_;

public:
    // Writes the body; with headerPointer the first directory's position is returned there instead of being
    // patched into the header (a file changed in place gets its header patched last).
    void WriteTiffBody(TStream& stream, TTifByteOrder order, bool withPackets, int64_t* headerPointer);
};

}  // namespace vx
