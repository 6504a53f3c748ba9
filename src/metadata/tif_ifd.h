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

// An object-model object; its Tags and thumbnail live and die with it. The thumbnail is stored in model files
// as the binary property "ThumbDataStream".
class TTifIFD : public TXOMObject {
public:
    VX_CLASS_INFO()
    explicit TTifIFD(std::string caption = {});
    ~TTifIFD() override;

    TTifTags& Tags;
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
    // The base object's fields, tags, thumbnail and the maker-note fields.
    void AssignFrom(const TPersistent* source) override;
    void AssignFrom(const TTifIFD& other) { AssignFrom(static_cast<const TPersistent*>(&other)); }
    void DefineProperties(TFiler& filer) override;

private:
    std::string caption_;
};

// A document's directory chain, in chain order.
class TTifIFDs : public TXOMClassOf<TTifIFD> {
public:
    VX_CLASS_INFO()
    explicit TTifIFDs(TPersistent* owner = nullptr, std::string name = "IFDs")
        : TXOMClassOf<TTifIFD>(TTifIFD::StaticClass(), std::move(name), 0, owner) {}
    TTifIFDs(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TTifIFD>(TTifIFD::StaticClass(), std::move(name), flags, owner) {}

    TTifIFD& operator[](int i) { return *GetItem(i); }
    const TTifIFD& operator[](int i) const { return *GetItem(i); }
    TTifIFD* Add() override { return static_cast<TTifIFD*>(TXOMClassOf<TTifIFD>::Add()); }
    void AssignFrom(const TTifIFDs& other);
    // The first directory in chain order that has the tag, and the tag.
    std::pair<TTifIFD*, TTifTag*> FindTag(int number);
    std::pair<const TTifIFD*, const TTifTag*> FindTag(int number) const;
};

}  // namespace vx
