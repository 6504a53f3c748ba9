/*
 * Builds a file from the inside out: planes are padded and packed into channel blocks, these go
 * into layer blocks or a composite bank, and File puts the signature, attributes, palette and
 * extra blocks before the layers. A block is finished as a byte vector before its parent is
 * written, because its header carries the length of what follows. The major version given to the
 * constructor picks the block layout, and its compression is the default for planes. Building a
 * file leaves the writer unchanged, so one PspWriter can make several.
 */
#pragma once
// A writer of Paint Shop Pro files in both block layouts, for the tests (no Debian tool writes them).
#include <zlib.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/codecs/detail/psp_format.h"

namespace vx::codecs::testing {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first, and drops the rest: 0x0102 in 2 bytes gives 02 01. n
// must not exceed 8, the width of v in bytes.
inline void Put(Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Add(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// Pixels and indices run row by row from the top. Depth 24 reads pixels, other depths read
// indices, and neither is checked for length, so the one in use must be full.
struct Layer {
    int left, top, width, height;
    int opacity = 255;
    bool visible = true;
    std::vector<RgbColor> pixels;  // width * height
    Bytes mask;                    // width * height, empty for none
    std::vector<uint8_t> indices;  // 8-bit files: width * height
};

// Writes Paint Shop Pro files in either block layout (major version 3, or 5 for the later one).
class PspWriter {
public:
    PspWriter(int major, int compression) : major_(major), compression_(compression) {}

    // A block whose leading chunk is `chunk`, followed by `rest` (more chunks or sub-blocks).
    Bytes Block(uint16_t id, const Bytes& chunk, const Bytes& rest = {}, const Bytes& secondChunk = {}) const {
        Bytes body;
        if (major_ > 3) {
            // The later layout puts a length before each chunk that counts its own 4 bytes, so a
            // 10-byte chunk is stored as 14. Version 3 keeps the plain 10 in the block header
            // instead, and secondChunk is not written there.
            Put(body, chunk.size() + 4, 4);
            Add(body, chunk);
            if (!secondChunk.empty()) Put(body, secondChunk.size() + 4, 4), Add(body, secondChunk);
        } else {
            Add(body, chunk);
        }
        Add(body, rest);
        Bytes b = {'~', 'B', 'K', 0};
        Put(b, id, 2);
        if (major_ <= 3) Put(b, chunk.size(), 4);
        // The total covers the body only, not the header, which takes 10 bytes in the later layout
        // and 14 in version 3.
        Put(b, body.size(), 4);
        Add(b, body);
        return b;
    }

    // A block of sub-blocks only.
    Bytes Container(uint16_t id, const Bytes& body) const {
        // Block with an empty chunk would write a chunk length of 4 in the later layout; here the
        // sub-blocks follow the header directly.
        Bytes b = {'~', 'B', 'K', 0};
        Put(b, id, 2);
        if (major_ <= 3) Put(b, 0, 4);
        Put(b, body.size(), 4);
        Add(b, body);
        return b;
    }

    Bytes Packed(const Bytes& raw, int compression) const {
        if (compression == kPspNone) return raw;
        if (compression == kPspLz77) {
            // compressBound gives room for the worst case; compress2 then sets n to the real
            // length, to which the buffer is cut.
            uLongf n = compressBound(raw.size());
            Bytes out(n);
            compress2(out.data(), &n, raw.data(), raw.size(), 9);
            out.resize(n);
            return out;
        }
        Bytes out;
        for (size_t i = 0; i < raw.size();) {
            // Runs stop at 127 because 128 + run has to fit one byte.
            size_t run = 1;
            while (i + run < raw.size() && raw[i + run] == raw[i] && run < 127) ++run;
            // Five 9s become 133, 9. Shorter runs are stored as a count and the bytes themselves,
            // so 7, 7, 8 becomes 2, 7, 7, 1, 8.
            if (run >= 3) {
                out.push_back(static_cast<uint8_t>(128 + run)), out.push_back(raw[i]);
                i += run;
            } else {
                const size_t n = std::min<size_t>(run, 128);
                out.push_back(static_cast<uint8_t>(n));
                out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(i),
                           raw.begin() + static_cast<std::ptrdiff_t>(i + n));
                i += n;
            }
        }
        return out;
    }

    // One plane, rows padded to four bytes.
    Bytes Channel(int width, int height, uint16_t bitmapType, uint16_t channelType,
                  const std::function<uint8_t(int, int)>& at, int compression = -1) const {
        // A width of 13 gives rows of 16 bytes, with the last three left zero.
        const size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
        Bytes raw(stride * static_cast<size_t>(height), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) raw[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] = at(x, y);
        const Bytes packed = Packed(raw, compression < 0 ? compression_ : compression);
        Bytes chunk;
        // The raw size includes the row padding: 144 for a 13 by 9 plane.
        Put(chunk, packed.size(), 4), Put(chunk, raw.size(), 4), Put(chunk, bitmapType, 2), Put(chunk, channelType, 2);
        return Block(kPspChannelBlock, chunk, packed);
    }

    Bytes LayerBlock(const Layer& l, int depth) const {
        Bytes channels;
        int count = 0;
        if (depth == 24) {
            // Colour planes are numbered 1 to 3 for red, green and blue; a palette layer has a
            // single plane numbered 0. The mask is told apart by bitmap type 1.
            for (uint16_t c = 1; c <= 3; ++c, ++count)
                Add(channels, Channel(l.width, l.height, 0, c, [&](int x, int y) {
                        const RgbColor p = l.pixels[static_cast<size_t>(y * l.width + x)];
                        return c == 1 ? p.r : c == 2 ? p.g : p.b;
                    }));
        } else {
            Add(channels, Channel(l.width, l.height, 0, 0,
                                  [&](int x, int y) { return l.indices[static_cast<size_t>(y * l.width + x)]; }));
            ++count;
        }
        if (!l.mask.empty()) {
            Add(channels, Channel(l.width, l.height, 1, 0,
                                  [&](int x, int y) { return l.mask[static_cast<size_t>(y * l.width + x)]; }));
            ++count;
        }
        Bytes info;
        auto rects = [&] {
            // Right and bottom are exclusive: a 5 by 4 layer at 4, 2 gives 4, 2, 9, 6, then 0, 0,
            // 5, 4 in its own coordinates.
            for (int v : {l.left, l.top, l.left + l.width, l.top + l.height}) Put(info, static_cast<uint32_t>(v), 4);
            for (int v : {0, 0, l.width, l.height}) Put(info, static_cast<uint32_t>(v), 4);
        };
        if (major_ > 3) {
            Put(info, 5, 2), Add(info, Bytes{'L', 'a', 'y', 'e', 'r'});
            info.push_back(1);  // raster
            rects();
            info.push_back(static_cast<uint8_t>(l.opacity)), info.push_back(0), info.push_back(l.visible ? 1 : 0);
            info.insert(info.end(), 12, 0);
            Bytes counts;
            // First the number of bitmaps, then of channel blocks: a masked 24-bit layer has 2 and
            // 4. Version 3 has the same pair at the end of its only chunk.
            Put(counts, 1 + !l.mask.empty(), 2), Put(counts, count, 2);
            return Block(kPspLayerBlock, info, channels, counts);
        }
        info.insert(info.end(), 256, 0);
        info.push_back(0);  // normal layer
        rects();
        info.push_back(static_cast<uint8_t>(l.opacity)), info.push_back(0), info.push_back(l.visible ? 1 : 0);
        info.insert(info.end(), 40, 0);
        Put(info, 1 + !l.mask.empty(), 2), Put(info, count, 2);
        return Block(kPspLayerBlock, info, channels);
    }

    Bytes File(int width, int height, int depth, const std::vector<Layer>& layers,
               const std::vector<RgbColor>& palette = {}, const Bytes& extra = {}) const {
        Bytes f(32, 0);
        // The signature is 27 bytes without the terminating zero, and the rest of the 32 stays
        // zero. With the version and the block header the attributes start at byte 50 in both
        // layouts, an offset the tests use to patch fields.
        std::memcpy(f.data(), "Paint Shop Pro Image File\n\x1a", 27);
        Put(f, static_cast<uint32_t>(major_), 2), Put(f, 0, 2);
        Bytes attrs;
        Put(attrs, static_cast<uint32_t>(width), 4), Put(attrs, static_cast<uint32_t>(height), 4);
        Put(attrs, 0, 8), attrs.push_back(1);
        Put(attrs, static_cast<uint32_t>(compression_), 2), Put(attrs, static_cast<uint32_t>(depth), 2);
        Put(attrs, 1, 2), Put(attrs, palette.size(), 4), attrs.push_back(0);
        Put(attrs, 0, 4), Put(attrs, 0, 4), Put(attrs, layers.size(), 2);
        if (major_ > 3) Put(attrs, 0, 4);
        Add(f, Block(kPspImageBlock, attrs));
        if (!palette.empty()) {
            Bytes count, entries;
            Put(count, palette.size(), 4);
            // Palette entries are four bytes, blue first. The later layout leaves them outside the
            // chunk length, while version 3 counts them in it.
            for (const RgbColor& c : palette) entries.push_back(c.b), entries.push_back(c.g), entries.push_back(c.r), entries.push_back(0);
            if (major_ > 3) {
                Add(f, Block(kPspColorBlock, count, entries));
            } else {
                Add(count, entries);
                Add(f, Block(kPspColorBlock, count));
            }
        }
        Add(f, extra);
        Bytes all;
        // Layers are listed from the bottom up, so the background comes first.
        for (const Layer& l : layers) Add(all, LayerBlock(l, depth));
        Add(f, Container(kPspLayerStartBlock, all));
        return f;
    }

    // A composite image bank with one composite: `type` 0 full size, 1 thumbnail.
    Bytes JpegComposite(const Bytes& jpeg, int width, int height, int type) const {
        Bytes attrs;
        Put(attrs, static_cast<uint32_t>(width), 4), Put(attrs, static_cast<uint32_t>(height), 4);
        Put(attrs, 24, 2), Put(attrs, kPspJpeg, 2), Put(attrs, 1, 2), Put(attrs, 0, 4), Put(attrs, static_cast<uint32_t>(type), 2);
        Bytes head;
        Put(head, jpeg.size(), 4), Put(head, 0, 4), Put(head, 0, 2);
        // The attributes block and the picture block lie side by side in the bank, attributes
        // first.
        Bytes inner = Block(kPspCompositeAttributesBlock, attrs);
        Add(inner, Block(kPspJpegBlock, head, jpeg));
        Bytes count;
        Put(count, 1, 4);
        return Block(kPspCompositeBankBlock, count, inner);
    }

    Bytes ChannelComposite(int width, int height, const std::function<RgbColor(int, int)>& at) const {
        Bytes attrs;
        Put(attrs, static_cast<uint32_t>(width), 4), Put(attrs, static_cast<uint32_t>(height), 4);
        // The compression named here must be the one Channel uses, which holds because the calls
        // below leave it at the default.
        Put(attrs, 24, 2), Put(attrs, static_cast<uint32_t>(compression_), 2), Put(attrs, 1, 2), Put(attrs, 0, 4), Put(attrs, 0, 2);
        Bytes inner = Block(kPspCompositeAttributesBlock, attrs);
        for (uint16_t c = 1; c <= 3; ++c)
            Add(inner, Channel(width, height, 0, c, [&](int x, int y) {
                    const RgbColor p = at(x, y);
                    return c == 1 ? p.r : c == 2 ? p.g : p.b;
                }));
        Bytes count;
        Put(count, 1, 4);
        return Block(kPspCompositeBankBlock, count, inner);
    }

private:
    int major_, compression_;
};

}  // namespace vx::codecs::testing
