/*
 * Turns black-and-white pictures into grey by averaging blocks of pixels, and converts pictures
 * between pixel formats with an optional computed palette and error diffusion. Both transforms
 * draw into a local picture and swap it into dest at the end, so the source is read in full before
 * dest changes. The format conversion settles its palette first, computed, given or default,
 * because the new image is created with it and stored colours are then matched against it. When a
 * computed palette is combined with dithering, the two passes share one progress scale.
 */
#include "imaging/format_transforms.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/graphics/stretch_blit.h"
#include "platform/rtl/numeric.h"

namespace vx {

// --- anti-aliasing

void TAntiAliasTransform::Apply(TDibGraphic& picture) {
    if (picture.ImageFormat() != ifBlackWhite) return;
    TImageTransform::Apply(picture);
}

void TAntiAliasTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    if (source.ImageFormat() != ifBlackWhite || source.Empty()) {
        dest.Assign(source);
        ReportPercent(100);
        return;
    }
    const int sw = source.Width(), sh = source.Height();
    const int ow = Width > 0 ? Width : sw, oh = Height > 0 ? Height : sh;
    std::vector<int> xs(size_t(ow) + 1), ys(size_t(oh) + 1);
    // xs holds the first source column for each output column, plus one entry that ends the last.
    // Going from 400 columns to 100 gives 0, 4, 8 and so on. The product is taken in 64 bits
    // because x * sw can pass the range of int.
    for (int x = 0; x < ow; ++x) xs[x] = static_cast<int>(int64_t(x) * sw / ow);
    xs[ow] = sw - 1;
    for (int y = 0; y < oh; ++y) ys[y] = static_cast<int>(int64_t(y) * sh / oh);
    ys[oh] = sh - 1;

    TDibGraphic result;
    result.NewImage(ow, oh, ifGray256);
    result.SetPelsPerMeter(source.XPelsPerMeter(), source.YPelsPerMeter());
    for (int y = 0; y < oh; ++y) {
        uint8_t* d = result.ScanLine(y);
        for (int x = 0; x < ow; ++x) {
            int n = 0, b = 0;
            // Rows run up to and including the next cell's first row, while columns stop before
            // the next cell's first column. At a 4:1 reduction an inner cell is therefore 4
            // columns by 5 rows, n = 20.
            for (int sy = ys[y]; sy <= ys[y + 1]; ++sy) {
                const uint8_t* row = source.ScanLine(sy);
                for (int sx = xs[x]; sx < xs[x + 1]; ++sx) {
                    ++n;
                    // The leftmost pixel sits in the high bit of its byte, and a clear bit counts
                    // as black.
                    if (!(row[sx >> 3] & (0x80 >> (sx & 7)))) ++b;
                }
            }
            int value;
            // Testing b == 0 first also keeps a cell without pixels away from the division. A
            // colour with fewer pixels than n / 8 is dropped: with n = 20 the limit is 2, so b =
            // 19 gives 0 and b = 1 gives 255, while b = 5 gives 15 * 255 / 20 = 191.
            if (b == 0)
                value = 255;
            else if (b == n)
                value = 0;
            else if (n / 8 > n - b)
                value = 0;
            else if (n / 8 > b)
                value = 255;
            else
                value = (n - b) * 255 / n;
            d[x] = static_cast<uint8_t>(value);  // the default grey palette: index = grey level
        }
        Progress(y, 0, oh - 1);
    }
    dest.SwapImage(result);
    ReportPercent(100);
}

// --- palette optimiser

TLogPalette OptimizePalette(const TDibGraphic& picture, int colours, const std::function<void(int)>& progress) {
    // Cells of 5 bits per channel count the pixels and sum their real colours, so a picture with few
    // colours gets them exactly.
    std::vector<uint32_t> histogram(32768, 0);
    std::vector<std::array<uint64_t, 3>> sums(32768, {0, 0, 0});
    const int h = picture.Height(), w = picture.Width();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = picture.PixelColor(x, y);
            // The top five bits of each channel form the index: 0xFF8040 gives 31, 16 and 8, so
            // cell 31744 + 512 + 8 = 32264.
            const uint32_t cell = ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
            ++histogram[cell];
            sums[cell][0] += (c >> 16) & 255, sums[cell][1] += (c >> 8) & 255, sums[cell][2] += c & 255;
        }
        if (progress) progress(static_cast<int>(int64_t(y) * 90 / std::max(1, h - 1)));
    }
    // One box becomes one palette entry. Its count is the pixel total of its cells, and since
    // empty cells are left out it is above zero, which the averaging below relies on.
    struct Box {
        std::vector<uint16_t> cells;  // histogram indices (r << 10 | g << 5 | b)
        uint64_t count = 0;
    };
    Box all;
    for (uint32_t i = 0; i < histogram.size(); ++i)
        if (histogram[i]) all.cells.push_back(static_cast<uint16_t>(i)), all.count += histogram[i];
    std::vector<Box> boxes;
    if (!all.cells.empty()) boxes.push_back(std::move(all));
    auto channel = [](uint16_t cell, int axis) { return (cell >> (10 - 5 * axis)) & 31; };
    while (static_cast<int>(boxes.size()) < colours) {
        // Split the box with the most pixels that still has more than one colour.
        int pick = -1;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
            if (boxes[i].cells.size() > 1 && (pick < 0 || boxes[i].count > boxes[pick].count)) pick = i;
        // Boxes of a single cell cannot be split, so a picture with few colours ends with fewer
        // entries than asked for.
        if (pick < 0) break;
        Box& box = boxes[pick];
        int axis = 0, widest = -1;
        for (int a = 0; a < 3; ++a) {
            int lo = 31, hi = 0;
            for (uint16_t c : box.cells) lo = std::min(lo, channel(c, a)), hi = std::max(hi, channel(c, a));
            if (hi - lo > widest) widest = hi - lo, axis = a;
        }
        std::sort(box.cells.begin(), box.cells.end(),
                  [&](uint16_t a, uint16_t b) { return channel(a, axis) < channel(b, axis); });
        uint64_t half = 0;
        size_t cut = 0;
        while (cut + 1 < box.cells.size() && (half += histogram[box.cells[cut]]) * 2 < box.count) ++cut;
        // The cell that brings the running sum to half goes to the upper box: counts 10, 20, 30,
        // 40 give cut = 2. If the first cell alone holds half, cut is still 0 and is raised to 1,
        // so neither box is left empty.
        cut = std::max<size_t>(cut, 1);
        Box upper;
        upper.cells.assign(box.cells.begin() + cut, box.cells.end());
        box.cells.resize(cut);
        box.count = 0;
        for (uint16_t c : box.cells) box.count += histogram[c];
        for (uint16_t c : upper.cells) upper.count += histogram[c];
        // This can reallocate boxes and invalidate the reference box, so it has to stay the last
        // step of the round.
        boxes.push_back(std::move(upper));
    }
    TLogPalette palette;
    for (const Box& box : boxes) {
        uint64_t r = 0, g = 0, b = 0;
        for (uint16_t c : box.cells) r += sums[c][0], g += sums[c][1], b += sums[c][2];
        // Adding half the count rounds the mean to nearest: a sum of 255 over 2 pixels gives 256 /
        // 2 = 128.
        palette.push_back(TPaletteEntry{uint8_t((r + box.count / 2) / box.count),
                                        uint8_t((g + box.count / 2) / box.count),
                                        uint8_t((b + box.count / 2) / box.count), 0});
    }
    if (progress) progress(100);
    return palette;
}

// --- pixel-format conversion

void TImageFormatTransform::Apply(TDibGraphic& picture) {
    if (picture.ImageFormat() == ImageFormat) return;
    TImageTransform::Apply(picture);
}

void TImageFormatTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
    BeginProgress();
    const int w = source.Width(), h = source.Height();
    TLogPalette palette;
    const TLogPalette* usePalette = nullptr;
    bool optimised = false;
    if (ImageFormat == ifColor16 || ImageFormat == ifColor256) {
        if (OptimizedPalette) {
            // With dithering the palette pass reports 0 to 100 out of 200, the first half; the row
            // loop below continues from the middle.
            const int maximum = Dither ? 200 : 99;
            palette = OptimizePalette(source, MaxPaletteEntries(ImageFormat), [&](int p) { Progress(p, 0, maximum); });
            optimised = true;
        } else {
            palette = Palette.empty() ? DefaultPalette(ImageFormat) : Palette;
        }
        usePalette = &palette;
    }
    TDibGraphic result;
    result.NewImage(w, h, ImageFormat, usePalette);
    result.SetPelsPerMeter(source.XPelsPerMeter(), source.YPelsPerMeter());

    if (!Dither || !IsPaletteFormat(ImageFormat)) {
        StretchBlit(result, Rect(0, 0, w, h), source, Rect(0, 0, w, h), TStretchMode::COLORONCOLOR);
    } else {
        // Floyd-Steinberg over three integer channels (blue, green, red), current and next row.
        std::vector<std::array<int, 3>> cur(size_t(w) + 2), next(size_t(w) + 2);  // index x + 1
        auto clampAdd = [](int& v, int add) { v = EnsureRange(v + add, 0, 255); };
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t c = source.PixelColor(x, y);
                const int s[3] = {int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)};
                // At this point next holds the error passed down by the row above. It must be
                // added before the fill below clears it for this row.
                for (int k = 0; k < 3; ++k) cur[x + 1][k] = EnsureRange(s[k] + next[x + 1][k], 0, 255);
            }
            std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
            for (int x = 0; x < w; ++x) {
                const std::array<int, 3>& v = cur[x + 1];
                const uint32_t wanted = uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16;
                result.SetPixelColor(x, y, wanted);
                if (x == 0 || x == w - 1) continue;  // the row's ends pass on no error
                // The stored colour is read back because the palette may not contain the wanted
                // one; the difference is the error to spread.
                const uint32_t stored = result.PixelColor(x, y);
                for (int k = 0; k < 3; ++k) {
                    const int e = v[k] - int((stored >> (8 * k)) & 255);
                    // The 7, 3, 5 and 1 sixteenths go to the right, lower left, lower and lower
                    // right pixels. Wanting 132 and getting 100 leaves e = 32, shared out as 14,
                    // 6, 10 and 2.
                    clampAdd(cur[x + 2][k], 7 * e / 16);
                    clampAdd(next[x][k], 3 * e / 16);
                    clampAdd(next[x + 1][k], 5 * e / 16);
                    clampAdd(next[x + 2][k], e / 16);
                }
            }
            if (optimised)
                Progress(int64_t(h - 1) + y, 0, 2 * int64_t(h - 1));
            else
                Progress(y, 0, h - 1);
        }
    }
    dest.SwapImage(result);
    ReportPercent(100);
}

}  // namespace vx
