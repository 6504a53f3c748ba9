/*
 * Scales a picture either through the contributor resampler or by a plain stretch blit.
 * ApplyOnDest settles the output format, fills a separate result image in one of the two ways and
 * swaps it into the destination. Resample adapts picture containers to the row views that
 * ResampleBgr takes, going through a 24-bit scratch image when the destination has another format.
 */
#include "imaging/resize_transform.h"

#include "imaging/resample.h"
#include "platform/graphics/stretch_blit.h"

namespace vx {

void Resample(const TDibGraphic& source, TDibGraphic& dest, TFilterFunction filter, float support,
              TImageTransform* transform) {
    TDibGraphic sourceScratch;
    const TBgrView in = BgrRowsOf(source, sourceScratch);
    const bool direct = dest.ImageFormat() == ifTrueColor;
    TDibGraphic destScratch;
    if (!direct && !dest.Empty()) destScratch.NewImage(dest.Width(), dest.Height(), ifTrueColor);
    TDibGraphic& target = direct ? dest : destScratch;
    // An empty target has no row to point at, so the view carries just the sizes and ResampleBgr
    // does the refusing.
    const TBgrView out = target.Empty()
                             ? TBgrView{nullptr, 0, dest.Width(), dest.Height()}
                             : TBgrView{target.ScanLine(0), target.RowStride(), target.Width(), target.Height()};
    TResampleProgress progress;
    if (transform && transform->OnProgress)
        progress = [transform](int64_t current, int64_t maximum) { transform->Progress(current, 0, maximum); };
    ResampleBgr(TBgrView{in.Bits, in.Stride, source.Width(), source.Height()}, out, filter, support, progress);
    if (!direct) {
        // Blue goes into the low byte: scratch bytes 10, 20, 30 become 0x1E140A.
        for (int y = 0; y < dest.Height(); ++y) {
            const uint8_t* s = destScratch.ScanLine(y);
            for (int x = 0; x < dest.Width(); ++x, s += 3)
                dest.SetPixelColor(x, y, s[0] | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16));
        }
    }
}

void TResizeTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    const TImageFormat format = ChangeFormat ? ImageFormat : source.ImageFormat();
    const TLogPalette* palette =
        format == source.ImageFormat() && IsPaletteFormat(format) ? &source.Palette() : nullptr;
    if (Interpolate) {
        // Refused before the destination is touched, with the resampler's messages.
        if (source.Width() < 1 || source.Height() < 1) throw EEnvisionError("Source graphic too small");
        if (Width < 2 || Height < 2) throw EEnvisionError("Destination graphic too small");
    }
    // Built apart and swapped in at the end, so that Dest may be Source itself.
    TDibGraphic result;
    result.NewImage(Width, Height, format, palette);
    result.SetPelsPerMeter(source.XPelsPerMeter(), source.YPelsPerMeter());
    if (Interpolate) {
        // A filter value of 6 or more falls back to the triangle instead of indexing past the
        // table.
        const TResizeFilter& f = ResizeFilterTable[Filter < kInterpolationFilterCount ? Filter : ifTriangle];
        Resample(source, result, f.Filter, f.Support, this);
    } else {
        ReportPercent(50);
        // Widened to 64 bits before multiplying, so huge pictures cannot overflow. A 32 x 32
        // source gives exactly 1024 and stays with COLORONCOLOR; 33 x 32 in true colour takes
        // HALFTONE.
        const bool halftone = int64_t(source.Width()) * source.Height() > 1024 && source.ImageFormat() == ifTrueColor;
        StretchBlit(result, Rect(0, 0, Width, Height), source, Rect(0, 0, source.Width(), source.Height()),
                    halftone ? TStretchMode::HALFTONE : TStretchMode::COLORONCOLOR);
    }
    dest.SwapImage(result);
    ReportPercent(100);
}

}  // namespace vx
