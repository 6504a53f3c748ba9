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

struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

int ReadFunc(GifFileType* gif, GifByteType* buf, int n) {
    auto* in = static_cast<Input*>(gif->UserData);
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
    const char* text = GifErrorString(code);
    ThrowCorrupt(kGif, text ? text : "cannot decode");
}

GifPtr Open(Input& in) {
    int err = 0;
    GifFileType* g = DGifOpen(&in, ReadFunc, &err);
    if (!g) Fail(err);
    if (g->SWidth <= 0 || g->SHeight <= 0) {
        GifPtr closer(g);
        ThrowCorrupt(kGif, "invalid picture size");
    }
    return GifPtr(g);
}

void SkipCode(GifFileType* g) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(g, &codeSize, &block) == GIF_ERROR) Fail(g->Error);
    while (block) {
        if (DGifGetCodeNext(g, &block) == GIF_ERROR) Fail(g->Error);
    }
}

// Reads an extension; returns the transparent index of a graphic control extension, else -1.
int ReadExtension(GifFileType* g) {
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(g, &code, &ext) == GIF_ERROR) Fail(g->Error);
    int transparent = -1;
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
    while (ext) {
        if (DGifGetExtensionNext(g, &ext) == GIF_ERROR) Fail(g->Error);
    }
    return transparent;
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
    int transparent = -1;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(g.get(), &type) == GIF_ERROR) {
            if (info.frames > 0) break;  // trailing junk after complete frames
            Fail(g->Error);
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(g.get()) == GIF_ERROR) Fail(g->Error);
            if (info.frames == 0 && transparent >= 0) {
                const ColorMapObject* map = g->Image.ColorMap ? g->Image.ColorMap : g->SColorMap;
                if (map && map->Colors && transparent < map->ColorCount) {
                    info.firstFrameTransparent = true;
                    const GifColorType& c = map->Colors[transparent];
                    info.firstFrameTransparentColor = {c.Red, c.Green, c.Blue};
                }
            }
            SkipCode(g.get());
            transparent = -1;
            if (++info.frames >= kGifMaxFrames) break;
        } else if (type == EXTENSION_RECORD_TYPE) {
            transparent = ReadExtension(g.get());
        }
    } while (type != TERMINATE_RECORD_TYPE);
    return info;
}

int ChooseGifFrame(int count) {
    if (count <= 1) return 0;
    return std::max<int>(1, static_cast<int>(std::nearbyint(count / 2.0)));
}

Raster DecodeGif(const uint8_t* data, size_t size, GifInfo* info) {
    const GifInfo found = ReadGifInfo(data, size);
    if (info) *info = found;
    const int count = found.frames;
    if (count == 0) ThrowCorrupt(kGif, "no frames");
    const int wanted = ChooseGifFrame(count);
    Input in{data, size};
    GifPtr g = Open(in);
    CheckSize(g->SWidth, g->SHeight, kGif, size, 4096);
    int frame = -1, transparent = -1;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (true) {
        if (DGifGetRecordType(g.get(), &type) == GIF_ERROR) Fail(g->Error);
        if (type == TERMINATE_RECORD_TYPE) ThrowCorrupt(kGif, "frame missing");
        if (type == EXTENSION_RECORD_TYPE) {
            transparent = ReadExtension(g.get());
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(g.get()) == GIF_ERROR) Fail(g->Error);
        if (++frame == wanted) break;
        SkipCode(g.get());
        transparent = -1;  // a control extension applies to the next frame only
    }

    const GifImageDesc& d = g->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
    if (!map || map->ColorCount <= 0 || !map->Colors) ThrowCorrupt(kGif, "palette missing");
    CheckSize(d.Width, d.Height, kGif, size, 4096);
    std::vector<RgbColor> palette(256);
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
        palette[static_cast<size_t>(i)] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
    if (transparent >= map->ColorCount) transparent = -1;

    // Frame pixels, de-interlaced.
    std::vector<uint8_t> pixels(static_cast<size_t>(d.Width) * d.Height);
    auto readRow = [&](int y) {
        if (DGifGetLine(g.get(), pixels.data() + static_cast<size_t>(y) * d.Width, d.Width) == GIF_ERROR)
            Fail(g->Error);
    };
    if (d.Interlace) {
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < d.Height; y += kStep[pass]) readRow(y);
    } else {
        for (int y = 0; y < d.Height; ++y) readRow(y);
    }

    const bool single = count == 1;
    const bool keepTransparency = single && transparent >= 0;
    const bool covers = d.Left == 0 && d.Top == 0 && d.Width == g->SWidth && d.Height == g->SHeight;
    Raster out;
    if (keepTransparency) {
        out.transparent = true;
        out.transparentColor = palette[static_cast<size_t>(transparent)];
    }
    if (covers && (transparent < 0 || single)) {
        out.palette = palette;
        out.Allocate(g->SWidth, g->SHeight, 8);
        out.grey = IsGreyPalette(out.palette);
        for (int y = 0; y < d.Height; ++y) {
            uint8_t* dst = out.Row(y);
            for (int x = 0; x < d.Width; ++x) {
                const uint8_t v = pixels[static_cast<size_t>(y) * d.Width + x];
                dst[x] = v < map->ColorCount ? v : 0;
            }
        }
        return out;
    }
    out.Allocate(g->SWidth, g->SHeight, 24);
    const RgbColor background = keepTransparency ? out.transparentColor : RgbColor{255, 255, 255};
    for (int y = 0; y < out.height; ++y) {
        uint8_t* dst = out.Row(y);
        for (int x = 0; x < out.width; ++x) dst[x * 3] = background.b, dst[x * 3 + 1] = background.g, dst[x * 3 + 2] = background.r;
    }
    for (int y = 0; y < d.Height; ++y) {
        const int64_t sy = int64_t{d.Top} + y;
        if (sy < 0 || sy >= out.height) continue;
        uint8_t* dst = out.Row(static_cast<int>(sy));
        for (int x = 0; x < d.Width; ++x) {
            const int64_t sx = int64_t{d.Left} + x;
            if (sx < 0 || sx >= out.width) continue;
            const int v = pixels[static_cast<size_t>(y) * d.Width + x];
            if (v == transparent) continue;
            const RgbColor c = v < map->ColorCount ? palette[static_cast<size_t>(v)] : RgbColor{};
            dst[sx * 3] = c.b, dst[sx * 3 + 1] = c.g, dst[sx * 3 + 2] = c.r;
        }
    }
    return out;
}

std::vector<uint8_t> EncodeGif(const Raster& image) {
    if (image.width > 65535 || image.height > 65535) ThrowCorrupt(kGif, "picture too large for GIF");
    Raster indexed;
    int transparentIndex = -1;
    if (image.bitsPerPixel <= 8) {
        indexed = QuantizeTo256(image);
        if (image.transparent) {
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
    bool ok = map != nullptr;
    if (ok) {
        EGifSetGifVersion(g, transparentIndex >= 0);
        ok = EGifPutScreenDesc(g, image.width, image.height, 8, 0, map) != GIF_ERROR;
    }
    if (ok && transparentIndex >= 0) {
        const GifByteType gce[4] = {1, 0, 0, static_cast<GifByteType>(transparentIndex)};
        ok = EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, gce) != GIF_ERROR;
    }
    if (ok) ok = EGifPutImageDesc(g, 0, 0, image.width, image.height, false, nullptr) != GIF_ERROR;
    std::vector<GifPixelType> line(static_cast<size_t>(image.width));
    for (int y = 0; ok && y < image.height; ++y) {
        const uint8_t* row = indexed.Row(y);
        std::copy(row, row + image.width, line.begin());
        ok = EGifPutLine(g, line.data(), image.width) != GIF_ERROR;
    }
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
