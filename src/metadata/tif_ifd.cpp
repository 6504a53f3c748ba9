/*
 * Reads, writes and copies one image file directory with its thumbnail, and searches a chain of
 * such directories. Loading fills Tags entry by entry; only then can ExtractThumbnail work, since
 * it finds the picture through those tags. Saving leaves room for the entry table, writes values
 * and thumbnail behind it and comes back to fill the table, because the offsets are known only
 * then. Following and linking the chain is left to the caller, who gets the next offset from
 * LoadFromStream and the place of that field from SaveToStream. A non-empty CameraMake turns the
 * thumbnail handling off, so it must be set before either call.
 */
#include "metadata/tif_ifd.h"

#include "metadata/detail/byte_property.h"

namespace vx {

const TClassInfo& TTifIFD::StaticClass() {
    // The local static makes the registration run once, on the first call. Tags has no setter
    // because a reference member cannot be bound to another list.
    static const TClassInfo& info =
        TClassBuilder<TTifIFD>("TTifIFD", &TXOMObject::StaticClass())
            .Obj<TTifTags>("Tags", [](const TTifIFD& d) { return &d.Tags; }, nullptr, true)
            .Str("IFDType", [](const TTifIFD& d) { return d.IFDType; }, [](TTifIFD& d, const std::string& v) { d.IFDType = v; })
            .Str("CameraMake", [](const TTifIFD& d) { return d.CameraMake; },
                 [](TTifIFD& d, const std::string& v) { d.CameraMake = v; })
            .Register();
    return info;
}

const TClassInfo& TTifIFDs::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TTifIFDs>("TTifIFDs", &TXOMClass::StaticClass()).Register();
    return info;
}

TTifIFD::TTifIFD(std::string caption) : Tags(*Construct<TTifTags>(this)), caption_(std::move(caption)) {}

TTifIFD::~TTifIFD() {
    TTifTags* tags = &Tags;
    FreeObject(tags);
}

void TTifIFD::DefineProperties(TFiler& filer) {
    TXOMObject::DefineProperties(filer);
    detail::DefineBytesProperty(filer, "ThumbDataStream", Thumbnail);
}

uint32_t TTifIFD::LoadFromStream(TStream& stream, TTifByteOrder order, TStream* valueStream, bool quick, int64_t base) {
    uint32_t next = 0;
    try {
        uint16_t count = 0;
        if (!ReadOrderedWord(stream, count, order)) return 0;
        if (count > kMaxDirectoryEntries) {
            // A count of 12 read in the wrong order arrives as 3072 (0x0C00), so a value above 100
            // suggests swapped bytes. The new order then also serves the entries and the next
            // field.
            order = OtherByteOrder(order);
            stream.Seek(-2, SeekOrigin::Current);
            if (!ReadOrderedWord(stream, count, order) || count > kMaxDirectoryEntries) return 0;
        }
        // The entries must lie within the stream; a truncated table keeps what can be read.
        for (int i = 0; i < count; ++i) {
            // Leaving here also skips the next field and the thumbnail; the tags already read
            // stay.
            if (stream.Remaining() < 12) return 0;
            // Read straight into the directory; a tag whose value could not be kept goes again.
            bool kept = false;
            try {
                kept = Tags.Add()->LoadFromStream(stream, order, valueStream, base);
            } catch (...) {
                // The outer handler swallows the exception, so a half-read tag not removed here
                // would stay in the directory.
                Tags.Delete(Tags.Count() - 1);
                throw;
            }
            if (!kept) Tags.Delete(Tags.Count() - 1);
        }
        if (!ReadOrderedLong(stream, next, order)) next = 0;
        // In a maker-note directory (the one with a make) 513 and 514 are the camera's own tags.
        if (!quick && CameraMake.empty() && Tags.Find(kTagThumbnailOffset) && Tags.Find(kTagThumbnailLength)) {
            Thumbnail.clear();
            ExtractThumbnail(valueStream ? *valueStream : stream, Thumbnail, base);
        }
    } catch (const std::exception&) {
    }
    return next;
}

bool TTifIFD::ExtractThumbnail(TStream& stream, std::vector<uint8_t>& thumbnail, int64_t base) {
    const TTifTag* offTag = Tags.Find(kTagThumbnailOffset);
    const TTifTag* lenTag = Tags.Find(kTagThumbnailLength);
    if (!offTag || !lenTag) return false;
    const int64_t offset = offTag->NumericValue();
    const int64_t length = lenTag->NumericValue();
    if (offset <= 0 || length <= 0 || length > kMaxTagValueSize || base + offset + length > stream.Size()) return false;
    const int64_t remembered = stream.Position();
    stream.SetPosition(base + offset);
    // The bytes go into a local buffer first, so a short read or an unknown signature leaves the
    // caller's thumbnail as it was. The stream position is restored before either is checked.
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    const bool read = stream.Read(bytes.data(), length) == length;
    stream.SetPosition(remembered);
    if (!read || length < 2) return false;
    const bool jpeg = bytes[0] == 0xFF && bytes[1] == 0xD8;
    const bool tiff = (bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M');
    if (!jpeg && !tiff) return false;
    thumbnail = std::move(bytes);
    return true;
}

void TTifIFD::SaveToStream(TStream& stream, int64_t& position, TTifByteOrder order, int64_t shift,
                           TTifIFD* makerNoteIFD, int64_t& nextPointerPosition) {
    const bool thumbnailTags = CameraMake.empty();
    // A thumbnail too small to be a picture is not written; neither are tags that would point at it.
    if (!thumbnailTags) {
    } else if (Thumbnail.size() < 12) {
        Tags.Remove(kTagThumbnailOffset);
        Tags.Remove(kTagThumbnailLength);
    } else {
        for (int number : {kTagThumbnailOffset, kTagThumbnailLength})
            if (!Tags.Find(number)) {
                // Added with a placeholder value now, because the room left for the table depends
                // on Tags.Count().
                TTifTag& t = *Tags.Add();
                t.TagNumber = number;
                t.SetLong(0);
            }
    }
    if (position & 1) {
        stream.SetPosition(position);
        const uint8_t pad = 0;
        stream.WriteBuffer(&pad, 1);
        ++position;
    }
    // Skips the table: 2 bytes of count, 12 per tag, 4 for the next field. With 3 tags at position
    // 8 the values start at 8 + 36 + 6 = 50.
    stream.SetPosition(position + 12LL * Tags.Count() + 6);
    Tags.WriteValues(stream, order, shift, makerNoteIFD);
    if (thumbnailTags && Thumbnail.size() >= 12) {
        if (stream.Position() & 1) {
            const uint8_t pad = 0;
            stream.WriteBuffer(&pad, 1);
        }
        const int64_t at = stream.Position();
        stream.WriteBuffer(Thumbnail.data(), static_cast<int64_t>(Thumbnail.size()));
        // A single long sits inside its entry, so both tags can still change after WriteValues, as
        // long as WriteEntries comes later. Adding shift turns the stream position into the stored
        // offset.
        Tags.Find(kTagThumbnailOffset)->SetLong(static_cast<uint32_t>(at + shift));
        Tags.Find(kTagThumbnailLength)->SetLong(static_cast<uint32_t>(Thumbnail.size()));
    }
    const int64_t end = stream.Position();
    stream.SetPosition(position);
    Tags.WriteEntries(stream, order);
    nextPointerPosition = stream.Position();
    // Zero ends the chain; a caller with a further directory overwrites it at nextPointerPosition.
    WriteOrderedLong(stream, 0, order);
    stream.SetPosition(end > stream.Position() ? end : stream.Position());
}

void TTifIFD::Clear() {
    Tags.Clear();
    Thumbnail.clear();
    IFDType.clear();
    CameraMake.clear();
}

void TTifIFD::AssignFrom(const TPersistent* source) {
    TXOMObject::AssignFrom(source);
    const auto* other = dynamic_cast<const TTifIFD*>(source);
    // A source of another class contributes only what the base copies.
    if (!other || other == this) return;
    Tags.AssignFrom(other->Tags);
    Thumbnail = other->Thumbnail;
    IFDType = other->IFDType;
    CameraMake = other->CameraMake;
}

void TTifIFDs::AssignFrom(const TTifIFDs& other) {
    // Without this test, Clear would empty the source before it is copied.
    if (&other == this) return;
    Clear();
    for (int i = 0; i < other.Count(); ++i) Add()->AssignFrom(other[i]);
}

std::pair<TTifIFD*, TTifTag*> TTifIFDs::FindTag(int number) {
    for (int i = 0; i < Count(); ++i)
        if (TTifTag* t = GetItem(i)->FindTag(number)) return {GetItem(i), t};
    // Both pointers are null together, so testing the tag alone is enough.
    return {nullptr, nullptr};
}

std::pair<const TTifIFD*, const TTifTag*> TTifIFDs::FindTag(int number) const {
    for (int i = 0; i < Count(); ++i)
        if (const TTifTag* t = GetItem(i)->FindTag(number)) return {GetItem(i), t};
    return {nullptr, nullptr};
}

}  // namespace vx
