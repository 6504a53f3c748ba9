/*
 * Turns the segments of a JPEG header into a list of TJpgMarker objects and back, and looks
 * segments up by kind. LoadFromStream appends one object per segment to whatever the list already
 * holds, and SaveToStream writes marker code, length and payload again in list order. Look-ups run
 * through SegmentIs, which checks a segment's code and leading bytes against kKinds. reachedScan_
 * describes the latest load and is reset when the next one starts.
 */
#include "metadata/jpg_markers.h"

#include <cstring>

#include "metadata/detail/byte_property.h"

namespace vx {

namespace {

struct KindInfo {
    int code;
    const char* id;
    // Given explicitly because the identifiers contain zero bytes: "Exif\0\0" counts 6, where
    // strlen would stop at 4.
    size_t idLength;
};

// Indexed by TJpgSegmentKind, so the rows must keep the order of that enum: skExif = 2 is the
// third row.
const KindInfo kKinds[] = {
    {0xFFE0, "JFIF\0", 5},
    {0xFFE0, "JFXX\0", 5},
    {0xFFE1, "Exif\0\0", 6},
    {0xFFE1, "http://ns.adobe.com/xap/1.0/\0", 29},
    {0xFFE2, "ICC_PROFILE\0", 12},
    {0xFFE3, "META\0\0", 6},
    {0xFFEC, "", 0},
    {0xFFEC, "Ducky\0", 6},
    {0xFFED, "Photoshop 3.0\0", 14},
    {0xFFEE, "", 0},
    {0xFFFE, "", 0},
};

}  // namespace

std::string GetSegmentIdentifier(int kind) {
    // Just the low seven bits select the kind: 130 becomes 2 (skExif), while -1 becomes 127 and
    // gives the empty result.
    kind &= 0x7F;
    if (kind < 0 || kind > 10) return {};
    return std::string(kKinds[kind].id, kKinds[kind].idLength);
}

int GetSegmentMarkerCode(int kind) {
    kind &= 0x7F;
    return kind >= 0 && kind <= 10 ? kKinds[kind].code : 0;
}

const TClassInfo& TJpgMarker::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TJpgMarker>("TJpgMarker", &TXOMObject::StaticClass())
            .Int("AppCode", [](const TJpgMarker& m) { return m.AppCode; }, [](TJpgMarker& m, int v) { m.AppCode = v; })
            .Int("MarkerAppOrder", &TJpgMarker::MarkerAppOrder, nullptr)
            .Register();
    return info;
}

const TClassInfo& TJpgMarkers::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TJpgMarkers>("TJpgMarkers", &TXOMClass::StaticClass()).Register();
    return info;
}

void TJpgMarker::AssignFrom(const TPersistent* source) {
    TXOMObject::AssignFrom(source);
    const auto* other = dynamic_cast<const TJpgMarker*>(source);
    // A source of another class contributes its base fields and nothing more.
    if (!other || other == this) return;
    AppCode = other->AppCode;
    Data = other->Data;
}

void TJpgMarker::DefineProperties(TFiler& filer) {
    TXOMObject::DefineProperties(filer);
    detail::DefineBytesProperty(filer, "DataStream", Data);
}

TJpgMarker& TJpgMarkers::Insert(int index) {
    TJpgMarker* seg = Add();
    // Add has already put the segment last, so Count() - 1 is its own index. With three segments,
    // Insert(1) creates it at 3 and moves it to 1.
    if (index >= 0 && index < Count() - 1) seg->SetIndex(index);
    return *seg;
}

void TJpgMarkers::Delete(int index) {
    if (index >= 0 && index < Count()) TXOMClassOf<TJpgMarker>::Delete(index);
}

// When the walk stops before a segment, the stream is put back on that marker's first FF byte.
// After a start-of-scan header it stands on the coded data instead.
int TJpgMarkers::LoadFromStream(TStream& stream) {
    int read = 0;
    reachedScan_ = false;
    for (;;) {
        const int64_t at = stream.Position();
        uint8_t m[2];
        if (stream.Read(m, 2) != 2 || m[0] != 0xFF) {
            stream.SetPosition(at);
            break;
        }
        // Fill bytes: any number of FF before the marker code.
        while (m[1] == 0xFF) {
            if (stream.Read(&m[1], 1) != 1) {
                stream.SetPosition(at);
                return read;
            }
        }
        // D9 is the end-of-image marker, and FF 00 is a stuffed data byte, not a marker; both are
        // left unread.
        if (m[1] == 0xD9 || m[1] == 0x00) {
            stream.SetPosition(at);
            break;
        }
        uint8_t l[2];
        if (stream.Read(l, 2) != 2) {
            stream.SetPosition(at);
            break;
        }
        // Big-endian, and the length includes its own two bytes: 00 10 is 16, so 14 payload bytes
        // follow.
        const int length = (l[0] << 8) | l[1];
        if (length < 2) {
            stream.SetPosition(at);
            break;
        }
        TJpgMarker& seg = *Add();
        seg.AppCode = 0xFF00 | m[1];
        const int64_t payloadAt = stream.Position();
        // In a cut-off file the payload shrinks to what the stream still has, so ReadBuffer is not
        // asked for more.
        const int64_t available = std::min<int64_t>(length - 2, stream.Size() - payloadAt);
        seg.Data.resize(static_cast<size_t>(std::max<int64_t>(available, 0)));
        if (!seg.Data.empty()) stream.ReadBuffer(seg.Data.data(), static_cast<int64_t>(seg.Data.size()));
        stream.SetPosition(payloadAt + length - 2);
        ++read;
        // Coded data carries no segment lengths, so the walk cannot go on past this header.
        if (m[1] == 0xDA) {
            reachedScan_ = true;
            break;
        }
    }
    return read;
}

std::vector<TDroppedSegment> TJpgMarkers::SaveToStream(TStream& stream) const {
    std::vector<TDroppedSegment> dropped;
    for (int i = 0; i < Count(); ++i) {
        const TJpgMarker* seg = GetItem(i);
        // The limit plus the two length bytes is 65535, the largest 16-bit value. An oversized
        // segment is skipped and the ones after it are still written.
        if (seg->Data.size() > kMaxSegmentPayload) {
            dropped.push_back({seg->AppCode, seg->Data.size()});
            continue;
        }
        const size_t length = seg->Data.size() + 2;
        // A 6-byte payload under code 0xFFE1 gives FF E1 00 08.
        const uint8_t head[4] = {static_cast<uint8_t>(seg->AppCode >> 8), static_cast<uint8_t>(seg->AppCode),
                                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        stream.WriteBuffer(head, 4);
        if (!seg->Data.empty()) stream.WriteBuffer(seg->Data.data(), static_cast<int64_t>(seg->Data.size()));
    }
    return dropped;
}

bool TJpgMarkers::SegmentIs(int index, int kind) const {
    if (index < 0 || index >= Count()) return false;
    const std::string id = GetSegmentIdentifier(kind);
    if (id.empty()) return false;  // a kind without identifier never matches
    const TJpgMarker& s = *GetItem(index);
    // The code alone does not decide, since Exif and XMP share 0xFFE1. The size test keeps memcmp
    // inside a short payload.
    return s.AppCode == GetSegmentMarkerCode(kind) && s.Data.size() >= id.size() &&
           std::memcmp(s.Data.data(), id.data(), id.size()) == 0;
}

int TJpgMarkers::IndexOfSegment(int kind) const {
    for (int i = 0; i < Count(); ++i)
        if (SegmentIs(i, kind)) return i;
    return -1;
}

TJpgMarker* TJpgMarkers::FindSegment(int kind) {
    int i = IndexOfSegment(kind);
    return i < 0 ? nullptr : GetItem(i);
}

const TJpgMarker* TJpgMarkers::FindSegment(int kind) const {
    int i = IndexOfSegment(kind);
    return i < 0 ? nullptr : GetItem(i);
}

}  // namespace vx
