// Stretch blit: nearest neighbour and exact area averaging.
#include "platform/graphics/stretch_blit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx {
namespace {

// Builds a picture from values given row by row, w * h of them, each 0 to 255; a larger one would
// spill into the next channel.
TDibGraphic Grey(int w, int h, std::vector<int> values) {
    TDibGraphic g;
    g.NewImage(w, h, ifTrueColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = uint32_t(values[size_t(y * w + x)]);
            g.SetPixelColor(x, y, v | (v << 8) | (v << 16));
        }
    return g;
}

// Undoes Grey. Reading the low channel is enough as long as all three are equal.
std::vector<int> Values(const TDibGraphic& g) {
    std::vector<int> out;
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) out.push_back(int(g.PixelColor(x, y) & 255));
    return out;
}

std::vector<int> Stretch(const TDibGraphic& src, int w, int h, TStretchMode mode) {
    TDibGraphic dst;
    dst.NewImage(w, h, ifTrueColor);
    // Right and bottom of a TRect are exclusive, so width and height serve as they are.
    StretchBlit(dst, TRect{0, 0, w, h}, src, TRect{0, 0, src.Width(), src.Height()}, mode);
    return Values(dst);
}

struct StretchCase {
    const char* name;
    int sw, sh;
    std::vector<int> source;
    int dw, dh;
    TStretchMode mode;
    std::vector<int> expected;
};

TEST(StretchBlit, Table) {
    // Nearest takes the source pixel under the destination pixel's centre: from 4 to 2, pixel 0
    // has its centre at 0.5 * 2 = 1.0 and takes source 1 (value 2), pixel 1 at 3.0 takes source 3
    // (value 4).
    const StretchCase cases[] = {
        {"2x up nearest", 2, 1, {10, 20}, 4, 2, TStretchMode::COLORONCOLOR, {10, 10, 20, 20, 10, 10, 20, 20}},
        {"2x up halftone replicates", 2, 1, {10, 20}, 4, 1, TStretchMode::HALFTONE, {10, 10, 20, 20}},
        {"2x down nearest takes the pixel under the centre", 4, 1, {1, 2, 3, 4}, 2, 1, TStretchMode::COLORONCOLOR, {2, 4}},
        {"2x down halftone box-averages", 4, 2, {0, 10, 100, 200, 10, 21, 100, 100}, 2, 1, TStretchMode::HALFTONE,
         {10, 125}},  // (0+10+10+21)/4 = 10.25; (100+200+100+100)/4 = 125
        {"halves round up", 2, 1, {0, 1}, 1, 1, TStretchMode::HALFTONE, {1}},
        {"3 to 2 weighs by covered area", 3, 1, {0, 90, 180}, 2, 1, TStretchMode::HALFTONE, {30, 150}},
        // pixel 0 covers [0, 1.5): (0*2 + 90*1)/3 = 30; pixel 1 covers [1.5, 3): (90*1 + 180*2)/3 = 150
        {"whole reduction to one pixel", 3, 2, {1, 2, 3, 4, 5, 6}, 1, 1, TStretchMode::HALFTONE, {4}},  // 3.5 up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stretch(Grey(c.sw, c.sh, c.source), c.dw, c.dh, c.mode), c.expected);
    }
}

TEST(StretchBlit, ThreeTimesUpAndDownIsUnchangedInBothModes) {
    std::vector<int> v;
    // 37 is odd, so the 35 values all differ and a shifted row or column would show.
    for (int i = 0; i < 35; ++i) v.push_back((i * 37) % 256);
    const TDibGraphic src = Grey(7, 5, v);
    for (TStretchMode mode : {TStretchMode::COLORONCOLOR, TStretchMode::HALFTONE}) {
        TDibGraphic up;
        up.NewImage(21, 15, ifTrueColor);
        StretchBlit(up, TRect{0, 0, 21, 15}, src, TRect{0, 0, 7, 5}, mode);
        // Going down, nearest hits the middle of each 3 x 3 block, 0.5 * 3 = 1.5 -> column 1, and
        // halftone averages nine equal pixels, so both restore the source exactly.
        EXPECT_EQ(Stretch(up, 7, 5, mode), v);
    }
}

TEST(StretchBlit, ClipsToTheDestinationAndCopiesPaletteIndices) {
    TLogPalette pal(256);
    pal[1] = {255, 0, 0, 0};
    pal[2] = {255, 0, 0, 0};  // same colour, another index: an index copy keeps 2
    TDibGraphic src;
    src.NewImage(2, 1, ifColor256, &pal);
    src.SetPixelIndex(0, 0, 2);
    src.SetPixelIndex(1, 0, 1);
    TDibGraphic dst;
    dst.NewImage(3, 1, ifColor256, &pal);
    // The scale comes from the full rectangle, 8 columns for 2 pixels. Scaling to the 3 visible
    // columns would already put source pixel 1 in column 1. A match by colour instead of index
    // would turn 2 into 1, the first red entry.
    StretchBlit(dst, TRect{-2, 0, 6, 1}, src, TRect{0, 0, 2, 1}, TStretchMode::COLORONCOLOR);
    // Columns -2..5 map to source 0,0,0,0,1,1,1,1; only 0..2 exist.
    EXPECT_EQ(dst.PixelIndex(0, 0), 2);
    EXPECT_EQ(dst.PixelIndex(1, 0), 2);
    EXPECT_EQ(dst.PixelIndex(2, 0), 1);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The area average written out plainly: destination pixel (i, j) covers [i sw, (i + 1) sw) x [j sh, (j + 1) sh)
// in units where a source pixel is dw x dh; the covered areas weigh the source pixels.
uint8_t AreaAverage(const TDibGraphic& src, int channel, int i, int j, int dw, int dh) {
    const int64_t sw = src.Width(), sh = src.Height();
    uint64_t sum = 0;
    for (int64_t y = 0; y < sh; ++y) {
        // Overlap of the two spans in the shared units. For 3 to 2, destination pixel 0 covers [0,
        // 3) and source pixels are 2 wide, so they contribute 2, 1 and nothing.
        const int64_t ay = std::max(int64_t(j) * sh, y * dh), by = std::min(int64_t(j + 1) * sh, (y + 1) * dh);
        if (by <= ay) continue;
        for (int64_t x = 0; x < sw; ++x) {
            const int64_t ax = std::max(int64_t(i) * sw, x * dw), bx = std::min(int64_t(i + 1) * sw, (x + 1) * dw);
            if (bx <= ax) continue;
            sum += uint64_t((bx - ax) * (by - ay)) * ((src.PixelColor(int(x), int(y)) >> (8 * channel)) & 255);
        }
    }
    // A destination pixel covers sw x sh units, so the weights add up to this total. Adding half
    // of it before dividing rounds halves up: the values 0 and 1 give (1 + 1) / 2 = 1.
    const uint64_t total = uint64_t(sw) * uint64_t(sh);
    return uint8_t((sum + total / 2) / total);
}

TEST(StretchBlit, HalftoneMatchesThePlainAreaAverage) {
    struct Size {
        int sw, sh, dw, dh;
    };
    // A reduction by one pixel, an enlargement, a strong reduction, and a width kept while the
    // height grows by one.
    for (const Size& z : {Size{37, 23, 36, 22}, Size{13, 9, 40, 17}, Size{50, 31, 7, 5}, Size{29, 29, 29, 30}}) {
        TDibGraphic src;
        src.NewImage(z.sw, z.sh, ifTrueColor);
        // The fixed start gives the same pixels on each run; unsigned overflow wraps, and the
        // shift by 8 leaves a 24-bit colour.
        uint32_t state = 99;
        for (int y = 0; y < z.sh; ++y)
            for (int x = 0; x < z.sw; ++x) src.SetPixelColor(x, y, (state = state * 1664525u + 1013904223u) >> 8);
        TDibGraphic dst;
        dst.NewImage(z.dw, z.dh, ifTrueColor);
        StretchBlit(dst, TRect{0, 0, z.dw, z.dh}, src, TRect{0, 0, z.sw, z.sh}, TStretchMode::HALFTONE);
        for (int j = 0; j < z.dh; ++j)
            for (int i = 0; i < z.dw; ++i)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ((dst.PixelColor(i, j) >> (8 * c)) & 255, AreaAverage(src, c, i, j, z.dw, z.dh))
                        << z.sw << "x" << z.sh << " to " << z.dw << "x" << z.dh << " at " << i << "," << j;
    }
}

}  // namespace
}  // namespace vx
