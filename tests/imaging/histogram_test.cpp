// Histograms and the automatic colour they give (the per-channel medians).
#include "imaging/histogram.h"

#include <gtest/gtest.h>

#include "picture_helpers.h"
#include "platform/rtl/parallel_for.h"

namespace vx {
namespace {

// Half the pixel count is rounded down. In "three levels" the red values 10, 20 and 30 need only
// one pixel, so level 10 meets it and the answer is 11; blue reaches it at 248 and gives 249. In
// "half and half" the 20 black pixels of 40 are just enough, hence 1. A single pixel is the
// exception and gives its own colour.
TEST(DominantColor, MediansOfTheChannels) {
    struct Case {
        const char* what;
        int w, h;
        std::function<TColor(int x, int y)> pixel;
        TColor expected;
    } cases[] = {
        // A flat picture's median is one above its level: the lower levels must hold half the pixels.
        {"flat", 40, 30, [](int, int) { return RGB(100, 150, 200); }, RGB(101, 151, 201)},
        {"one pixel", 1, 1, [](int, int) { return RGB(100, 150, 200); }, RGB(100, 150, 200)},
        {"half and half", 10, 4, [](int x, int) { return x < 5 ? RGB(0, 0, 0) : RGB(200, 100, 50); }, RGB(1, 1, 1)},
        {"all 255 stops at 255", 7, 3, [](int, int) { return RGB(255, 255, 255); }, RGB(255, 255, 255)},
        {"three levels", 3, 1, [](int x, int) { return RGB(10 + x * 10, 5, 250 - x); }, RGB(11, 6, 249)},
    };
    for (const Case& c : cases) {
        TDibGraphic p;
        p.NewImage(c.w, c.h, ifTrueColor);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) p.SetPixelColor(x, y, ColorToPacked(c.pixel(x, y)));
        EXPECT_EQ(DominantColorOf(p), c.expected) << c.what;
    }
    // Without NewImage there are no pixels to take a median of, and the result is black.
    TDibGraphic empty;
    EXPECT_EQ(DominantColorOf(empty), clBlack);
}

TEST(DominantColor, PalettePicturesAreReadThroughTheirColours) {
    TDibGraphic p;
    p.NewImage(8, 8, ifGray256);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p.SetPixelIndex(x, y, 128);
    // Index 128 stands for grey 128, and the median of a flat picture lies one above it.
    EXPECT_EQ(DominantColorOf(p), RGB(129, 129, 129));
}

TEST(Histogram, ThreadsGiveTheSerialCounts) {
    TDibGraphic p;
    p.NewImage(301, 777, ifTrueColor);
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            p.SetPixelColor(
                x, y, uint32_t((x * 7 + y * 13) & 255) | uint32_t((x ^ y) & 255) << 8 | uint32_t((x * y) & 255) << 16);
    // The thread count outlives this test, so it is put back before the checks.
    const int threads = ParallelThreads();
    SetParallelThreads(1);
    const THistogram serial = BuildHistogram(p);
    SetParallelThreads(8);
    const THistogram parallel = BuildHistogram(p);
    SetParallelThreads(threads);
    EXPECT_EQ(serial.Red, parallel.Red);
    EXPECT_EQ(serial.Green, parallel.Green);
    EXPECT_EQ(serial.Blue, parallel.Blue);
    EXPECT_EQ(serial.Intensity, parallel.Intensity);
    EXPECT_EQ(parallel.Count, 301u * 777u);
    // Each pixel adds exactly one to Intensity, so its levels must sum to the pixel count.
    uint64_t sum = 0;
    for (uint32_t n : parallel.Intensity) sum += n;
    EXPECT_EQ(sum, parallel.Count);
}

// The weighted sum is cut, not rounded: 123810 div 1000 is 123, where rounding would give 124.
TEST(Histogram, IntensityWeighsLikeTheGreyTransform) {
    TDibGraphic p = testing::Solid(2, 1, RGB(255, 0, 0));
    p.SetPixelColor(1, 0, ColorToPacked(RGB(10, 200, 30)));
    const THistogram h = BuildHistogram(p);
    EXPECT_EQ(h.Intensity[76], 1u);   // 299 * 255 div 1000
    EXPECT_EQ(h.Intensity[123], 1u);  // (2990 + 117400 + 3420) div 1000
    EXPECT_EQ(h.Red[255], 1u);
    EXPECT_EQ(h.Green[200], 1u);
}

}  // namespace
}  // namespace vx
