#pragma once
// Photoshop image resources ("8BIM" blocks) and IPTC-IIM record 2 between a resource and the IPTC
// directory, whose tags are the datasets (ASCII, repeatable datasets 20 and 25 joined by ",").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "metadata/tif_ifd.h"

namespace vx {

inline constexpr int kResourceIptc = 1028;
inline constexpr int kResourceXmp = 1060;

class TIPTCResource {
public:
    int Code = 0;
    std::string ResourceName;
    std::vector<uint8_t> Data;

    void AssignFrom(const TIPTCResource& other) { *this = other; }
    // "8BIM", code, Pascal name padded to an even size, even data length, data.
    void SaveToStream(TStream& stream, TTifByteOrder order);
};

class TIPTCResources {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TIPTCResource& operator[](int i) { return *items_[static_cast<size_t>(i)]; }
    const TIPTCResource& operator[](int i) const { return *items_[static_cast<size_t>(i)]; }
    TIPTCResource& Add();
    void Delete(int index);
    void Clear() { items_.clear(); }
    TIPTCResource* FindResource(int code);
    void AssignFrom(const TIPTCResources& other);

    // Reads blocks from the stream position up to limit bytes (whole stream when negative); leaves the stream
    // at the first byte that is not part of the list. Returns how many were read.
    int LoadFromStream(TStream& stream, TTifByteOrder order, int64_t limit = -1);
    void SaveToStream(TStream& stream, TTifByteOrder order);

private:
    std::vector<std::unique_ptr<TIPTCResource>> items_;
};

// IIM record 2 of a resource's data into the IPTC directory (added to, not cleared).
void DecodeIptc(const TIPTCResource& resource, TTifIFD& iptc, TTifByteOrder order);
// The IPTC directory as IIM record 2 into the resource's data (the directory is sorted and its repeatable
// datasets split, one tag per item).
void EncodeIptc(TIPTCResource& resource, TTifIFD& iptc, TTifByteOrder order);

}  // namespace vx
