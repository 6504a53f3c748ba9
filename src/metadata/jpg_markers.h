#pragma once
// The marker segments at the head of a JPEG file, up to and including the start-of-scan header.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/xom.h"
#include "platform/rtl/stream.h"

namespace vx {

enum TJpgSegmentKind : int {
    skJFIF = 0,
    skJFXX = 1,
    skExif = 2,
    skXMP = 3,
    skICCProfile = 4,
    skMETA = 5,
    skAPP12 = 6,
    skDucky = 7,
    skPhotoshop = 8,
    skAPP14 = 9,
    skComment = 10,
};

// The identifier bytes a segment kind's payload starts with (empty for kinds without one).
std::string GetSegmentIdentifier(int kind);
// The marker code of a segment kind (0 for unknown kinds).
int GetSegmentMarkerCode(int kind);

// One segment; an object-model object whose payload is stored in model files as the binary property
// "DataStream".
class TJpgMarker : public TXOMObject {
public:
    VX_CLASS_INFO()
    int AppCode = 0;  // the whole marker code including its FF byte, e.g. 0xFFE1
    int MarkerAppOrder() const { return AppCode; }
    std::vector<uint8_t> Data;  // the payload: everything after the 2-byte length field

    // The base object's fields, the code and the payload.
    void AssignFrom(const TPersistent* source) override;
    void AssignFrom(const TJpgMarker& other) { AssignFrom(static_cast<const TPersistent*>(&other)); }
    void DefineProperties(TFiler& filer) override;
};

// A segment the writer left out, reported to the caller.
struct TDroppedSegment {
    int AppCode;
    size_t PayloadSize;
};

// The segments in file order.
class TJpgMarkers : public TXOMClassOf<TJpgMarker> {
public:
    VX_CLASS_INFO()
    explicit TJpgMarkers(TPersistent* owner = nullptr, std::string name = "Markers")
        : TXOMClassOf<TJpgMarker>(TJpgMarker::StaticClass(), std::move(name), 0, owner) {}
    TJpgMarkers(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TJpgMarker>(TJpgMarker::StaticClass(), std::move(name), flags, owner) {}

    TJpgMarker& operator[](int i) { return *GetItem(i); }
    const TJpgMarker& operator[](int i) const { return *GetItem(i); }
    TJpgMarker* Add() override { return static_cast<TJpgMarker*>(TXOMClassOf<TJpgMarker>::Add()); }
    // A new segment at index (at the end when the index is out of range).
    TJpgMarker& Insert(int index);
    // Nothing for an index out of range.
    void Delete(int index);

    // Reads segments from the stream position (just after SOI) up to the coded data or EOI; returns the
    // count read. Fill bytes (FF FF ...) are skipped; a length below 2 ends the walk.
    int LoadFromStream(TStream& stream);
    // Writes every segment; a payload too large for its 16-bit length is left out and reported.
    std::vector<TDroppedSegment> SaveToStream(TStream& stream) const;
    // The first segment of that kind, or nullptr.
    TJpgMarker* FindSegment(int kind);
    const TJpgMarker* FindSegment(int kind) const;
    int IndexOfSegment(int kind) const;
    // Whether the segment at index is of that kind (false for kinds without identifier).
    bool SegmentIs(int index, int kind) const;
    // Whether the walk ended at a start-of-scan header (so the rest of the file is the coded data).
    bool ReachedScan() const { return reachedScan_; }

private:
    bool reachedScan_ = false;
};

inline constexpr size_t kMaxSegmentPayload = 65533;

}  // namespace vx
