/*
 * Checks the fast resampler against the plain reference byte for byte, across filters, kernels and
 * thread counts, and pins its weights, edge handling, errors, progress reports and rounding with
 * worked numbers. Pictures are made tightly packed, copied into padded bottom-up buffers by
 * ResampleOf, resized there and copied back, so row padding never enters a comparison. Kernel and
 * thread count are global settings, which KernelGuard holds for one scope. Stored hashes at the
 * end catch a change made to both implementations at once.
 */
#include "imaging/resample.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/parallel_for.h"
#include "resample_reference.h"

namespace vx {
namespace {

// A picture buffer laid out like a bottom-up DIB: rows padded to 4 bytes, row 0 last in memory.
struct Buffer {
    int Width, Height;
    ptrdiff_t Padded;
    std::vector<uint8_t> Bytes;
    // A width of 3 needs 9 bytes, padded to 12. The one byte beyond the last row is a guard:
    // ResampleOf checks that it still holds 0xCD after the resize.
    Buffer(int w, int h) : Width(w), Height(h), Padded((w * 3 + 3) / 4 * 4), Bytes(Padded * h + 1, 0xCD) {}
    // Points at the last row in memory with a negative stride, so stepping down the picture walks
    // back through Bytes. The view borrows that memory and must not outlive the buffer.
    TBgrView View() { return {Bytes.data() + Padded * (Height - 1), -Padded, Width, Height}; }
};

Buffer FromReference(reference::Picture& p) {
    Buffer b(p.Width, p.Height);
    for (int y = 0; y < p.Height; ++y) std::copy_n(p.At(0, y), p.Width * 3, b.View().Row(y));
    return b;
}

reference::Picture ToReference(Buffer& b) {
    reference::Picture p{b.Width, b.Height, std::vector<uint8_t>(size_t(b.Width) * b.Height * 3)};
    for (int y = 0; y < b.Height; ++y) std::copy_n(b.View().Row(y), b.Width * 3, p.At(0, y));
    return p;
}

// Smooth gradients with hard edges and noise: exercises clamping (ringing past 0 and 255) and rounding.
reference::Picture TestPicture(int w, int h, unsigned seed) {
    // mt19937 gives the same sequence everywhere, and one value is drawn per pixel in row order.
    // The golden hashes depend on this, so an extra draw or a swapped loop would invalidate them.
    std::mt19937 rng(seed);
    reference::Picture p{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = p.At(x, y);
            const bool edge = ((x / 3) + (y / 5)) % 2 == 0;
            q[0] = edge ? 255 : 0;
            // The lower bound of 1 avoids dividing by zero for a one-pixel width. With w = 97 the
            // ramp runs from 0 at x = 0 to 255 at x = 96.
            q[1] = static_cast<uint8_t>((x * 255) / std::max(1, w - 1));
            q[2] = static_cast<uint8_t>(rng() & 0xFF);
        }
    return p;
}

reference::Picture Flat(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    reference::Picture p{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
    for (int i = 0; i < w * h; ++i) p.Bits[3 * i] = b, p.Bits[3 * i + 1] = g, p.Bits[3 * i + 2] = r;
    return p;
}

reference::Picture ResampleOf(reference::Picture& src, int dw, int dh, TInterpolationFilter f,
                              const TResampleProgress& progress = {}) {
    Buffer in = FromReference(src);
    Buffer out(dw, dh);
    ResampleBgr(in.View(), out.View(), ResizeFilterTable[f].Filter, ResizeFilterTable[f].Support, progress);
    // Row 0 lies last in memory, so writing beyond its padded end hits this byte first.
    EXPECT_EQ(out.Bytes.back(), 0xCD) << "wrote past the destination";
    return ToReference(out);
}

// Sets the process-wide kernel and thread count for one scope. The destructor goes back to Auto
// and the hardware thread count, not to the values found before, so guards must not be nested.
// Because it runs on scope exit, a failed ASSERT cannot leak a setting into the next test.
class KernelGuard {
public:
    KernelGuard(TResampleKernel k, int threads) {
        SetResampleKernel(k);
        SetParallelThreads(threads);
    }
    ~KernelGuard() {
        SetResampleKernel(TResampleKernel::Auto);
        SetParallelThreads(static_cast<int>(std::thread::hardware_concurrency()));
    }
};

TEST(ResampleTest, HalvesRoundToEven) {
    // 2 -> 3 columns with the triangle: the middle column is the mean of its two neighbours.
    reference::Picture src = Flat(2, 2, 0, 0, 0);
    for (int y = 0; y < 2; ++y) {
        uint8_t* a = src.At(0, y);
        uint8_t* b = src.At(1, y);
        a[0] = 4, b[0] = 1;    // 2.5
        a[1] = 6, b[1] = 1;    // 3.5
        a[2] = 255, b[2] = 0;  // 127.5
    }
    // The scale is (3 - 1) / (2 - 1) = 2, so the columns centre on 0, 0.5 and 1 and the outer two
    // copy their source pixels. The height stays at 2, which makes the vertical pass an identity
    // and leaves one rounding to observe.
    reference::Picture out = ResampleOf(src, 3, 2, ifTriangle);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(out.At(0, y)[0], 4);
        EXPECT_EQ(out.At(1, y)[0], 2);
        EXPECT_EQ(out.At(1, y)[1], 4);
        EXPECT_EQ(out.At(1, y)[2], 128);
        EXPECT_EQ(out.At(2, y)[1], 1);
    }
}

TEST(ResampleTest, OnePixelSourceFillsTheDestination) {
    reference::Picture src = Flat(1, 1, 200, 10, 0);
    reference::Picture out = ResampleOf(src, 3, 2, ifTriangle);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out.Bits[3 * i], 200) << i;
        EXPECT_EQ(out.Bits[3 * i + 1], 10) << i;
    }
    // The scale of a one-pixel axis is the destination size: i / 3 for the columns.
    const TContributorList list = BuildContributors(1, 3, TriangleFilter, 1.0f);
    // Column 1 centres on 1/3, so j = 0 weighs 2/3 and j = 1 weighs 1/3. Both read the only pixel,
    // and since they sum to 1 the colour is kept.
    ASSERT_EQ(list.Count(1), 2);
    EXPECT_EQ(list.Index[list.Offsets[1] + 1], 0);  // j = 1 mirrors to 2*1 - 1 - 1 = 0
    EXPECT_FLOAT_EQ(list.Weight[list.Offsets[1]], 2.0f / 3.0f);
}

TEST(ResampleTest, MirrorsIndicesAtTheEdges) {
    // The scale is 6 / 3 = 2, so column 0 centres on 0 and column 6 on 3, each reaching 3 pixels
    // both ways.
    const TContributorList list = BuildContributors(4, 7, Lanczos3Filter, 3.0f);
    auto indices = [&](int i) {
        return std::vector<int32_t>(list.Index.begin() + list.Offsets[i], list.Index.begin() + list.Offsets[i + 1]);
    };
    // Column 0: j = -2..2 (t = 3 gives weight 0 and no entry); -1 reads pixel 1.
    EXPECT_EQ(indices(0), (std::vector<int32_t>{2, 1, 0, 1, 2}));
    // Column 6: j = 1..5; index SW reads pixel SW - 1.
    EXPECT_EQ(indices(6), (std::vector<int32_t>{1, 2, 3, 3, 2}));

    // A one-pixel source cannot mirror inside: such entries stay with weight 0.
    const TContributorList tiny = BuildContributors(1, 4, Lanczos3Filter, 3.0f);
    for (size_t n = 0; n < tiny.Index.size(); ++n)
        if (tiny.Index[n] != 0) {
            EXPECT_EQ(tiny.Weight[n], 0.0f) << n;
        }
}

TEST(ResampleTest, WeightsAreNotNormalised) {
    // 10 -> 3 with the triangle: column 1 centres on 4.5 and its eight samples sum to 80/81.
    const TContributorList list = BuildContributors(10, 3, TriangleFilter, 1.0f);
    // With the filter widened to 4.5 pixels, j = 1 to 4 weigh 1, 2, 3 and 4 parts of 1/20.25, and
    // j = 5 to 8 mirror them: 20 / 20.25 = 80/81.
    float sum = 0;
    for (int n = list.Offsets[1]; n < list.Offsets[2]; ++n) sum += list.Weight[n];
    EXPECT_NEAR(sum, 80.0 / 81.0, 1e-6);
    reference::Picture src = Flat(10, 2, 200, 200, 200);
    reference::Picture out = ResampleOf(src, 3, 2, ifTriangle);
    // 200 * 80/81 is 197.53, which rounds to 198; weights scaled to sum to 1 would give 200.
    EXPECT_EQ(out.At(1, 0)[0], 198);
    EXPECT_EQ(out.At(1, 1)[2], 198);
}

TEST(ResampleTest, RefusesTooSmallPictures) {
    std::vector<uint8_t> bytes(64 * 3);
    const TBgrView src{bytes.data(), 3 * 8, 8, 8}, empty{bytes.data(), 0, 0, 5};
    // Each size has just one side below 2, so both the width and the height check are needed. The
    // destination shares the source's memory, which is harmless only if the call throws before it
    // writes.
    for (auto [w, h] : {std::pair{1, 5}, std::pair{5, 1}}) {
        const TBgrView dst{bytes.data(), 3 * w, w, h};
        try {
            ResampleBgr(src, dst, TriangleFilter, 1.0f);
            ADD_FAILURE() << w << "x" << h;
        } catch (const EEnvisionError& e) {
            EXPECT_EQ(e.Message(), "Destination graphic too small");
        }
    }
    try {
        // The destination here is 8 by 8, large enough that only the source check can fire.
        ResampleBgr(empty, src, TriangleFilter, 1.0f);
        ADD_FAILURE();
    } catch (const EEnvisionError& e) {
        EXPECT_EQ(e.Message(), "Source graphic too small");
    }
}

TEST(ResampleTest, KernelsAtKnownPoints) {
    EXPECT_EQ(TriangleFilter(-0.25f), 0.75f);
    EXPECT_EQ(HermiteFilter(0.5f), 0.5f);
    EXPECT_EQ(BellFilter(1.0f), 0.125f);
    EXPECT_EQ(BSplineFilter(0.0f), 2.0f / 3.0f);
    EXPECT_EQ(BSplineFilter(1.5f), 0.125f / 6.0f);
    EXPECT_EQ(MitchellFilter(0.0f), 8.0f / 9.0f);
    EXPECT_EQ(Lanczos3Filter(0.0f), 1.0f);
    EXPECT_EQ(Sinc(0.0f), 1.0f);
    EXPECT_NEAR(Lanczos3Filter(0.5f), 0.6079271, 1e-6);
    // The value at the support itself must be exactly 0, not merely small: contributor lists drop
    // an entry only for an exact zero, and MirrorsIndicesAtTheEdges counts on that at t = 3.
    for (const TResizeFilter& f : ResizeFilterTable) {
        EXPECT_EQ(f.Filter(f.Support), 0.0f) << f.Name;
        EXPECT_EQ(f.Filter(-f.Support - 1), 0.0f) << f.Name;
    }
}

// Every code path and thread count gives the reference's bytes.
struct IdentityCase {
    int sw, sh, dw, dh;
};
// Covers a one-pixel source, the smallest allowed destination, an unchanged size, and axes that
// grow and shrink together. In 1500 to 3 with a support of 3, one column reaches 3 * 1499 / 2 =
// 2248.5 pixels each way.
const IdentityCase kIdentityCases[] =
    {
        {1, 1, 5, 3},         {7, 5, 2, 2},     {13, 9, 29, 17},      {64, 48, 17, 11},
        {100, 3, 37, 9},      {3, 100, 9, 37},  {257, 131, 256, 130}, {300, 200, 1000, 7},
        {640, 480, 203, 151}, {33, 17, 33, 17}, {1500, 9, 3, 2},  // one output reaching over more sources than a vector
                                                                  // tile holds
};

TEST(ResampleTest, EveryPathAndThreadCountMatchesTheReference) {
    std::vector<TResampleKernel> kernels{TResampleKernel::Scalar};
    // On a processor without AVX2 only the scalar path is compared, and the test still passes.
    if (ResampleKernelAvailable(TResampleKernel::Avx2)) kernels.push_back(TResampleKernel::Avx2);
    unsigned seed = 1;
    for (const IdentityCase& c : kIdentityCases) {
        reference::Picture src = TestPicture(c.sw, c.sh, seed++);
        for (int f = 0; f < kInterpolationFilterCount; ++f) {
            const TResizeFilter& filter = ResizeFilterTable[f];
            const reference::Picture want = reference::Resample(src, c.dw, c.dh, filter.Filter, filter.Support);
            for (TResampleKernel k : kernels)
                for (int threads : {1, 3, 8}) {
                    // Lives inside the innermost loop, so that the settings hold for exactly one
                    // resize.
                    KernelGuard guard(k, threads);
                    const reference::Picture got = ResampleOf(src, c.dw, c.dh, static_cast<TInterpolationFilter>(f));
                    ASSERT_EQ(got.Bits, want.Bits) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " "
                                                   << filter.Name << " kernel " << int(k) << " threads " << threads;
                }
        }
    }
}

TEST(ResampleTest, ProgressComesOnTheCallersThreadInSerialOrder) {
    reference::Picture src = TestPicture(300, 400, 7);
    auto record = [&](int threads) {
        KernelGuard guard(TResampleKernel::Auto, threads);
        std::vector<std::pair<int64_t, int64_t>> seen;
        const auto caller = std::this_thread::get_id();
        ResampleOf(src, 77, 61, ifLanczos3, [&](int64_t current, int64_t maximum) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            // No lock is needed, because the callback has to run on the calling thread, as the
            // line before checks.
            seen.emplace_back(current, maximum);
        });
        return seen;
    };
    const auto serial = record(1);
    EXPECT_EQ(record(8), serial);
    // Column lists, horizontal rows, row lists, vertical columns: 77 + 400 + 61 + 77 reports.
    ASSERT_EQ(serial.size(), 77u + 400u + 61u + 77u);
    // Each phase has its own maximum, so the reports do not form one rising scale. The last one is
    // 191 of 190, so a callback must not assume that current stays within maximum.
    EXPECT_EQ(serial.front(), (std::pair<int64_t, int64_t>{0, 76 * 5}));
    EXPECT_EQ(serial[77], (std::pair<int64_t, int64_t>{400, 399 * 5}));
    EXPECT_EQ(serial.back(), (std::pair<int64_t, int64_t>{76 + 115, 190}));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    // Each byte is xored in before a multiplication that wraps at 64 bits, so byte order matters.
    // Changing either constant invalidates every golden hash.
    uint64_t h = 1469598101737490891ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Pins the arithmetic itself (kernels, weights, rounding): the reference and the fast code could change
// together, these hashes cannot.
TEST(ResampleTest, GoldenHashesPerFilter) {
    struct Golden {
        int dw, dh;
        // Indexed by filter number, so reordering the filter table means reordering these values.
        uint64_t hash[kInterpolationFilterCount];
    };
    const Golden golden[] = {
        {40,
         27,
         {3030001900057495908ull, 1276882458657242975ull, 12867325177448552211ull, 2718981381512932489ull,
          15663429035915929811ull, 11360286906693555751ull}},
        {203,
         130,
         {18269743855542568989ull, 13083261187010841803ull, 13655844595869032581ull, 977634322135258649ull,
          4944602278102426675ull, 12449045953485039986ull}},
    };
    // Size and seed belong to the hashes. One golden size shrinks both axes and the other enlarges
    // both.
    reference::Picture src = TestPicture(97, 61, 99);
    for (const Golden& g : golden)
        for (int f = 0; f < kInterpolationFilterCount; ++f) {
            const reference::Picture out = ResampleOf(src, g.dw, g.dh, static_cast<TInterpolationFilter>(f));
            EXPECT_EQ(Fnv1a(out.Bits), g.hash[f]) << g.dw << "x" << g.dh << " " << ResizeFilterTable[f].Name;
        }
}

}  // namespace
}  // namespace vx

#include "imaging/detail/resample_kernels.h"

namespace vx {
namespace {

TEST(ResampleTest, ScalarFusedMultiplyAddRoundsOnce) {
    // 1 + 2^-11 + 2^-24 is halfway between two floats; the tiny addend decides, and a plain double sum
    // would lose it.
    const float a = 1.0f + 0x1p-12f, c = 0x1p-60f;
    EXPECT_EQ(detail::FusedMultiplyAdd(a, a, c), 1.0f + 0x1p-11f + 0x1p-23f);
    // Rounding a tie to even would also end here, so it is the +c case above that exposes an
    // addend lost in a double.
    EXPECT_EQ(detail::FusedMultiplyAdd(a, a, -c), 1.0f + 0x1p-11f);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> weight(-0.5f, 1.5f);
    for (int i = 0; i < 200000; ++i) {
        // Every seventh weight is made tiny, so that the product falls near or below the last bit
        // of the accumulator.
        const float x = float(rng() & 255), w = weight(rng) * (i % 7 == 0 ? 1e-7f : 1.0f);
        // Spans about -24.6 to 836.4, going past both ends of the byte range as a ringing sum
        // does.
        const float acc = float(int(rng() % 70000) - 2000) * 0.0123f;
        ASSERT_EQ(detail::FusedMultiplyAdd(x, w, acc), std::fmaf(x, w, acc)) << x << " " << w << " " << acc;
    }
}

}  // namespace
}  // namespace vx
