/*
 * Reads the directory of icon and cursor files, decodes the entry that looks best, and writes
 * icons with one entry. DecodeIco goes through ReadIcoDirectory, which drops unusable entries,
 * then ChooseLargestIcoEntry, and then either copies a PNG entry out or passes the bytes to
 * DecodeDib. EncodeIco puts a fixed 22-byte header before the output of EncodeDib.
 */
#include "platform/codecs/detail/ico_format.h"

#include "platform/codecs/detail/bmp_format.h"
#include "platform/codecs/detail/byte_io.h"

#include <algorithm>

namespace vx::codecs {

namespace {
constexpr const char* kIco = "icon";
}

std::vector<IcoEntry> ReadIcoDirectory(const uint8_t* data, size_t size) {
    ByteReader in(data, size, kIco);
    if (in.U16LE() != 0) ThrowCorrupt(kIco, "not an icon file");
    const uint16_t type = in.U16LE();
    if (type != 1 && type != 2) ThrowCorrupt(kIco, "not an icon file");
    const uint16_t count = in.U16LE();
    if (count == 0) ThrowCorrupt(kIco, "no images");
    if (count > kIcoMaxEntries) ThrowCorrupt(kIco, "too many images");
    std::vector<IcoEntry> entries;
    for (int i = 0; i < count; ++i) {
        IcoEntry e;
        e.width = in.U8();
        e.height = in.U8();
        if (e.width == 0) e.width = 256;
        if (e.height == 0) e.height = 256;
        in.U8(), in.U8();  // colours, reserved
        in.U16LE();        // planes or hot spot
        e.bitCount = in.U16LE();
        if (type == 2) e.bitCount = 0;  // cursors keep their hot spot there
        e.size = in.U32LE();
        e.offset = in.U32LE();
        // A bad entry is skipped so that the others remain usable. The offset is tested first,
        // which keeps size - e.offset from wrapping below zero.
        if (e.offset < 6 || e.offset >= size || e.size > size - e.offset || e.size < 16) continue;
        entries.push_back(e);
    }
    if (entries.empty()) ThrowCorrupt(kIco, "no readable images");
    return entries;
}

bool SniffIco(const uint8_t* data, size_t size) {
    // 22 bytes are the 6-byte header and one 16-byte entry, so the indexing below stays inside the
    // data.
    if (size < 22 || data[0] != 0 || data[1] != 0 || (data[2] != 1 && data[2] != 2) || data[3] != 0) return false;
    const int count = data[4] | data[5] << 8;
    return count > 0 && count <= kIcoMaxEntries && data[9] == 0;  // reserved byte of the first entry
}

// An equal entry does not replace the current one, so the first wins. Of two 32 by 32 entries with
// 8 and 32 bits the second is taken. For an empty list the result is 0, which indexes nothing;
// ReadIcoDirectory does not return one.
size_t ChooseLargestIcoEntry(const std::vector<IcoEntry>& entries) {
    size_t best = 0;
    for (size_t i = 1; i < entries.size(); ++i) {
        const int64_t area = int64_t{entries[i].width} * entries[i].height;
        const int64_t bestArea = int64_t{entries[best].width} * entries[best].height;
        if (area > bestArea || (area == bestArea && entries[i].bitCount > entries[best].bitCount)) best = i;
    }
    return best;
}

bool IsPngData(const uint8_t* data, size_t size) {
    static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::equal(kSig, kSig + 8, data);
}

IcoImage DecodeIco(const uint8_t* data, size_t size) {
    const std::vector<IcoEntry> entries = ReadIcoDirectory(data, size);
    const IcoEntry& e = entries[ChooseLargestIcoEntry(entries)];
    const uint8_t* p = data + e.offset;
    IcoImage out;
    // The directory does not tell the two kinds apart, so the signature decides. A non-empty png
    // tells the caller that raster was left unset.
    if (IsPngData(p, e.size)) {
        out.png.assign(p, p + e.size);
        return out;
    }
    out.raster = DecodeDib(p, e.size, 0, true);
    return out;
}

std::vector<uint8_t> EncodeIco(const Raster& image) {
    if (image.width > 256 || image.height > 256)
        ThrowCorrupt(kIco, "icons can be at most 256 by 256 pixels");
    const std::vector<uint8_t> dib = EncodeDib(image, true);
    ByteWriter out;
    out.U16LE(0), out.U16LE(1), out.U16LE(1);
    // 256 does not fit in a byte: 256 & 0xFF is 0, which readers take as 256.
    out.U8(static_cast<uint8_t>(image.width & 0xFF));
    out.U8(static_cast<uint8_t>(image.height & 0xFF));
    // The number of colours, 16 for 4 bits; from 8 bits on it is 0, as 256 would not fit.
    out.U8(image.bitsPerPixel < 8 ? static_cast<uint8_t>(1 << image.bitsPerPixel) : 0);
    out.U8(0);
    out.U16LE(1);
    out.U16LE(static_cast<uint16_t>(image.bitsPerPixel));
    out.U32LE(static_cast<uint32_t>(dib.size()));
    // The pixel data follows the header and the single entry: 6 + 16 = 22.
    out.U32LE(22);
    out.Append(dib.data(), dib.size());
    return std::move(out.Bytes());
}

}  // namespace vx::codecs
