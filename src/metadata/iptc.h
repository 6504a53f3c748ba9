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

// One image resource; an object-model object whose data is stored in model files as the binary property
// "DataStream".
class TIPTCResource : public TXOMObject {
public:
    VX_CLASS_INFO()
    int Code = 0;
    std::string ResourceName;
    std::vector<uint8_t> Data;

    // The base object's fields, code, name and data.
    void AssignFrom(const TPersistent* source) override;
    void AssignFrom(const TIPTCResource& other) { AssignFrom(static_cast<const TPersistent*>(&other)); }
    void DefineProperties(TFiler& filer) override;
    // "8BIM", code, Pascal name padded to an even size, even data length, data.
    void SaveToStream(TStream& stream, TTifByteOrder order);
};

// The resources in file order.
class TIPTCResources : public TXOMClassOf<TIPTCResource> {
public:
    VX_CLASS_INFO()
    explicit TIPTCResources(TPersistent* owner = nullptr, std::string name = "IPTCResources")
        : TXOMClassOf<TIPTCResource>(TIPTCResource::StaticClass(), std::move(name), 0, owner) {}
    TIPTCResources(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TIPTCResource>(TIPTCResource::StaticClass(), std::move(name), flags, owner) {}

    TIPTCResource& operator[](int i) { return *GetItem(i); }
    const TIPTCResource& operator[](int i) const { return *GetItem(i); }
    TIPTCResource* Add() override { return static_cast<TIPTCResource*>(TXOMClassOf<TIPTCResource>::Add()); }
    // Nothing for an index out of range.
    void Delete(int index);
    TIPTCResource* FindResource(int code);
    void AssignFrom(const TIPTCResources& other);

    // Reads blocks from the stream position up to limit bytes (whole stream when negative); leaves the stream
    // at the first byte that is not part of the list. Returns how many were read.
    int LoadFromStream(TStream& stream, TTifByteOrder order, int64_t limit = -1);
    void SaveToStream(TStream& stream, TTifByteOrder order);
};

// IIM record 2 of a resource's data into the IPTC directory (added to, not cleared).
void DecodeIptc(const TIPTCResource& resource, TTifIFD& iptc, TTifByteOrder order);
// The IPTC directory as IIM record 2 into the resource's data (the directory is sorted and its repeatable
// datasets split, one tag per item).
void EncodeIptc(TIPTCResource& resource, TTifIFD& iptc, TTifByteOrder order);

}  // namespace vx
