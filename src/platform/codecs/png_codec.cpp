// The PNG codec's C++ side: container layouts and exceptions around the C frame.
#include "platform/codecs/png_codec.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

#include "platform/codecs/detail/png_frame.h"

namespace vx {

namespace {

// Carries the target picture into the C callback and brings a C++ exception back out, as none may
// cross the C frames.
struct DecodeContext {
    TDibGraphic* picture = nullptr;
    std::exception_ptr error;
};

TImageFormat ToFormat(int layout) {
    switch (layout) {
        case VX_PNG_BW: return ifBlackWhite;
        case VX_PNG_GRAY16: return ifGray16;
        case VX_PNG_GRAY256: return ifGray256;
        case VX_PNG_COLOR16: return ifColor16;
        case VX_PNG_COLOR256: return ifColor256;
        case VX_PNG_BGRA: return ifTrueColor32;
        default: return ifTrueColor;
    }
}

// Called by the C decoder once the header is known: creates the picture in the matching format and
// hands back its first row and stride, so rows land directly in the picture. A null return tells
// the decoder to stop, and DecodePng rethrows the stored exception.
extern "C" unsigned char* PngBegin(void* ctx, const vx_png_info* info, ptrdiff_t* stride) noexcept {
    auto* c = static_cast<DecodeContext*>(ctx);
    try {
        const TImageFormat format = ToFormat(info->layout);
        TLogPalette palette;
        const TLogPalette* pal = nullptr;
        if (info->palette_count > 0) {
            for (int i = 0; i < info->palette_count; ++i)
                palette.push_back(TPaletteEntry{info->palette[i][0], info->palette[i][1], info->palette[i][2], 0});
            pal = &palette;
        }
        c->picture->NewImage(static_cast<int>(info->width), static_cast<int>(info->height), format, pal);
        // Only a density per metre can be taken over; other units give just a pixel aspect. The
        // clamp to 2^30 keeps the unsigned file value within int.
        if (info->has_phys && info->phys_unit_metre)
            c->picture->SetPelsPerMeter(static_cast<int>(std::min<uint32_t>(info->phys_x, 1u << 30)),
                                        static_cast<int>(std::min<uint32_t>(info->phys_y, 1u << 30)));
        *stride = c->picture->RowStride();
        return c->picture->ScanLine(0);
    } catch (...) {
        c->error = std::current_exception();
        return nullptr;
    }
}

// 2-bit rows widened in place to 4 bits (greys: value v becomes grey index 5v, palettes keep the index).
void Expand2Bit(TDibGraphic& g, bool grey) {
    const int w = g.Width();
    for (int y = 0; y < g.Height(); ++y) {
        uint8_t* row = g.ScanLine(y);
        // Goes from right to left because the wider pixels share the row with the unread ones.
        // Pixel 5 is read from byte 1 and written to the low half of byte 2; going left to right,
        // pixel 2 would overwrite byte 1 before pixels 4 to 7 were read.
        for (int x = w - 1; x >= 0; --x) {
            const int v = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
            // Factor 5 spreads 0..3 over 0..15: 0, 5, 10, 15, so white stays white.
            const int out = grey ? v * 5 : v;
            uint8_t& b = row[x >> 1];
            b = (x & 1) ? uint8_t((b & 0xF0) | out) : uint8_t((b & 0x0F) | (out << 4));
        }
    }
}

struct EncodeContext {
    const TDibGraphic* picture = nullptr;
    std::exception_ptr error;
};

// Hands out the source's own row without copying; the source has to stay unchanged while
// vx_png_encode runs.
extern "C" const unsigned char* PngRow(void* ctx, int y) noexcept {
    auto* c = static_cast<EncodeContext*>(ctx);
    return c->picture->ScanLine(y);
}

bool IsDefaultPalette(const TDibGraphic& g) { return g.Palette() == DefaultPalette(g.ImageFormat()); }

}  // namespace

// The size test comes first because the signature comparison reads 8 bytes.
bool LooksLikePng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

// Decodes into a local picture and swaps it into dest at the end, so dest keeps its old content
// when any step throws.
TPngDecodeResult DecodePng(const uint8_t* data, size_t size, TDibGraphic& dest, const TPngDecodeOptions& options) {
    TDibGraphic picture;
    DecodeContext c;
    c.picture = &picture;
    vx_png_callbacks cb{};
    cb.ctx = &c;
    cb.begin = PngBegin;
    vx_png_decode_params params{};
    params.max_pixels = MaxPicturePixels();
    params.keep_alpha = options.KeepAlpha;
    vx_png_info info{};
    vx_png_error err{};
    const int status = vx_png_decode(data, size, &params, &cb, &info, &err);
    // An exception from PngBegin, such as a failed allocation, reaches the caller with its own
    // type instead of as a general PNG error.
    if (status == VX_PNG_CALLBACK_ABORT && c.error) std::rethrow_exception(c.error);
    if (status != VX_PNG_OK && status != VX_PNG_PARTIAL)
        throw EPngCodecError(err.message[0] ? err.message : "PNG error");
    // The container has no 2-bit format: such rows were decoded packed into a 4-bit picture and
    // are spread out here. This must precede the swap, while the rows are still in the local
    // picture.
    if (info.row_bits == 2) Expand2Bit(picture, info.layout == VX_PNG_GRAY16);
    TPngDecodeResult result;
    result.BitDepth = info.bit_depth;
    result.ColorType = info.color_type;
    result.Interlaced = info.interlaced != 0;
    result.Complete = status == VX_PNG_OK;
    result.RowsDecoded = static_cast<int>(info.rows_done);
    dest.SwapImage(picture);
    dest.Changed();
    return result;
}

std::vector<uint8_t> EncodePng(const TDibGraphic& source, const TPngEncodeOptions& options) {
    if (source.Empty()) throw EPngCodecError("Cannot save an empty picture");
    vx_png_encode_params p{};
    p.width = static_cast<uint32_t>(source.Width());
    p.height = static_cast<uint32_t>(source.Height());
    p.interlaced = options.Interlaced;
    p.compression_level = std::clamp(options.CompressionLevel, 0, 9);
    // Declared outside the switch because p.palette points into it until vx_png_encode has
    // returned.
    std::vector<std::array<unsigned char, 3>> palette;
    const TImageFormat f = source.ImageFormat();
    switch (f) {
        case ifTrueColor:
            p.bit_depth = 8, p.color_type = PNG_COLOR_TYPE_RGB, p.bgr = 1;
            break;
        case ifTrueColor32:
            p.bit_depth = 8, p.bgr = 1;
            p.color_type = options.WriteAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
            // Without alpha the fourth byte of each pixel is filler and has to be skipped to give
            // plain RGB.
            p.strip_filler = !options.WriteAlpha;
            break;
        default: {
            p.bit_depth = BitsPerPixel(f);
            const bool greyish = f == ifBlackWhite || f == ifGray16 || f == ifGray256;
            // A grey format with a changed palette is written as a palette file, since a grey PNG
            // could not carry its entries.
            if (greyish && IsDefaultPalette(source)) {
                p.color_type = PNG_COLOR_TYPE_GRAY;
            } else {
                p.color_type = PNG_COLOR_TYPE_PALETTE;
                for (const auto& e : source.Palette()) palette.push_back({e.peRed, e.peGreen, e.peBlue});
                p.palette_count = static_cast<int>(palette.size());
                p.palette = reinterpret_cast<const unsigned char(*)[3]>(palette.data());
            }
        }
    }
    // A resolution counts as set when both axes are positive; otherwise no pHYs is written.
    if (source.XPelsPerMeter() > 0 && source.YPelsPerMeter() > 0) {
        p.write_phys = 1;
        p.phys_x = static_cast<uint32_t>(source.XPelsPerMeter());
        p.phys_y = static_cast<uint32_t>(source.YPelsPerMeter());
    }
    EncodeContext c;
    c.picture = &source;
    vx_png_callbacks cb{};
    cb.ctx = &c;
    cb.row = PngRow;
    vx_png_buffer out{};
    vx_png_error err{};
    const int status = vx_png_encode(&p, &cb, &out, &err);
    if (status != VX_PNG_OK) throw EPngCodecError(err.message[0] ? err.message : "PNG error");
    // The encoder's buffer belongs to the C side, so it is copied before vx_png_free releases it.
    std::vector<uint8_t> bytes(out.data, out.data + out.size);
    vx_png_free(out.data);
    return bytes;
}

}  // namespace vx
