/*
 * Decodes a layered picture file into one 24-bit raster. DecodePsp walks the top-level blocks in
 * file order and gathers the image attributes, the palette, the first full-size composite and a
 * white canvas onto which layers are blended as they come; at the end a composite wins over that
 * canvas. ReadBlock and Chunk handle the two block layouts, ReadChannels unpacks channel blocks
 * into planes, and a Bitmap view over those planes supplies colour and alpha per pixel. The
 * attributes must precede the layers, which take their depth, compression and canvas size from
 * them.
 */
#include "platform/codecs/detail/psp_format.h"

#include <zlib.h>

#include <cstring>
#include <optional>

#include "platform/codecs/detail/byte_io.h"
#include "platform/codecs/jpeg_codec.h"

namespace vx::codecs {

namespace {

constexpr const char* kPsp = "PSP";
constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a";
constexpr size_t kHeaderSize = 36;
constexpr int kMaxLayers = 4096;
constexpr int kMaxChannels = 64;

// Offsets are positions in the reader the header came from, so a caller can Seek to end however
// little of the block it consumed. DecodePsp also steps back from start to reach a header again.
struct Block {
    uint16_t id = 0;
    size_t start = 0, end = 0;  // the block's data
    uint32_t initial = 0;       // version 3: the length of the leading chunk
};

// Block headers: version 3 carries the length of the leading chunk; later ones let each chunk lead with its size.
Block ReadBlock(ByteReader& r, int major) {
    if (std::memcmp(r.Take(4), "~BK\0", 4) != 0) ThrowCorrupt(kPsp, "block header expected");
    Block b;
    b.id = r.U16LE();
    if (major <= 3) b.initial = r.U32LE();
    const uint32_t length = r.U32LE();
    // Measured after the header, so start + length cannot pass the end of the data and a later
    // Seek to end stays inside it.
    if (length > r.Remaining()) ThrowCorrupt(kPsp, "block longer than the file");
    if (b.initial > length) ThrowCorrupt(kPsp, "chunk longer than its block");
    b.start = r.Position();
    b.end = b.start + length;
    return b;
}

// The leading chunk of a block at r's position, which moves past it.
ByteReader Chunk(ByteReader& r, const Block& b, int major) {
    size_t length = b.initial;
    if (major > 3) {
        const uint32_t size = r.U32LE();  // counts its own four bytes
        if (size < 4 || size - 4 > b.end - r.Position()) ThrowCorrupt(kPsp, "chunk longer than its block");
        // A size of 20 leaves 16 bytes and a size of 4 an empty chunk; anything smaller would wrap
        // round here and is refused above.
        length = size - 4;
    }
    if (length > b.end - r.Position()) ThrowCorrupt(kPsp, "chunk longer than its block");
    return ByteReader(r.Take(length), length, kPsp);
}

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

Rect ReadRect(ByteReader& c) {
    Rect rc;
    rc.left = c.I32LE(), rc.top = c.I32LE(), rc.right = c.I32LE(), rc.bottom = c.I32LE();
    return rc;
}

// Rows of a channel are padded to four bytes.
size_t ChannelStride(int64_t width, int bits) {
    // Width 33 at 1 bit gives (33 + 31) / 32 * 4 = 8 bytes. The 64-bit width keeps the product
    // from overflowing.
    return static_cast<size_t>(((width * bits + 31) / 32) * 4);
}

struct Channel {
    uint16_t bitmapType = 0, channelType = 0;
    std::vector<uint8_t> data;
};

// Unpacks one channel block to exactly expected bytes, a size worked out from the bitmap.
// Bitmap::At and Alpha index the data without bounds checks, so a new compression case must also
// yield that size or throw.
Channel ReadChannel(ByteReader& r, int major, int compression, size_t expected) {
    const Block b = ReadBlock(r, major);
    if (b.id != kPspChannelBlock) ThrowCorrupt(kPsp, "channel expected");
    ByteReader c = Chunk(r, b, major);
    const uint32_t packed = c.U32LE();
    const uint32_t unpacked = c.U32LE();
    Channel ch;
    ch.bitmapType = c.U16LE();
    ch.channelType = c.U16LE();
    if (unpacked != expected) ThrowCorrupt(kPsp, "channel size does not match its bitmap");
    if (packed > b.end - r.Position()) ThrowCorrupt(kPsp, "channel data longer than its block");
    // What the data can stand for at most, before anything is allocated: 127 bytes per 2 of run-length data,
    // about 1032 per byte of deflated data.
    const uint64_t most = compression == kPspRle ? uint64_t{packed} * 64 : compression == kPspLz77 ? uint64_t{packed} * 1032 + 64 : packed;
    if (expected > most) ThrowCorrupt(kPsp, "channel data too short for its bitmap");
    const uint8_t* src = r.Take(packed);
    switch (compression) {
        case kPspNone:
            if (packed < expected) ThrowCorrupt(kPsp, "channel data too short");
            ch.data.assign(src, src + expected);
            break;
        case kPspRle: ch.data = UnpackPspRle(src, packed, expected); break;
        case kPspLz77: {
            ch.data.resize(expected);
            uLongf length = static_cast<uLongf>(expected);
            // zlib takes the buffer size in length and returns the bytes written. A stream that
            // ends properly but short must fail too, or the tail would silently stay zero.
            if (uncompress(ch.data.data(), &length, src, packed) != Z_OK || length != expected)
                ThrowCorrupt(kPsp, "damaged compressed channel");
            break;
        }
        default: ThrowCorrupt(kPsp, "unsupported compression");
    }
    r.Seek(b.end);
    return ch;
}

struct Attributes {
    int32_t width = 0, height = 0;
    int compression = 0, depth = 0;
    bool grey = false;
};

// A bitmap made of channels: palette indices (1, 4, 8 bits) or red, green and blue planes (24 bits).
struct Bitmap {
    int width = 0, height = 0, depth = 0;
    // These pointers borrow the caller's channels and palette, which must outlive the bitmap and
    // not be moved.
    const std::vector<uint8_t>* index = nullptr;
    const std::vector<uint8_t>* rgb[3] = {nullptr, nullptr, nullptr};
    const std::vector<uint8_t>* mask = nullptr;
    const std::vector<RgbColor>* palette = nullptr;

    bool Complete() const { return depth == 24 ? rgb[0] && rgb[1] && rgb[2] : index != nullptr; }
    // Needs Complete() and a position inside the bitmap. At 4 bits x = 3 takes the low nibble of
    // row[1]; at 1 bit x = 10 takes bit 5 of row[1].
    RgbColor At(int x, int y) const {
        if (depth == 24) {
            const size_t at = static_cast<size_t>(y) * ChannelStride(width, 8) + static_cast<size_t>(x);
            return {(*rgb[0])[at], (*rgb[1])[at], (*rgb[2])[at]};
        }
        const uint8_t* row = index->data() + static_cast<size_t>(y) * ChannelStride(width, depth);
        // 1- and 4-bit rows are narrower than the bitmap is wide: only the pixel's own byte is read
        const int i = depth == 1   ? (row[x >> 3] >> (7 - (x & 7))) & 1
                      : depth == 4 ? ((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4))
                                   : row[x];
        if (palette && i < static_cast<int>(palette->size())) return (*palette)[static_cast<size_t>(i)];
        // Reached without a palette or with an index beyond it. The index is spread over 0 to 255:
        // a 4-bit 15 becomes 15 * 17 = 255.
        const auto v = static_cast<uint8_t>(depth == 8 ? i : depth == 4 ? i * 17 : i * 255);
        return {v, v, v};
    }
    uint8_t Alpha(int x, int y) const {
        return mask ? (*mask)[static_cast<size_t>(y) * ChannelStride(width, 8) + static_cast<size_t>(x)] : 255;
    }
};

// The channels of one bitmap into place; a transparency mask (type 1) goes beside the image (type 0).
void TakeChannel(Bitmap& bm, const Channel& ch) {
    if (ch.bitmapType == 1) {
        bm.mask = &ch.data;
    } else if (ch.bitmapType == 0) {
        // Channel types 1, 2 and 3 fill the red, green and blue slots 0, 1 and 2. A repeated type
        // replaces the earlier one; other types are dropped.
        if (bm.depth == 24 && ch.channelType >= 1 && ch.channelType <= 3) bm.rgb[ch.channelType - 1] = &ch.data;
        if (bm.depth != 24 && ch.channelType == 0) bm.index = &ch.data;
    }
}

size_t ExpectedSize(const Bitmap& bm, uint16_t bitmapType) {
    // Palette indices are packed at the bitmap's depth, while colour planes and masks take a byte
    // per pixel. A 10 x 2 bitmap at 4 bits needs 8 * 2 = 16 bytes of indices but 12 * 2 = 24 of
    // mask.
    const int bits = bitmapType == 0 && bm.depth != 24 ? bm.depth : 8;
    return ChannelStride(bm.width, bits) * static_cast<size_t>(bm.height);
}

// The size a channel must unpack to, read from its header before the channel itself.
uint16_t PeekBitmapType(const ByteReader& r, int major) {
    // Reads through a copy, so r still stands at the block header when ReadChannel parses it
    // again.
    ByteReader p = r;
    const Block b = ReadBlock(p, major);
    if (b.id != kPspChannelBlock) ThrowCorrupt(kPsp, "channel expected");
    ByteReader c = Chunk(p, b, major);
    c.Skip(8);
    return c.U16LE();
}

std::vector<Channel> ReadChannels(ByteReader& r, int major, int compression, const Bitmap& bm, int count,
                                  size_t end) {
    if (count < 0 || count > kMaxChannels) ThrowCorrupt(kPsp, "channel count out of range");
    std::vector<Channel> channels;
    channels.reserve(static_cast<size_t>(count));
    // Running out of block before count channels is no error here; callers notice a missing plane
    // through Complete().
    for (int i = 0; i < count && r.Position() < end; ++i) {
        const uint16_t type = PeekBitmapType(r, major);
        channels.push_back(ReadChannel(r, major, compression, ExpectedSize(bm, type)));
    }
    return channels;
}

Raster DecodeJpegComposite(const uint8_t* data, size_t size) {
    Raster out;
    TJpegDecodeOptions options;
    options.Output = TJpegOutput::BGR;
    try {
        // The callback allocates the raster once the dimensions are known, and the decoder then
        // writes its rows straight into it. BGR output matches the raster's byte order.
        DecodeJpegRows(data, size, options, [&](const TJpegOutputInfo& info) {
            out.Allocate(info.Width, info.Height, 24);
            return TJpegRowTarget{out.pixels.data(), static_cast<ptrdiff_t>(out.Stride())};
        });
    } catch (const EEnvisionError& e) {
        // ECodecError descends from the caught type, so a size refused by Allocate is reworded
        // here as well.
        ThrowCorrupt(kPsp, e.what());
    }
    return out;
}

// Version 3 keeps the count and the entries in the leading chunk; later versions the count only.
std::vector<RgbColor> ReadPalette(ByteReader& r, const Block& b, int major) {
    ByteReader c = Chunk(r, b, major);
    const uint32_t count = c.U32LE();
    ByteReader& entries = major > 3 ? r : c;
    if (count > 256 || count * 4ull > entries.Remaining()) ThrowCorrupt(kPsp, "palette out of range");
    std::vector<RgbColor> palette(count);
    for (auto& p : palette) {
        const uint8_t* q = entries.Take(4);
        // Entries are stored as blue, green, red and a fourth byte that is ignored.
        p = {q[2], q[1], q[0]};
    }
    return palette;
}

}  // namespace

// The bytes 131, 7, 2, 5, 6 with outSize 5 give 7 7 7 5 6: a repeat of 131 - 128 = 3, then two
// literals. Input left over once outSize is reached is ignored.
std::vector<uint8_t> UnpackPspRle(const uint8_t* data, size_t size, size_t outSize) {
    std::vector<uint8_t> out(outSize);
    size_t in = 0, at = 0;
    while (at < outSize) {
        if (in >= size) ThrowCorrupt(kPsp, "run-length data ends early");
        const uint8_t n = data[in++];
        if (n > 128) {
            const size_t count = n - 128u;
            if (in >= size || count > outSize - at) ThrowCorrupt(kPsp, "run-length repeat overruns");
            std::memset(out.data() + at, data[in++], count);
            at += count;
        } else {
            // The count byte is already consumed, so size - in is what remains for literals. A
            // count of 0 copies nothing but has used up its byte, so the loop still ends.
            if (n > size - in || n > outSize - at) ThrowCorrupt(kPsp, "run-length literal overruns");
            std::memcpy(out.data() + at, data + in, n);
            in += n, at += n;
        }
    }
    return out;
}

bool SniffPsp(const uint8_t* data, size_t size) {
    return size >= sizeof kSignature - 1 && std::memcmp(data, kSignature, sizeof kSignature - 1) == 0;
}

// Layers are drawn even if a composite later replaces them, because the blocks are taken in one
// pass. A damaged layer therefore fails the file although its composite may be readable.
Raster DecodePsp(const uint8_t* data, size_t size) {
    if (size < kHeaderSize || !SniffPsp(data, size)) ThrowCorrupt(kPsp, "not a Paint Shop Pro file");
    ByteReader r(data, size, kPsp);
    r.Skip(32);
    const int major = r.U16LE();
    r.U16LE();
    if (major < 3) ThrowCorrupt(kPsp, "versions before 3 are not read");

    std::optional<Attributes> image;
    std::vector<RgbColor> palette;
    std::optional<Raster> composite;
    Raster layers;
    bool anyLayer = false;

    while (r.Remaining() >= 10) {
        const Block b = ReadBlock(r, major);
        switch (b.id) {
            case kPspImageBlock: {
                ByteReader c = Chunk(r, b, major);
                Attributes a;
                a.width = c.I32LE(), a.height = c.I32LE();
                c.Skip(9);  // resolution and its unit
                a.compression = c.U16LE();
                a.depth = c.U16LE();
                c.Skip(6);  // plane and colour counts
                a.grey = c.U8() != 0;
                if (a.depth != 1 && a.depth != 4 && a.depth != 8 && a.depth != 24)
                    ThrowCorrupt(kPsp, "unsupported bit depth");
                CheckSize(a.width, a.height, kPsp);
                image = a;
                break;
            }
            case kPspColorBlock: palette = ReadPalette(r, b, major); break;
            case kPspLayerStartBlock: {
                if (!image) ThrowCorrupt(kPsp, "layers before the image attributes");
                if (!anyLayer) {
                    // the white canvas is bounded by the file's size, as a TIFF's pixels are
                    CheckSize(image->width, image->height, kPsp, size, uint64_t{1} << 16);
                    layers.Allocate(image->width, image->height, 24);
                    std::memset(layers.pixels.data(), 0xFF, layers.pixels.size());
                    anyLayer = true;
                }
                for (int n = 0; r.Position() + 10 <= b.end; ++n) {
                    // Sub-blocks of other kinds count towards this limit too, since continue still
                    // runs ++n.
                    if (n >= kMaxLayers) ThrowCorrupt(kPsp, "too many layers");
                    const Block lb = ReadBlock(r, major);
                    if (lb.id != kPspLayerBlock) {
                        r.Seek(lb.end);
                        continue;
                    }
                    ByteReader info = Chunk(r, lb, major);
                    bool raster, visible;
                    Rect rc;
                    int opacity, channels;
                    if (major > 3) {
                        info.Skip(info.U16LE());  // name
                        const int type = info.U8();
                        raster = type == 1 || type == 2;
                        rc = ReadRect(info);
                        ReadRect(info);
                        opacity = info.U8();
                        info.U8();
                        visible = info.U8() & 1;
                        ByteReader counts = Chunk(r, lb, major);
                        counts.U16LE();  // bitmaps
                        channels = counts.U16LE();
                    } else {
                        info.Skip(256);  // name
                        raster = info.U8() <= 1;
                        rc = ReadRect(info);
                        ReadRect(info);
                        opacity = info.U8();
                        info.U8();
                        visible = info.U8() != 0;
                        // the counts close the chunk
                        if (info.Size() < 4) ThrowCorrupt(kPsp, "layer chunk too short");
                        info.Seek(info.Size() - 2);
                        channels = info.U16LE();
                    }
                    // Widened before subtracting: right = 2147483647 with left = -1 would overflow
                    // 32 bits.
                    const int64_t w = int64_t{rc.right} - rc.left, h = int64_t{rc.bottom} - rc.top;
                    if (w <= 0 || h <= 0 || channels == 0) {
                        r.Seek(lb.end);
                        continue;
                    }
                    CheckSize(w, h, kPsp);
                    Bitmap bm;
                    bm.width = static_cast<int>(w), bm.height = static_cast<int>(h), bm.depth = image->depth;
                    // With no palette set, At turns the indices into grey levels, which is what a
                    // grey image needs.
                    bm.palette = image->grey || palette.empty() ? nullptr : &palette;
                    // Must stay alive until the layer is drawn, since bm points into its elements.
                    // Hidden and non-raster layers are unpacked as well, so damage in them is
                    // reported.
                    const std::vector<Channel> read =
                        ReadChannels(r, major, image->compression, bm, channels, lb.end);
                    for (const Channel& ch : read) TakeChannel(bm, ch);
                    // A layer that lacks a plane is left out without an error, whereas an
                    // incomplete composite throws.
                    if (raster && visible && bm.Complete()) {
                        for (int y = 0; y < bm.height; ++y) {
                            const int64_t iy = int64_t{rc.top} + y;
                            if (iy < 0 || iy >= image->height) continue;
                            uint8_t* row = layers.Row(static_cast<int>(iy));
                            for (int x = 0; x < bm.width; ++x) {
                                const int64_t ix = int64_t{rc.left} + x;
                                if (ix < 0 || ix >= image->width) continue;
                                // Opacity and mask multiply: 128 and 128 give 16384 / 255 = 64.
                                // Both factors are bytes, so a stays within 255 and the 255 - a
                                // below cannot wrap.
                                const unsigned a = static_cast<unsigned>(opacity) * bm.Alpha(x, y) / 255;
                                const RgbColor c = bm.At(x, y);
                                uint8_t* p = row + ix * 3;
                                const uint8_t src[3] = {c.b, c.g, c.r};
                                // A weighted mean, with 127 added to round to the nearest value.
                                // Black at a = 128 over white gives (255 * 127 + 127) / 255 = 127.
                                // Later layers in the file cover earlier ones.
                                for (int k = 0; k < 3; ++k)
                                    p[k] = static_cast<uint8_t>((p[k] * (255 - a) + src[k] * a + 127) / 255);
                            }
                        }
                    }
                    r.Seek(lb.end);
                }
                break;
            }
            case kPspCompositeBankBlock: {
                if (!image || major <= 3) break;
                Chunk(r, b, major);  // the count: the sub-blocks say it all
                std::optional<Attributes> current;
                bool full = false;
                std::vector<RgbColor> compositePalette;
                while (r.Position() + 10 <= b.end) {
                    const Block sb = ReadBlock(r, major);
                    if (sb.id == kPspCompositeAttributesBlock) {
                        ByteReader c = Chunk(r, sb, major);
                        Attributes a;
                        a.width = c.I32LE(), a.height = c.I32LE();
                        // Depth comes before compression here, the reverse of the image block.
                        a.depth = c.U16LE();
                        a.compression = c.U16LE();
                        c.Skip(6);
                        // The sub-blocks that follow belong to these attributes. Image data of a
                        // composite with another size, or with a nonzero word here, is passed
                        // over.
                        full = c.U16LE() == 0 && a.width == image->width && a.height == image->height;
                        current = a;
                        // Without this, a composite that has no palette of its own could pick up
                        // the one of the composite before it.
                        compositePalette.clear();
                        r.Seek(sb.end);
                    } else if (sb.id == kPspColorBlock) {
                        compositePalette = ReadPalette(r, sb, major);
                        r.Seek(sb.end);
                    } else if (sb.id == kPspJpegBlock && current && full && !composite) {
                        ByteReader c = Chunk(r, sb, major);
                        const uint32_t packed = c.U32LE();
                        if (packed > sb.end - r.Position()) ThrowCorrupt(kPsp, "JPEG longer than its block");
                        composite = DecodeJpegComposite(r.Take(packed), packed);
                        r.Seek(sb.end);
                    } else if (sb.id == kPspChannelBlock && current && full && !composite) {
                        const int depth = current->depth;
                        if (depth != 1 && depth != 4 && depth != 8 && depth != 24)
                            ThrowCorrupt(kPsp, "unsupported composite depth");
                        CheckSize(current->width, current->height, kPsp);
                        Bitmap bm;
                        bm.width = current->width, bm.height = current->height, bm.depth = depth;
                        // The composite's own palette comes first, then the picture's, then grey
                        // levels. The image's grey flag is not consulted, unlike for layers.
                        bm.palette = compositePalette.empty() ? (palette.empty() ? nullptr : &palette)
                                                              : &compositePalette;
                        // ReadChannels parses block headers itself, so r goes back over the one
                        // just read: 4 bytes of mark, 2 of id and 4 of length make 10.
                        r.Seek(sb.start - (major <= 3 ? 14 : 10));
                        const std::vector<Channel> read =
                            ReadChannels(r, major, current->compression, bm, depth == 24 ? 3 : 1, b.end);
                        for (const Channel& ch : read) TakeChannel(bm, ch);
                        if (!bm.Complete()) ThrowCorrupt(kPsp, "composite image lacks channels");
                        Raster out;
                        out.Allocate(bm.width, bm.height, 24);
                        for (int y = 0; y < bm.height; ++y)
                            for (int x = 0; x < bm.width; ++x) {
                                const RgbColor c = bm.At(x, y);
                                uint8_t* p = out.Row(y) + x * 3;
                                p[0] = c.b, p[1] = c.g, p[2] = c.r;
                            }
                        // From now on the !composite tests turn further image data away, so the
                        // first full-size composite is kept.
                        composite = std::move(out);
                    } else {
                        r.Seek(sb.end);
                    }
                }
                break;
            }
            default: break;
        }
        // Skips whatever a case left unread. The header alone has already moved r on, so even
        // empty blocks bring the loop forward.
        r.Seek(b.end);
    }
    if (!image) ThrowCorrupt(kPsp, "no image attributes");
    if (composite) return std::move(*composite);
    // anyLayer tells that a layer start block was met, not that anything was drawn: if its layers
    // are all hidden, the result is a plain white picture.
    if (!anyLayer) ThrowCorrupt(kPsp, "no layers");
    return layers;
}

}  // namespace vx::codecs
