/*
 * Flips, rotates and crops bitmaps. Each transform builds its result in a separate bitmap made by
 * NewLike and swaps it into dest at the end, so an exception on the way leaves dest as it was;
 * where nothing would change, flips and rotation assign the source instead. Pixels of 24 and 32
 * bits are copied as bytes and other formats as palette indices, and RunRows uses the same split
 * to choose how rows are run.
 */
#include "imaging/geometry_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "imaging/detail/extended_pi.h"
#include "platform/rtl/numeric.h"

namespace vx {

namespace {

// Distinct source rows write distinct destination bytes only for byte-sized pixels: those run on the pool;
// sub-byte pixels share bytes between neighbours and go one row at a time.
void RunRows(TImageTransform& t, int bpp, int rows, const std::function<void(int y0, int y1)>& body) {
    if (bpp) {
        t.ForRows(rows, body);
        return;
    }
    // One-row ranges let progress be reported after each row.
    for (int y = 0; y < rows; ++y) body(y, y + 1), t.Progress(y, 0, rows - 1);
}

using X = long double;

// A destination of the given size with the source's format, palette and resolution.
void NewLike(const TDibGraphic& source, TDibGraphic& dest, int width, int height) {
    const TImageFormat f = source.ImageFormat();
    dest.NewImage(width, height, f, IsPaletteFormat(f) ? &source.Palette() : nullptr);
    dest.SetPelsPerMeter(source.XPelsPerMeter(), source.YPelsPerMeter());
}

int BytesPerPixel(TImageFormat f) {
    // 0 tells the callers to go through palette indices instead of copying bytes.
    return f == ifTrueColor ? 3 : f == ifTrueColor32 ? 4 : 0;
}

// Copies pixel (sx, sy) to (dx, dy): colours for 24- and 32-bit pictures, palette indices otherwise.
inline void CopyPixel(const TDibGraphic& s, int sx, int sy, TDibGraphic& d, int dx, int dy, int bpp) {
    if (bpp)
        std::memcpy(d.ScanLine(dy) + size_t(dx) * bpp, s.ScanLine(sy) + size_t(sx) * bpp, bpp);
    else
        d.SetPixelIndex(dx, dy, s.PixelIndex(sx, sy));
}

}  // namespace

// --- flips

void TFlipHorizontalTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    const int w = source.Width(), h = source.Height();
    // A single column is its own mirror image, and an empty picture also ends here.
    if (w < 2) {
        dest.Assign(source);
        ReportPercent(100);
        return;
    }
    TDibGraphic result;
    NewLike(source, result, w, h);
    const int bpp = BytesPerPixel(source.ImageFormat());
    // With a width of 5, column 0 goes to 4, 1 to 3, and the middle column 2 stays.
    auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) CopyPixel(source, x, y, result, w - 1 - x, y, bpp);
    };
    RunRows(*this, bpp, h, rows);
    dest.SwapImage(result);
    ReportPercent(100);
}

void TFlipVerticalTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    const int w = source.Width(), h = source.Height();
    if (h < 2) {
        dest.Assign(source);
        ReportPercent(100);
        return;
    }
    TDibGraphic result;
    NewLike(source, result, w, h);
    // Whole rows move; every format's row bytes are its pixels, so this equals the per-pixel copy.
    const size_t bytes = source.RowBytes();
    for (int y = 0; y < h; ++y) std::memcpy(result.ScanLine(h - 1 - y), source.ScanLine(y), bytes);
    for (int x = 0; x < w; ++x) Progress(x, 0, w - 1);  // the original walks columns
    dest.SwapImage(result);
    ReportPercent(100);
}

// --- rotation

int TRotateTransform::WholeAngle(double angle) {
    // Gives 0..359 when the angle is practically a whole number of degrees, otherwise -1, which
    // sends the caller to free rotation. 90.004 differs from 90 by 0.004 and counts as 90; 90.01
    // gives -1.
    const int64_t whole = Round(angle);
    const double three = static_cast<double>(Round(angle * 1000)) / 1000;
    if (std::fabs(static_cast<double>(whole) - three) >= 0.005) return -1;
    int64_t n = whole;
    // The remainder keeps the sign of a negative number, so one pass may not be enough: -450
    // becomes -90, then 270. 360 becomes 0.
    do n = (n + 360) % 360;
    while (n < 0);
    return static_cast<int>(n);
}

void TRotateTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    const int w = source.Width(), h = source.Height();
    const int whole = WholeAngle(Angle);
    const int bpp = BytesPerPixel(source.ImageFormat());
    TDibGraphic result;
    // An empty source must leave here, as the corner arithmetic further down needs a width and
    // height of at least 1.
    if (whole == 0 || source.Empty()) {
        dest.Assign(source);
        ReportPercent(100);
        return;
    }
    if (whole == 90 || whole == 180 || whole == 270) {
        if (whole == 180)
            NewLike(source, result, w, h);
        else
            NewLike(source, result, h, w);
        // The loop walks source rows, not destination rows. For a 3x2 source, pixel (0, 0) goes to
        // (1, 0) at 90 degrees, which is clockwise, to (2, 1) at 180 and to (0, 2) at 270.
        auto rows = [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < w; ++x) {
                    if (whole == 90)
                        CopyPixel(source, x, y, result, h - 1 - y, x, bpp);
                    else if (whole == 180)
                        CopyPixel(source, x, y, result, w - 1 - x, h - 1 - y, bpp);
                    else
                        CopyPixel(source, x, y, result, y, w - 1 - x, bpp);
                }
        };
        RunRows(*this, bpp, h, rows);
        dest.SwapImage(result);
        ReportPercent(100);
        return;
    }

    // Free rotation about (W div 2, H div 2), nearest neighbour.
    const X theta = detail::kPi * X(Angle) / 180;
    const X cosT = std::cos(theta), sinT = std::sin(theta);
    const int cx = w / 2, cy = h / 2;
    const int cornersX[4] = {0, 0, w - 1, w - 1}, cornersY[4] = {0, h - 1, h - 1, 0};
    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    // The rotated corners give the size of the result, both ends included. A 5x1 picture at 45
    // degrees spans x 1..3 and y -1..1, so the result is 3x3.
    for (int i = 0; i < 4; ++i) {
        const X dx = cornersX[i] - cx, dy = cornersY[i] - cy;
        const int64_t x = Round(dx * cosT - dy * sinT + cx), y = Round(dx * sinT + dy * cosT + cy);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const int nw = static_cast<int>(maxX - minX + 1), nh = static_cast<int>(maxY - minY + 1);
    NewLike(source, result, nw, nh);
    const int dcx = nw / 2, dcy = nh / 2;
    // The negative angle maps backwards: every destination pixel looks up its source pixel, which
    // leaves no holes as a forward copy would. The centre of the result falls on the centre of the
    // source.
    const X c = std::cos(-theta), s = std::sin(-theta);
    const uint32_t background = ColorToPacked(BackgroundColor);
    auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < nw; ++x) {
                const X dx = x - dcx, dy = y - dcy;
                int64_t sx = Round(dx * c - dy * s + cx), sy = Round(dx * s + dy * c + cy);
                // Rounding can land one past the last column or row; that one step is pulled back
                // onto the edge. With a width of 5, 5 becomes 4, while 6 gets the background.
                if (sx == w) sx = w - 1;
                if (sy == h) sy = h - 1;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                    if (bpp) {
                        uint8_t* p = result.ScanLine(y) + size_t(x) * bpp;
                        p[0] = uint8_t(background), p[1] = uint8_t(background >> 8), p[2] = uint8_t(background >> 16);
                    } else {
                        result.SetPixelColor(x, y, background);
                    }
                } else {
                    CopyPixel(source, int(sx), int(sy), result, x, y, bpp);
                }
            }
    };
    // Here the rows are those of the result, hence nh rather than h.
    RunRows(*this, bpp, nh, rows);
    dest.SwapImage(result);
    ReportPercent(100);
}

// --- crop

void TCropTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    const int sw = source.Width(), sh = source.Height();
    // With Absolute, Right and Bottom are coordinates just past the last pixel kept; otherwise
    // they are margins from the far edges. For a width of 100, Left 10 and Right 20 keep columns
    // 10..19 when absolute and 10..79 when not.
    int bottom = Absolute ? Bottom : sh - Bottom;
    int right = Absolute ? Right : sw - Right;
    // A rectangle reaching outside the source is cut to it; nothing left is an error.
    const int top = std::max(Top, 0), left = std::max(Left, 0);
    bottom = std::min(bottom, sh);
    right = std::min(right, sw);
    // An empty source always ends here too, since right or bottom is then cut to 0.
    if (bottom <= top || left >= right) throw EEnvisionError("Invalid crop parameters");
    const int w = right - left, h = bottom - top;
    TDibGraphic result;
    NewLike(source, result, w, h);
    const int bpp = BytesPerPixel(source.ImageFormat());
    for (int y = 0; y < h; ++y) {
        // Whole rows can be copied only when a pixel fills whole bytes; in a packed palette
        // format, left may fall inside a byte.
        if (bpp)
            std::memcpy(result.ScanLine(y), source.ScanLine(top + y) + size_t(left) * bpp, size_t(w) * bpp);
        else
            for (int x = 0; x < w; ++x) result.SetPixelIndex(x, y, source.PixelIndex(left + x, top + y));
        Progress(y, 0, h - 1);
    }
    dest.SwapImage(result);
    ReportPercent(100);
}

}  // namespace vx
