#pragma once
// One TIFF directory entry and the collection of a directory's entries. The value bytes are held
// little-endian per component whatever the byte order of the structure they came from.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/xom.h"
#include "metadata/tif_byte_order.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/variant.h"

namespace vx {

VX_DECLARE_EXCEPTION(EMetadataError, Exception);

enum TTifTagDataFormat : uint8_t {
    tdfUnknown = 0,
    tdfUnsignedByte = 1,
    tdfAsciiString = 2,
    tdfUnsignedShort = 3,
    tdfUnsignedLong = 4,
    tdfUnsignedRational = 5,
    tdfSignedByte = 6,
    tdfUndefined = 7,
    tdfSignedShort = 8,
    tdfSignedLong = 9,
    tdfSignedRational = 10,
    tdfSingleFloat = 11,
    tdfDoubleFloat = 12,
};

// Size of one component; 0 for tdfUnknown and for any type above 12.
int ComponentSize(uint8_t dataFormat);

// Tags with a role in reading and writing.
inline constexpr int kTagStripOffsets = 273;
inline constexpr int kTagStripByteCounts = 279;
inline constexpr int kTagThumbnailOffset = 513;
inline constexpr int kTagThumbnailLength = 514;
inline constexpr int kTagXmp = 700;
inline constexpr int kTagIptc = 33723;
inline constexpr int kTagExifOffset = 34665;
inline constexpr int kTagIccProfile = 34675;
inline constexpr int kTagGpsOffset = 34853;
inline constexpr int kTagMakerNote = 37500;
inline constexpr int kTagUserComment = 37510;
inline constexpr int kTagInteropOffset = 40965;

// Caps for values read from files: nothing larger is kept.
inline constexpr int64_t kMaxTagValueSize = 64 * 1024 * 1024;

// The value of a tag as the platform's Variant would hold it: a text, a whole number or a real number.
struct TTagVariant {
    enum Kind { Text, Integer, Real } kind = Text;
    std::string text;
    int64_t integer = 0;
    double real = 0.0;

    static TTagVariant FromText(std::string t) { return TTagVariant{Text, std::move(t), 0, 0.0}; }
    static TTagVariant FromInteger(int64_t v) { return TTagVariant{Integer, {}, v, 0.0}; }
    static TTagVariant FromReal(double v) { return TTagVariant{Real, {}, 0, v}; }
    // The value turned into text (numbers locale-free).
    std::string AsText() const;
};

class TTifIFD;

// An object-model object: created through its TTifTags, owned by it, stored in model files with its value
// bytes as the binary property "DataStream".
class TTifTag : public TXOMObject {
public:
    VX_CLASS_INFO()
    int TagNumber = 0;
    uint8_t DataFormat = tdfUnknown;
    uint32_t Components = 0;
    // The offset of an out-of-line value as last read or written; meaningful only when !Inline.
    int64_t ValueOffset = -1;
    bool Inline = true;
    // The byte order of the structure in which these value bytes stood at ValueOffset, as read or last
    // written; tboUnknown once they were replaced. A maker note may stay at its offset only while it is known.
    TTifByteOrder PlacedOrder = tboUnknown;
    // Set by the document writer for one write: the value goes, unchanged, at this stream position; or, with
    // kWriteKeepsOffset, it is already there and the entry only points at it.
    int64_t WriteAt = -1;
    static constexpr int64_t kWriteKeepsOffset = -2;

    const std::vector<uint8_t>& Data() const { return data_; }
    std::vector<uint8_t>& Data() { return data_; }
    void SetData(std::vector<uint8_t> bytes) {
        data_ = std::move(bytes);
        PlacedOrder = tboUnknown;
    }
    // Whether the held bytes are still those at ValueOffset of a structure of that order.
    bool PlacedIn(TTifByteOrder order) const { return !Inline && ValueOffset >= 8 && PlacedOrder == order; }

    // Components x component size, computed in 64 bits.
    uint64_t DeclaredSize() const;
    // The base object's fields, the entry fields and the value bytes.
    void AssignFrom(const TPersistent* source) override;
    void AssignFrom(const TTifTag& other) { AssignFrom(static_cast<const TPersistent*>(&other)); }
    void DefineProperties(TFiler& filer) override;

    // Reads one 12-byte entry at the stream position and its value; leaves the stream at the next entry.
    // Returns false when the value could not be kept (the caller drops the tag rather than write a count
    // that no bytes back). valueStream null means the stream itself.
    bool LoadFromStream(TStream& stream, TTifByteOrder order, TStream* valueStream, int64_t base);
    // The two halves of writing: the out-of-line value at the stream position (word-aligned), then the entry.
    void WriteValue(TStream& stream, TTifByteOrder order);
    void WriteEntry(TStream& stream, TTifByteOrder order) const;

    // ASCII/UNDEFINED take the text with a closing NUL; SHORT takes one number; other types beep and keep
    // the value empty. Returns false when the value was refused.
    bool SetValue(const std::string& value);
    bool SetValue(int64_t value);
    bool SetValue(const Variant& value);
    bool SetValue(const char* value) { return SetValue(std::string(value)); }

    // The value as the platform's Variant (text, integer or double), and the same in the plain form the
    // dictionary formats from.
    Variant GetTagVariant() const;
    TTagVariant TagVariant() const;
    std::string RawTagValue() const;
    std::string TagName() const;
    std::string TagDescription() const;
    std::string TagValue() const;

    // The first component as an unsigned number (SHORT, LONG, BYTE and their signed forms); 0 otherwise.
    uint32_t NumericValue() const;
    // Makes the tag a LONG x 1 holding value (pointer tags are always written that way).
    void SetLong(uint32_t value);

    // The bytes as they go into a structure of the given order (converted copy for Motorola).
    std::vector<uint8_t> OrderedBytes(TTifByteOrder order) const;

private:
    std::vector<uint8_t> data_;
};

// The tags of one directory, in file order after reading.
class TTifTags : public TXOMClassOf<TTifTag> {
public:
    VX_CLASS_INFO()
    explicit TTifTags(TPersistent* owner = nullptr, std::string name = "Tags")
        : TXOMClassOf<TTifTag>(TTifTag::StaticClass(), std::move(name), 0, owner) {}
    TTifTags(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TTifTag>(TTifTag::StaticClass(), std::move(name), flags, owner) {}

    TTifTag& operator[](int i) { return *GetItem(i); }
    const TTifTag& operator[](int i) const { return *GetItem(i); }
    TTifTag* Add() override { return static_cast<TTifTag*>(TXOMClassOf<TTifTag>::Add()); }
    // Nothing for an index out of range.
    void Delete(int index);
    // Removes every tag with that number; returns how many went.
    int Remove(int number);
    int IndexOf(int number) const;
    TTifTag* Find(int number);
    const TTifTag* Find(int number) const;
    void SortByNumber();
    void AssignFrom(const TTifTags& other);

    // Writes every out-of-line value in collection order, then adds shift to their offsets. A given
    // maker-note directory rebuilds tag 37500's value first.
    void WriteValues(TStream& stream, TTifByteOrder order, int64_t shift, TTifIFD* makerNoteIFD);
    // Sorts by number, then writes the count and the entries.
    void WriteEntries(TStream& stream, TTifByteOrder order);
    // Rebuilds the MakerNote value from the maker-note directory for a value that will stand at
    // valuePosition of the stream being written (its offsets count from that stream's start).
    void WriteMakerNoteData(TTifTag& makerNoteTag, TTifIFD& makerNoteIFD, TTifByteOrder order, int64_t valuePosition);
};

// The optional system beep of a refused change; tests and the UI install one.
using TBeepHandler = void (*)();
void SetMetadataBeepHandler(TBeepHandler handler);
void MetadataBeep();

// Fraction reduction of the display texts; 64-bit so that no input can trap.
void ReduceFraction(int64_t& n, int64_t& d);
void ReduceWholeFraction(int64_t& n, int64_t& d);

}  // namespace vx
