#pragma once
// One image file directory with its embedded thumbnail, and the directory chain of a document.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "metadata/tif_tag.h"

namespace vx {

// Most entries a directory may hold; a larger count in both byte orders is not a directory.
inline constexpr int kMaxDirectoryEntries = 100;

class TTifIFD {
public:
    explicit TTifIFD(std::string caption = {}) : caption_(std::move(caption)) {}

    TTifTags Tags;
    std::vector<uint8_t> Thumbnail;
    std::string IFDType;     // maker-note directory only: the maker-note variant "1" to "5"
    std::string CameraMake;  // maker-note directory only: the make that chose the variant

    const std::string& Caption() const { return caption_; }

    // Reads one directory at the stream position; returns the next-directory offset (0 when none or on
    // failure). A count above 100 is tried in the other byte order for this directory only.
    uint32_t LoadFromStream(TStream& stream, TTifByteOrder order, TStream* valueStream, bool quick, int64_t base);
    // Writes the directory at position (word-aligned): entries, next field, values, thumbnail.
    // nextPointerPosition receives where the next-directory field stands.
    void SaveToStream(TStream& stream, int64_t& position, TTifByteOrder order, int64_t shift, TTifIFD* makerNoteIFD,
                      int64_t& nextPointerPosition);

    TTifTag* FindTag(int number) { return Tags.Find(number); }
    const TTifTag* FindTag(int number) const { return Tags.Find(number); }
    bool ExtractThumbnail(TStream& stream, std::vector<uint8_t>& thumbnail, int64_t base);
    void Clear();
    bool Empty() const { return Tags.Count() == 0; }
    // Tags, thumbnail and the maker-note fields.
    void AssignFrom(const TTifIFD& other);

private:
    std::string caption_;
};

class TTifIFDs {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TTifIFD& operator[](int i) { return *items_[static_cast<size_t>(i)]; }
    const TTifIFD& operator[](int i) const { return *items_[static_cast<size_t>(i)]; }
    TTifIFD& Add();
    void Clear() { items_.clear(); }
    void AssignFrom(const TTifIFDs& other);
    // The first directory in chain order that has the tag, and the tag.
    std::pair<TTifIFD*, TTifTag*> FindTag(int number);
    std::pair<const TTifIFD*, const TTifTag*> FindTag(int number) const;

private:
    std::vector<std::unique_ptr<TTifIFD>> items_;
};

}  // namespace vx
