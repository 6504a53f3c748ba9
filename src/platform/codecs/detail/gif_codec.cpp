/*
 * Reads and writes GIF data in memory through giflib. Decoding makes two passes over the same
 * bytes: ReadGifInfo counts the frames without unpacking them, ChooseGifFrame picks one, and
 * DecodeGif opens the data again and composes frames up to that one on a canvas. Both passes carry
 * a Control from an extension to the next image and then reset it. EncodeGif reduces a raster to a
 * palette and writes it as one frame. giflib errors end in Fail, which throws, so giflib handles
 * are either owned by GifPtr or closed before Fail is called.
 */
#include "platform/codecs/detail/gif_codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/codecs/detail/palette_quantizer.h"

namespace vx::codecs {

namespace {

constexpr const char* kGif = "GIF";

// The read position over borrowed bytes. giflib keeps a pointer to this object as UserData, so it
// must outlive the GifFileType opened on it.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

int ReadFunc(GifFileType* gif, GifByteType* buf, int n) {
    auto* in = static_cast<Input*>(gif->UserData);
    // Returning fewer bytes than asked is how giflib learns that the data has ended.
    if (n <= 0 || in->pos >= in->size) return 0;
    const size_t k = std::min(static_cast<size_t>(n), in->size - in->pos);
    std::memcpy(buf, in->data + in->pos, k);
    in->pos += k;
    return static_cast<int>(k);
}

int WriteFunc(GifFileType* gif, const GifByteType* buf, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), buf, buf + n);
    return n;
}

struct GifCloser {
    void operator()(GifFileType* g) const {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void Fail(int code) {
    // giflib has no text for codes it does not know and returns null for them.
    const char* text = GifErrorString(code);
    ThrowCorrupt(kGif, text ? text : "cannot decode");
}

GifPtr Open(Input& in) {
    int err = 0;
    GifFileType* g = DGifOpen(&in, ReadFunc, &err);
    if (!g) Fail(err);
    if (g->SWidth <= 0 || g->SHeight <= 0) {
        // g is still a raw pointer here; without an owner the throw below would leak the handle.
        GifPtr closer(g);
        ThrowCorrupt(kGif, "invalid picture size");
    }
    return GifPtr(g);
}

// Steps over the compressed data of an image without unpacking it. giflib hands out one sub-block
// at a time and sets block to null at the terminator; stopping earlier would make the next record
// type be read from the middle of the data.
void SkipCode(GifFileType* g) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(g, &codeSize, &block) == GIF_ERROR) Fail(g->Error);
    while (block) {
        if (DGifGetCodeNext(g, &block) == GIF_ERROR) Fail(g->Error);
    }
}

// What a graphic control extension says of the next frame.
struct Control {
    int transparent = -1;
    int disposal = 0;  // 2: back to the background afterwards, 3: back to what was there before
};

// Reads an extension; a graphic control extension fills control, any other leaves it.
void ReadExtension(GifFileType* g, Control& control) {
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(g, &code, &ext) == GIF_ERROR) Fail(g->Error);
    // ext[0] is the length of the sub-block and the payload starts at ext[1]. In the flag byte bit
    // 0 says that ext[4] names a transparent entry, and bits 2 to 4 hold the disposal: 0x09 means
    // a transparent entry and disposal 2.
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        control.transparent = (ext[1] & 1) ? ext[4] : -1;
        control.disposal = (ext[1] >> 2) & 7;
    }
    // The remaining sub-blocks have to be consumed, also for extensions nobody looks at, so that
    // the next record starts in the right place.
    while (ext) {
        if (DGifGetExtensionNext(g, &ext) == GIF_ERROR) Fail(g->Error);
    }
}

struct Frame {
    GifImageDesc desc{};
    std::vector<RgbColor> palette;  // 256 entries
    int colorCount = 0;
    Control control;
    std::vector<uint8_t> pixels;    // desc.Width * desc.Height indices, de-interlaced

    bool Covers(const GifFileType* g) const {
        return desc.Left == 0 && desc.Top == 0 && desc.Width == g->SWidth && desc.Height == g->SHeight;
    }
};

// The frame whose descriptor was just read, with its pixels.
Frame ReadFrame(GifFileType* g, const Control& control, size_t fileSize) {
    Frame f;
    // A shallow copy: desc.ColorMap still belongs to giflib, which frees it when it reads the next
    // descriptor. Later code therefore uses the palette copied below.
    f.desc = g->Image;
    f.control = control;
    // A frame's own colour map takes precedence over the one of the screen.
    const ColorMapObject* map = f.desc.ColorMap ? f.desc.ColorMap : g->SColorMap;
    if (!map || map->ColorCount <= 0 || !map->Colors) ThrowCorrupt(kGif, "palette missing");
    CheckSize(f.desc.Width, f.desc.Height, kGif, fileSize, 4096);
    f.colorCount = std::min(map->ColorCount, 256);
    // Filling all 256 entries lets an 8-bit index be looked up without a range check.
    f.palette.assign(256, RgbColor{});
    for (int i = 0; i < f.colorCount; ++i)
        f.palette[static_cast<size_t>(i)] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
    // An index outside the colour map names no colour, so the frame counts as opaque.
    if (f.control.transparent >= f.colorCount) f.control.transparent = -1;
    const int w = f.desc.Width, h = f.desc.Height;
    f.pixels.resize(static_cast<size_t>(w) * h);
    auto readRow = [&](int y) {
        if (DGifGetLine(g, f.pixels.data() + static_cast<size_t>(y) * w, w) == GIF_ERROR) Fail(g->Error);
    };
    if (f.desc.Interlace) {
        // Interlaced rows arrive in four passes. For a height of 10 they are 0 and 8, then 4, then
        // 2 and 6, then 1, 3, 5, 7 and 9; storing each at its own y undoes the interlacing.
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < h; y += kStep[pass]) readRow(y);
    } else {
        for (int y = 0; y < h; ++y) readRow(y);
    }
    // Indices beyond the colour map become entry 0, so the pixels and colorCount agree for whoever
    // uses the frame.
    for (uint8_t& v : f.pixels)
        if (v >= f.colorCount) v = 0;
    return f;
}

// The part of a frame's rectangle that lies on the canvas (frames may reach outside the screen).
struct Area {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

Area Clip(const Raster& canvas, const GifImageDesc& d) {
    Area a;
    a.left = std::max<int64_t>(d.Left, 0);
    a.top = std::max<int64_t>(d.Top, 0);
    // Taking the maximum with a.left keeps the width from going negative. On a canvas 100 wide, a
    // frame at 90 of width 20 gives 90 to 100, and one at 120 of width 5 gives 120 to 120, which
    // is empty. The sums are made in 64 bits so they cannot overflow.
    a.right = std::max(a.left, std::min<int64_t>(int64_t{d.Left} + d.Width, canvas.width));
    a.bottom = std::max(a.top, std::min<int64_t>(int64_t{d.Top} + d.Height, canvas.height));
    return a;
}

void FillRect(Raster& canvas, const GifImageDesc& d, RgbColor c) {
    const Area a = Clip(canvas, d);
    for (int64_t y = a.top; y < a.bottom; ++y) {
        uint8_t* row = canvas.Row(static_cast<int>(y));
        for (int64_t x = a.left; x < a.right; ++x) row[x * 3] = c.b, row[x * 3 + 1] = c.g, row[x * 3 + 2] = c.r;
    }
}

// What lay under a frame that asks to be undone (disposal 3). Only the frame's own area is kept: a copy of
// the whole canvas per frame would let a file of many tiny frames on a large screen run for hours.
struct SavedArea {
    Area area;
    std::vector<uint8_t> bytes;

    // Must run before the frame is drawn, with the descriptor of that same frame. The rows are
    // packed without padding, so bytes holds exactly the clipped area.
    void Save(const Raster& canvas, const GifImageDesc& d) {
        area = Clip(canvas, d);
        // A frame wholly off the screen covers nothing (and leaves bytes empty, so no copy may run).
        if (area.right == area.left) area.bottom = area.top;
        const auto rowBytes = static_cast<size_t>((area.right - area.left) * 3);
        bytes.resize(rowBytes * static_cast<size_t>(area.bottom - area.top));
        for (int64_t y = area.top; y < area.bottom; ++y)
            std::memcpy(bytes.data() + static_cast<size_t>(y - area.top) * rowBytes,
                        canvas.Row(static_cast<int>(y)) + area.left * 3, rowBytes);
    }
    // Copies the area of the last Save back; the canvas must still have the size it had then.
    void Restore(Raster& canvas) const {
        const auto rowBytes = static_cast<size_t>((area.right - area.left) * 3);
        for (int64_t y = area.top; y < area.bottom; ++y)
            std::memcpy(canvas.Row(static_cast<int>(y)) + area.left * 3,
                        bytes.data() + static_cast<size_t>(y - area.top) * rowBytes, rowBytes);
    }
};

// Draws the frame at its offsets, leaving its transparent pixels.
void DrawFrame(const Frame& f, Raster& canvas) {
    const GifImageDesc& d = f.desc;
    for (int y = 0; y < d.Height; ++y) {
        const int64_t sy = int64_t{d.Top} + y;
        if (sy < 0 || sy >= canvas.height) continue;
        uint8_t* dst = canvas.Row(static_cast<int>(sy));
        const uint8_t* src = f.pixels.data() + static_cast<size_t>(y) * d.Width;
        for (int x = 0; x < d.Width; ++x) {
            const int64_t sx = int64_t{d.Left} + x;
            // transparent is compared as an int, so -1 matches no 8-bit index and an opaque frame
            // is drawn in full.
            if (sx < 0 || sx >= canvas.width || src[x] == f.control.transparent) continue;
            const RgbColor c = f.palette[src[x]];
            // 24-bit rows hold blue, green, red, the reverse of the palette's order in the file.
            dst[sx * 3] = c.b, dst[sx * 3 + 1] = c.g, dst[sx * 3 + 2] = c.r;
        }
    }
}

// Hands the frame over with its indices and palette intact. It ignores the offsets and the screen
// size, so it fits frames for which Covers is true.
Raster PaletteFrame(const Frame& f) {
    Raster out;
    out.palette = f.palette;
    out.Allocate(f.desc.Width, f.desc.Height, 8);
    out.grey = IsGreyPalette(out.palette);
    for (int y = 0; y < f.desc.Height; ++y)
        std::copy_n(f.pixels.data() + static_cast<size_t>(y) * f.desc.Width, f.desc.Width, out.Row(y));
    return out;
}

}  // namespace

bool SniffGif(const uint8_t* data, size_t size) {
    return size >= 6 && std::memcmp(data, "GIF8", 4) == 0 && (data[4] == '7' || data[4] == '9') && data[5] == 'a';
}

GifInfo ReadGifInfo(const uint8_t* data, size_t size) {
    if (!SniffGif(data, size)) ThrowCorrupt(kGif, "not a GIF file");
    Input in{data, size};
    GifPtr g = Open(in);
    GifInfo info;
    Control control;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(g.get(), &type) == GIF_ERROR) {
            // Only an unreadable record type is forgiven this way; a broken descriptor, extension
            // or data block still fails, even after good frames. DecodeGif stops at the chosen
            // frame and so does not reach the junk.
            if (info.frames > 0) break;  // trailing junk after complete frames
            Fail(g->Error);
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(g.get()) == GIF_ERROR) Fail(g->Error);
            const int transparent = control.transparent;
            // The index has to be resolved now, while g->Image still describes this frame.
            if (info.frames == 0 && transparent >= 0) {
                const ColorMapObject* map = g->Image.ColorMap ? g->Image.ColorMap : g->SColorMap;
                if (map && map->Colors && transparent < map->ColorCount) {
                    info.firstFrameTransparent = true;
                    const GifColorType& c = map->Colors[transparent];
                    info.firstFrameTransparentColor = {c.Red, c.Green, c.Blue};
                }
            }
            SkipCode(g.get());
            control = Control{};  // a control extension applies to the next frame only
            // Bounds the walk. The count is then kGifMaxFrames and the frame is chosen as if the
            // file ended here.
            if (++info.frames >= kGifMaxFrames) break;
        } else if (type == EXTENSION_RECORD_TYPE) {
            ReadExtension(g.get(), control);
        }
    } while (type != TERMINATE_RECORD_TYPE);
    return info;
}

int ChooseGifFrame(int count) {
    if (count <= 1) return 0;
    // The result is an index counted from 0: 2 frames give 1, the second, and 3 give 2, the last.
    // nearbyint follows the current rounding mode, by default halves to even, so 5 gives 2 and 7
    // gives 4.
    return std::max<int>(1, static_cast<int>(std::nearbyint(count / 2.0)));
}

Raster DecodeGif(const uint8_t* data, size_t size, GifInfo* info) {
    const GifInfo found = ReadGifInfo(data, size);
    if (info) *info = found;
    const int count = found.frames;
    if (count == 0) ThrowCorrupt(kGif, "no frames");
    const int wanted = ChooseGifFrame(count);
    // The first pass has used up its own Input, so the second starts with a fresh one at position
    // 0.
    Input in{data, size};
    GifPtr g = Open(in);
    CheckSize(g->SWidth, g->SHeight, kGif, size, 4096);
    const RgbColor white{255, 255, 255};

    // The frames before the chosen one are composed as a viewer shows them, so that a frame holding only
    // what changed does not come out as a patch on white.
    Raster canvas;
    // A single frame does not use the canvas, so none is allocated for it.
    if (count > 1) {
        canvas.Allocate(g->SWidth, g->SHeight, 24);
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0xFF);
    }
    Frame previous;
    SavedArea beforePrevious;  // the canvas under a frame that asks to be undone (disposal 3)
    bool havePrevious = false;
    // Disposal says what happens to a frame after it was shown, so it is carried out just before
    // the next one is drawn. Values other than 2 and 3 leave the frame in place.
    auto disposePrevious = [&] {
        if (!havePrevious) return;
        if (previous.control.disposal == 2) FillRect(canvas, previous.desc, white);
        if (previous.control.disposal == 3) beforePrevious.Restore(canvas);
    };

    int frame = -1;
    Control control;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (true) {
        if (DGifGetRecordType(g.get(), &type) == GIF_ERROR) Fail(g->Error);
        // ReadGifInfo has counted at least wanted + 1 frames, so the end cannot come first unless
        // the two passes disagree.
        if (type == TERMINATE_RECORD_TYPE) ThrowCorrupt(kGif, "frame missing");
        if (type == EXTENSION_RECORD_TYPE) {
            ReadExtension(g.get(), control);
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(g.get()) == GIF_ERROR) Fail(g->Error);
        ++frame;
        // Frames before the chosen one are unpacked as well, because their pixels may show through
        // in the result.
        Frame f = ReadFrame(g.get(), control, size);
        control = Control{};
        if (frame == wanted) {
            if (count == 1) {
                Raster out;
                const int t = f.control.transparent;
                if (f.Covers(g.get())) {
                    out = PaletteFrame(f);
                } else {
                    // The uncovered area is as transparent as the frame's transparent pixels, and those keep
                    // the transparent colour so that the colour key marks exactly them.
                    out.Allocate(g->SWidth, g->SHeight, 24);
                    FillRect(out, GifImageDesc{0, 0, g->SWidth, g->SHeight, false, nullptr},
                             t >= 0 ? f.palette[static_cast<size_t>(t)] : white);
                    // Without its transparent index the copy is drawn completely, so transparent
                    // pixels get their palette colour instead of keeping the fill.
                    Frame keyed = f;
                    keyed.control.transparent = -1;
                    DrawFrame(keyed, out);
                }
                if (t >= 0) {
                    out.transparent = true;
                    out.transparentColor = f.palette[static_cast<size_t>(t)];
                }
                return out;
            }
            // An opaque frame over the whole screen replaces every canvas pixel, so composing can
            // be skipped and the palette kept.
            if (f.Covers(g.get()) && f.control.transparent < 0) return PaletteFrame(f);
            disposePrevious();
            DrawFrame(f, canvas);
            return canvas;
        }
        disposePrevious();
        // Nothing lies under the first frame to go back to; viewers keep it.
        if (f.control.disposal == 3 && frame == 0) f.control.disposal = 1;
        // The order matters: disposePrevious still needs the area saved for the previous frame, so
        // it runs before this overwrites it, and the save comes before DrawFrame changes the
        // canvas.
        if (f.control.disposal == 3) beforePrevious.Save(canvas, f.desc);
        DrawFrame(f, canvas);
        previous = std::move(f);
        havePrevious = true;
    }
}

std::vector<uint8_t> EncodeGif(const Raster& image) {
    // GIF stores width and height in 16 bits.
    if (image.width > 65535 || image.height > 65535) ThrowCorrupt(kGif, "picture too large for GIF");
    Raster indexed;
    int transparentIndex = -1;
    if (image.bitsPerPixel <= 8) {
        indexed = QuantizeTo256(image);
        if (image.transparent) {
            // The first matching entry wins. The index comes from image.palette but is written for
            // indexed, so it holds as long as QuantizeTo256 keeps the order of an existing
            // palette. Without a match it stays -1 and the file is written opaque.
            for (size_t i = 0; i < image.palette.size(); ++i)
                if (image.palette[i] == image.transparentColor) {
                    transparentIndex = static_cast<int>(i);
                    break;
                }
        }
    } else if (image.transparent) {
        // Keep one entry for the transparent colour so it survives the reduction exactly.
        indexed = QuantizeTo256(image, 255);
        transparentIndex = 255;
        indexed.palette[255] = image.transparentColor;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.Color(x, y) == image.transparentColor) indexed.Row(y)[x] = 255;
    } else {
        indexed = QuantizeTo256(image);
    }
    const int bits = image.bitsPerPixel <= 8 ? std::max(image.bitsPerPixel, 1) : 8;
    // giflib accepts only colour maps whose size is a power of two. A 4-bit picture gets 16
    // entries, and those its palette does not fill are set to the default colour.
    const int colors = 1 << bits;
    std::vector<GifColorType> entries(static_cast<size_t>(colors));
    for (int i = 0; i < colors; ++i) {
        const RgbColor c = i < static_cast<int>(indexed.palette.size()) ? indexed.palette[static_cast<size_t>(i)]
                                                                        : RgbColor{};
        entries[static_cast<size_t>(i)] = {c.r, c.g, c.b};
    }
    std::vector<uint8_t> bytes;
    int err = 0;
    GifFileType* g = EGifOpen(&bytes, WriteFunc, &err);
    if (!g) Fail(err);
    ColorMapObject* map = GifMakeMapObject(colors, entries.data());
    // From here to the close, failures are collected in ok rather than thrown, because g and map
    // are raw pointers that must be released first.
    bool ok = map != nullptr;
    if (ok) {
        // The version goes out with the screen descriptor, so it has to be set before it.
        // Transparency needs the 89a form.
        EGifSetGifVersion(g, transparentIndex >= 0);
        ok = EGifPutScreenDesc(g, image.width, image.height, 8, 0, map) != GIF_ERROR;
    }
    if (ok && transparentIndex >= 0) {
        // Flags with only the transparency bit set, a delay of 0 in two bytes, then the index. It
        // has to precede the image it applies to.
        const GifByteType gce[4] = {1, 0, 0, static_cast<GifByteType>(transparentIndex)};
        ok = EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, gce) != GIF_ERROR;
    }
    if (ok) ok = EGifPutImageDesc(g, 0, 0, image.width, image.height, false, nullptr) != GIF_ERROR;
    // EGifPutLine takes a writable line and may mask the pixels in it, so it gets a copy.
    std::vector<GifPixelType> line(static_cast<size_t>(image.width));
    for (int y = 0; ok && y < image.height; ++y) {
        const uint8_t* row = indexed.Row(y);
        std::copy(row, row + image.width, line.begin());
        ok = EGifPutLine(g, line.data(), image.width) != GIF_ERROR;
    }
    // Has to be read before the close, which frees g.
    const int code = g->Error;
    if (map) GifFreeMapObject(map);
    int closeErr = 0;
    if (EGifCloseFile(g, &closeErr) == GIF_ERROR && ok) {
        ok = false;
    }
    if (!ok) Fail(code ? code : closeErr);
    return bytes;
}

}  // namespace vx::codecs
