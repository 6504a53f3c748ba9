/*
 * Converts a raster to an 8-bit indexed one. Pictures that already have a palette are only
 * re-stored at one byte per pixel; others are first tried with a table of distinct colours and,
 * when that overflows, scanned again into a histogram. The histogram and the per-cell colour sums
 * are shared by the later steps: they guide the splitting of boxes, give each box its palette
 * colour and supply the cell means that pixels are matched by. Palettes are padded to 256 entries
 * on return.
 */
#include "platform/codecs/detail/palette_quantizer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace vx::codecs {

namespace {

constexpr int kBins = 32 * 32 * 32;

// Packs the top five bits of each channel into a cell number, red highest; the bytes come in blue,
// green, red order. Pure red (0, 0, 255) gives 31 << 10 = 31744. The loops over boxes build the
// same index from r, g and bl, so both layouts must change together.
int BinOf(const uint8_t* bgr) { return (bgr[2] >> 3) << 10 | (bgr[1] >> 3) << 5 | (bgr[0] >> 3); }

struct Box {
    int lo[3], hi[3];  // inclusive 5-bit bounds, red, green, blue
    uint64_t count = 0;
};

// Tightens the bounds to the occupied cells and recounts the pixels. An empty box gets count 0 and
// keeps its old bounds, because the inverted start values of lo and hi must not be stored.
void Shrink(Box& b, const std::vector<uint32_t>& hist) {
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    uint64_t count = 0;
    for (int r = b.lo[0]; r <= b.hi[0]; ++r)
        for (int g = b.lo[1]; g <= b.hi[1]; ++g)
            for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
                const uint32_t n = hist[static_cast<size_t>(r << 10 | g << 5 | bl)];
                if (!n) continue;
                count += n;
                const int v[3] = {r, g, bl};
                for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], v[c]), hi[c] = std::max(hi[c], v[c]);
            }
    b.count = count;
    if (count == 0) return;
    for (int c = 0; c < 3; ++c) b.lo[c] = lo[c], b.hi[c] = hi[c];
}

Raster FromPalette(const Raster& image) {
    Raster out;
    out.palette = image.palette;
    out.palette.resize(256);
    out.Allocate(image.width, image.height, 8);
    out.grey = image.grey;
    out.dpiX = image.dpiX, out.dpiY = image.dpiY;
    out.transparent = image.transparent, out.transparentColor = image.transparentColor;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) out.Row(y)[x] = static_cast<uint8_t>(image.Index(x, y));
    return out;
}

}  // namespace

Raster QuantizeTo256(const Raster& image, int maxColors) {
    if (image.bitsPerPixel <= 8) return FromPalette(image);
    maxColors = std::clamp(maxColors, 2, 256);
    Raster out;
    out.palette.clear();
    out.Allocate(image.width, image.height, 8);
    out.palette.clear();
    out.dpiX = image.dpiX, out.dpiY = image.dpiY;
    out.transparent = image.transparent, out.transparentColor = image.transparentColor;

    // Exact colours first.
    std::unordered_map<uint32_t, uint8_t> exact;
    bool fits = true;
    for (int y = 0; y < image.height && fits; ++y) {
        const uint8_t* row = image.Row(y);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = row + x * 3;
            const uint32_t key = static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]);
            auto it = exact.find(key);
            if (it == exact.end()) {
                // Tested before inserting, so there are at most 256 entries and the last index,
                // 255, still fits a byte.
                if (static_cast<int>(exact.size()) == maxColors) {
                    fits = false;
                    break;
                }
                // The size before the insertion becomes the index, which keeps the map in step
                // with out.palette.
                it = exact.emplace(key, static_cast<uint8_t>(exact.size())).first;
                out.palette.push_back({p[2], p[1], p[0]});
            }
            out.Row(y)[x] = it->second;
        }
    }
    if (fits) {
        out.palette.resize(256);
        out.grey = IsGreyPalette(out.palette);
        return out;
    }
    // Rows written so far hold indices into the abandoned palette; the mapping pass below
    // overwrites them.
    out.palette.clear();

    std::vector<uint32_t> hist(kBins, 0);
    std::vector<std::array<uint64_t, 3>> sums(kBins, {0, 0, 0});
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.Row(y);
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = row + x * 3;
            const auto bin = static_cast<size_t>(BinOf(p));
            ++hist[bin];
            sums[bin][0] += p[2], sums[bin][1] += p[1], sums[bin][2] += p[0];
        }
    }
    std::vector<Box> boxes(1, Box{{0, 0, 0}, {31, 31, 31}, 0});
    Shrink(boxes[0], hist);
    while (static_cast<int>(boxes.size()) < maxColors) {
        // Split the box with the most pixels that can still be split, along its longest side at the median.
        int pick = -1;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i];
            // A single-cell box cannot be divided. When only such boxes remain the loop ends
            // early: 300 colours that fall in 10 cells yield 10 palette entries.
            if (b.lo[0] == b.hi[0] && b.lo[1] == b.hi[1] && b.lo[2] == b.hi[2]) continue;
            if (pick < 0 || b.count > boxes[static_cast<size_t>(pick)].count) pick = static_cast<int>(i);
        }
        if (pick < 0) break;
        Box b = boxes[static_cast<size_t>(pick)];
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (b.hi[c] - b.lo[c] > b.hi[axis] - b.lo[axis]) axis = c;
        std::vector<uint64_t> plane(32, 0);
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
            for (int g = b.lo[1]; g <= b.hi[1]; ++g)
                for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
                    const int v[3] = {r, g, bl};
                    plane[static_cast<size_t>(v[axis])] += hist[static_cast<size_t>(r << 10 | g << 5 | bl)];
                }
        uint64_t acc = 0;
        int cut = b.lo[axis];
        // Stops short of the upper bound so that the second half keeps at least one plane. Planes
        // of 10, 50 and 40 pixels are cut after the second, as 60 * 2 >= 100. Shrink left pixels
        // on both outer planes, so neither half is empty.
        for (int v = b.lo[axis]; v < b.hi[axis]; ++v) {
            acc += plane[static_cast<size_t>(v)];
            cut = v;
            if (acc * 2 >= b.count) break;
        }
        Box a = b, c = b;
        a.hi[axis] = cut;
        c.lo[axis] = cut + 1;
        Shrink(a, hist);
        Shrink(c, hist);
        boxes[static_cast<size_t>(pick)] = a;
        if (c.count) boxes.push_back(c);
    }
    for (const Box& b : boxes) {
        uint64_t n = 0, s[3] = {0, 0, 0};
        for (int r = b.lo[0]; r <= b.hi[0]; ++r)
            for (int g = b.lo[1]; g <= b.hi[1]; ++g)
                for (int bl = b.lo[2]; bl <= b.hi[2]; ++bl) {
                    const auto bin = static_cast<size_t>(r << 10 | g << 5 | bl);
                    n += hist[bin];
                    for (int k = 0; k < 3; ++k) s[k] += sums[bin][static_cast<size_t>(k)];
                }
        if (n == 0) continue;
        // Adding n / 2 rounds the mean to nearest: a sum of 7 over 2 pixels gives 4.
        out.palette.push_back({static_cast<uint8_t>((s[0] + n / 2) / n), static_cast<uint8_t>((s[1] + n / 2) / n),
                               static_cast<uint8_t>((s[2] + n / 2) / n)});
    }
    // Nearest palette colour per histogram cell, computed once for the cells in use.
    std::vector<int16_t> map(kBins, -1);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.Row(y);
        for (int x = 0; x < image.width; ++x) {
            const auto bin = static_cast<size_t>(BinOf(row + x * 3));
            if (map[bin] < 0) {
                // A cell reached here was counted in the histogram, so hist[bin] is not zero.
                const int r = static_cast<int>(sums[bin][0] / hist[bin]), g = static_cast<int>(sums[bin][1] / hist[bin]),
                          bl = static_cast<int>(sums[bin][2] / hist[bin]);
                // The start distance exceeds the largest possible one, 3 * 255 * 255 = 195075;
                // equal distances keep the lower index.
                int best = 0, bestDist = 1 << 30;
                for (size_t i = 0; i < out.palette.size(); ++i) {
                    const RgbColor& c = out.palette[i];
                    const int d = (c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - bl) * (c.b - bl);
                    if (d < bestDist) bestDist = d, best = static_cast<int>(i);
                }
                map[bin] = static_cast<int16_t>(best);
            }
            out.Row(y)[x] = static_cast<uint8_t>(map[bin]);
        }
    }
    // Padded only after the mapping, so that filler entries are not candidates for the nearest
    // colour.
    out.palette.resize(256);
    return out;
}

}  // namespace vx::codecs
