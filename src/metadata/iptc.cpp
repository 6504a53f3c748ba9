#include "metadata/iptc.h"

#include <algorithm>
#include <cstring>

#include "metadata/detail/byte_property.h"
#include "metadata/detail/text_bytes.h"

namespace vx {

namespace {

// Signatures of image-resource blocks; Photoshop writes "8BIM", other programs the rest.
bool IsResourceSignature(const uint8_t* s) {
    static const char* const kSignatures[] = {"8BIM", "MeSa", "PHUT", "AgHg", "DCSR"};
    for (const char* sig : kSignatures)
        if (std::memcmp(s, sig, 4) == 0) return true;
    return false;
}

bool IsRepeatable(int dataset) {
    return dataset == 20 || dataset == 25;
}

std::string TrimLow(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

// The ISO 2022 escape IIM uses in dataset 1:90 to say that text is UTF-8.
constexpr uint8_t kUtf8Marker[] = {0x1B, 0x25, 0x47};

}  // namespace

void TIPTCResource::SaveToStream(TStream& stream, TTifByteOrder order) {
    stream.WriteBuffer("8BIM", 4);
    WriteOrderedWord(stream, static_cast<uint16_t>(Code), order);
    // A Pascal string padded so that length byte and name together have an even size.
    std::string name = ResourceName.substr(0, 255);
    uint8_t len = static_cast<uint8_t>(name.size());
    stream.WriteBuffer(&len, 1);
    if (!name.empty()) stream.WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
    if ((name.size() + 1) % 2 != 0) {
        const uint8_t pad = 0;
        stream.WriteBuffer(&pad, 1);
    }
    // The size is the data's own; the pad byte that keeps the next resource even is not data (a 1-byte
    // flag written with size 2 reads back as something else).
    WriteOrderedLong(stream, static_cast<uint32_t>(Data.size()), order);
    if (!Data.empty()) stream.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
    if (Data.size() % 2 != 0) {
        const uint8_t pad = 0;
        stream.WriteBuffer(&pad, 1);
    }
}

const TClassInfo& TIPTCResource::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TIPTCResource>("TIPTCResource", &TXOMObject::StaticClass())
            .Int("Code", [](const TIPTCResource& r) { return r.Code; }, [](TIPTCResource& r, int v) { r.Code = v; })
            .Str("ResourceName", [](const TIPTCResource& r) { return r.ResourceName; },
                 [](TIPTCResource& r, const std::string& v) { r.ResourceName = v; })
            .Register();
    return info;
}

const TClassInfo& TIPTCResources::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TIPTCResources>("TIPTCResources", &TXOMClass::StaticClass()).Register();
    return info;
}

void TIPTCResource::AssignFrom(const TPersistent* source) {
    TXOMObject::AssignFrom(source);
    const auto* other = dynamic_cast<const TIPTCResource*>(source);
    if (!other || other == this) return;
    Code = other->Code;
    ResourceName = other->ResourceName;
    Data = other->Data;
}

void TIPTCResource::DefineProperties(TFiler& filer) {
    TXOMObject::DefineProperties(filer);
    detail::DefineBytesProperty(filer, "DataStream", Data);
}

void TIPTCResources::Delete(int index) {
    if (index >= 0 && index < Count()) TXOMClassOf<TIPTCResource>::Delete(index);
}

TIPTCResource* TIPTCResources::FindResource(int code) {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Code == code) return GetItem(i);
    return nullptr;
}

void TIPTCResources::AssignFrom(const TIPTCResources& other) {
    if (&other == this) return;
    Clear();
    for (int i = 0; i < other.Count(); ++i) Add()->AssignFrom(other[i]);
}

int TIPTCResources::LoadFromStream(TStream& stream, TTifByteOrder order, int64_t limit) {
    const int64_t start = stream.Position();
    const int64_t end = limit < 0 ? stream.Size() : std::min(stream.Size(), start + limit);
    int read = 0;
    int64_t blockStart = start;
    try {
        while (end - blockStart >= 12) {  // signature, code, name length (+1), size
            stream.SetPosition(blockStart);
            uint8_t sig[4];
            if (stream.Read(sig, 4) != 4 || !IsResourceSignature(sig)) break;
            uint16_t code = 0;
            uint8_t nameLen = 0;
            if (!ReadOrderedWord(stream, code, order) || stream.Read(&nameLen, 1) != 1) break;
            // Pascal string: length byte plus name, padded to an even size.
            const int64_t nameBytes = nameLen + ((nameLen + 1) % 2);
            if (stream.Position() + nameBytes + 4 > end) break;
            std::string name(nameLen, '\0');
            if (nameLen && stream.Read(name.data(), nameLen) != nameLen) break;
            stream.SetPosition(stream.Position() + nameBytes - nameLen);
            uint32_t size32 = 0;
            if (!ReadOrderedLong(stream, size32, order)) break;
            int64_t size = static_cast<int64_t>(size32);
            int64_t padded = size + (size & 1);
            const int64_t left = end - stream.Position();
            if (size > left) size = left;
            if (padded > left) padded = left;
            TIPTCResource& r = *Add();
            r.Code = code;
            // Names are stored as bytes; keep them as they are (usually empty).
            r.ResourceName = name;
            r.Data.resize(static_cast<size_t>(size));
            if (size > 0 && stream.Read(r.Data.data(), size) != size) {
                Delete(Count() - 1);
                break;
            }
            ++read;
            blockStart = stream.Position() - size + padded;
        }
    } catch (const std::exception&) {
    }
    stream.SetPosition(std::min(blockStart, end));
    return read;
}

void TIPTCResources::SaveToStream(TStream& stream, TTifByteOrder order) {
    for (int i = 0; i < Count(); ++i) GetItem(i)->SaveToStream(stream, order);
}

void DecodeIptc(const TIPTCResource& resource, TTifIFD& iptc, TTifByteOrder order) {
    const auto& d = resource.Data;
    const size_t end = d.size();
    // Texts are held as UTF-8: without the 1:90 marker that says so, other bytes are Windows-1252.
    const std::vector<uint8_t> marker = {0x1C, 0x01, 90, 0, 3, kUtf8Marker[0], kUtf8Marker[1], kUtf8Marker[2]};
    const bool utf8 = std::search(d.begin(), d.end(), marker.begin(), marker.end()) != d.end();
    size_t pos = 0;
    while (pos + 1 < end) {
        size_t marker = pos;
        while (marker + 1 < end && !(d[marker] == 0x1C && d[marker + 1] == 0x02)) ++marker;
        if (marker + 1 >= end) break;
        size_t p = marker + 2;
        if (p + 3 > end) break;
        const int dataset = d[p];
        size_t length = order == tboMotorola ? (static_cast<size_t>(d[p + 1]) << 8) | d[p + 2]
                                             : (static_cast<size_t>(d[p + 2]) << 8) | d[p + 1];
        p += 3;
        if (length > end - p) length = end - p;
        std::string bytes(reinterpret_cast<const char*>(d.data() + p), length);
        if (!utf8) bytes = detail::BytesToText(bytes);
        if (dataset != 0 && length >= 1) {
            TTifTag* existing = IsRepeatable(dataset) ? iptc.FindTag(dataset) : nullptr;
            if (existing) {
                std::string old(existing->Data().begin(), existing->Data().end());
                existing->SetValue(TrimLow(old) + "," + bytes);
            } else {
                TTifTag& t = *iptc.Tags.Add();
                t.TagNumber = dataset;
                t.DataFormat = tdfAsciiString;
                t.Components = static_cast<uint32_t>(bytes.size());
                t.SetData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            }
        }
        pos = length > 0 ? p + length : marker + 1;
    }
}

void EncodeIptc(TIPTCResource& resource, TTifIFD& iptc, TTifByteOrder order) {
    resource.Data.clear();
    // Split the joined repeatable datasets, one tag per item, keeping their order.
    const int initial = iptc.Tags.Count();
    for (int i = 0; i < initial; ++i) {
        TTifTag& tag = iptc.Tags[i];
        if (!IsRepeatable(tag.TagNumber) || tag.Data().empty()) continue;
        std::string text(tag.Data().begin(), tag.Data().end());
        while (!text.empty() && text.back() == '\0') text.pop_back();
        std::vector<std::string> items;
        size_t start = 0;
        for (;;) {
            size_t comma = text.find(',', start);
            items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (items.size() < 2) continue;
        const int number = tag.TagNumber;
        const uint8_t format = tag.DataFormat;
        tag.SetValue(items[0]);
        for (size_t k = 1; k < items.size(); ++k) {
            TTifTag& copy = *iptc.Tags.Add();
            copy.TagNumber = number;
            copy.DataFormat = format;
            copy.SetValue(items[k]);
        }
    }
    iptc.Tags.SortByNumber();  // stable: items of one dataset keep their order

    bool nonAscii = false;
    for (int i = 0; i < iptc.Tags.Count(); ++i)
        for (uint8_t b : iptc.Tags[i].Data())
            if (b >= 0x80) nonAscii = true;
    auto put16 = [&](size_t v) {
        uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        if (order != tboMotorola) std::swap(b[0], b[1]);
        resource.Data.insert(resource.Data.end(), b, b + 2);
    };
    if (nonAscii) {
        // Dataset 1:90 says the texts are UTF-8, which is how this program holds them.
        resource.Data.insert(resource.Data.end(), {0x1C, 0x01, 90});
        put16(sizeof kUtf8Marker);
        resource.Data.insert(resource.Data.end(), kUtf8Marker, kUtf8Marker + sizeof kUtf8Marker);
    }
    // Record 2 opens with its version (2:00, the binary number 4), which readers expect first.
    resource.Data.insert(resource.Data.end(), {0x1C, 0x02, 0});
    put16(2);
    resource.Data.insert(resource.Data.end(), {0, 4});
    for (int i = 0; i < iptc.Tags.Count(); ++i) {
        TTifTag& tag = iptc.Tags[i];
        if (tag.TagNumber == 0) continue;
        if (tag.DataFormat != tdfAsciiString || tag.TagNumber < 0 || tag.TagNumber > 255) continue;
        // IIM text is counted, not NUL-terminated: closing zero bytes (which SetValue adds) stay out, so that
        // readers do not find "improperly terminated" values.
        std::vector<uint8_t> value = tag.Data();
        while (!value.empty() && value.back() == 0) value.pop_back();
        // The standard length field holds at most 32767 bytes; longer values are cut to it.
        if (value.size() > 32767) value.resize(32767);
        resource.Data.insert(resource.Data.end(), {0x1C, 0x02, static_cast<uint8_t>(tag.TagNumber)});
        put16(value.size());
        resource.Data.insert(resource.Data.end(), value.begin(), value.end());
    }
}

}  // namespace vx
