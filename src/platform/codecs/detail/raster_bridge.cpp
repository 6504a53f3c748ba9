/*
 * Moves pictures between the plain raster and the DIB container, and bytes out of streams for the
 * readers. RasterToDib and DibToRaster carry over pixels, palette, resolution and the transparent
 * colour, copying row by row because the two sides compute their row sizes separately. ReadRest
 * consumes a stream, while PeekBytes leaves its position as it was.
 */
#include "platform/codecs/detail/raster_bridge.h"

#include <algorithm>
#include <cstring>

namespace vx::codecs {

namespace {

TImageFormat FormatOf(const Raster& r) {
    switch (r.bitsPerPixel) {
        case 1: return ifBlackWhite;
        case 4: return r.grey ? ifGray16 : ifColor16;
        case 8: return r.grey ? ifGray256 : ifColor256;
        default: return ifTrueColor;
    }
}

}  // namespace

void RasterToDib(const Raster& raster, TDibGraphic& dest) {
    const TImageFormat format = FormatOf(raster);
    TLogPalette palette;
    for (const RgbColor& c : raster.palette) palette.push_back({c.r, c.g, c.b, 0});
    TDibGraphic picture;
    picture.NewImage(raster.width, raster.height, format, IsPaletteFormat(format) ? &palette : nullptr, raster.dpiX,
                     raster.dpiY);
    // The smaller of the two row sizes, so that neither buffer is overrun should they differ.
    const size_t bytes = std::min(picture.RowBytes(), static_cast<size_t>(raster.Stride()));
    for (int y = 0; y < raster.height; ++y) std::memcpy(picture.ScanLine(y), raster.Row(y), bytes);
    // The picture is built aside and swapped in last, so dest keeps its old image if creating the
    // new one throws.
    dest.SwapImage(picture);
    dest.SetTransparent(raster.transparent);
    if (raster.transparent)
        dest.SetTransparentColor(RGB(raster.transparentColor.r, raster.transparentColor.g, raster.transparentColor.b));
}

Raster DibToRaster(const TDibGraphic& source) {
    if (source.Empty()) ThrowCorrupt("picture", "nothing to save");
    Raster r;
    const TImageFormat format = source.ImageFormat();
    const int bpp = format == ifTrueColor32 ? 24 : BitsPerPixel(format);
    if (IsPaletteFormat(format)) {
        for (const TPaletteEntry& e : source.Palette()) r.palette.push_back({e.peRed, e.peGreen, e.peBlue});
        // Missing entries are filled with black, which makes every index of the format valid. This
        // comes before Allocate, which would put a grey ramp into an empty palette.
        r.palette.resize(static_cast<size_t>(MaxPaletteEntries(format)));
        r.grey = format == ifGray16 || format == ifGray256 || IsGreyPalette(r.palette);
    }
    r.Allocate(source.Width(), source.Height(), bpp);
    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t* src = source.ScanLine(y);
        uint8_t* dst = r.Row(y);
        if (format == ifTrueColor32) {
            // Keeps the first three bytes of each four-byte pixel and drops the fourth.
            for (int x = 0; x < source.Width(); ++x) std::memcpy(dst + x * 3, src + x * 4, 3);
        } else {
            std::memcpy(dst, src, std::min(source.RowBytes(), static_cast<size_t>(r.Stride())));
        }
    }
    // An unset resolution becomes 0, the raster's sign for an unknown one.
    r.dpiX = source.XPelsPerMeter() > 0 ? source.DpiX() : 0;
    r.dpiY = source.YPelsPerMeter() > 0 ? source.DpiY() : 0;
    if (source.Transparent()) {
        const TColor c = source.EffectiveTransparentColor();
        r.transparent = true;
        r.transparentColor = {static_cast<uint8_t>(GetRValue(c)), static_cast<uint8_t>(GetGValue(c)),
                              static_cast<uint8_t>(GetBValue(c))};
    }
    return r;
}

std::vector<uint8_t> ReadRest(TStream& stream) {
    const int64_t remaining = stream.Remaining();
    if (remaining < 0) throw EReadError("Stream read error");
    return stream.ReadBytes(remaining);
}

std::vector<uint8_t> PeekBytes(TStream& stream, size_t count) {
    std::vector<uint8_t> head(count);
    const int64_t pos = stream.Position();
    const int64_t n = stream.Read(head.data(), static_cast<int64_t>(count));
    stream.SetPosition(pos);
    // A stream shorter than count yields just the bytes it had, and a negative result yields none,
    // so callers must check the size before they look at the head.
    head.resize(static_cast<size_t>(std::max<int64_t>(n, 0)));
    return head;
}

}  // namespace vx::codecs
