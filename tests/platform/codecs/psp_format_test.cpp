#include "platform/codecs/detail/psp_format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "codec_test_support.h"
#include "platform/codecs/detail/byte_io.h"
#include "platform/codecs/jpeg_codec.h"
#include "psp_writer.h"

namespace vx::codecs {
namespace {

using testing::Bytes;
using testing::Layer;
using testing::PspWriter;

RgbColor Pattern(int x, int y) {
    return {static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 13), static_cast<uint8_t>((x + y) * 5)};
}

// A background of the pattern, a half-opaque masked square on it and a hidden layer of black.
std::vector<Layer> ThreeLayers() {
    Layer back{0, 0, 13, 9};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) back.pixels.push_back(Pattern(x, y));
    Layer square{4, 2, 5, 4};
    square.opacity = 128;
    square.pixels.assign(20, RgbColor{255, 0, 0});
    for (int i = 0; i < 20; ++i) square.mask.push_back(static_cast<uint8_t>(i < 10 ? 255 : 0));
    Layer hidden{0, 0, 13, 9};
    hidden.visible = false;
    hidden.pixels.assign(13 * 9, RgbColor{0, 0, 0});
    return {back, square, hidden};
}

TEST(PspFormat, LayersLayByOpacityAndMaskInBothLayoutsAndEveryCompression) {
    for (int major : {3, 5}) {
        for (int compression : {kPspNone, kPspRle, kPspLz77}) {
            const Bytes file = PspWriter(major, compression).File(13, 9, 24, ThreeLayers());
            ASSERT_TRUE(SniffPsp(file.data(), file.size()));
            const Raster r = DecodePsp(file.data(), file.size());
            ASSERT_EQ(r.width, 13);
            ASSERT_EQ(r.height, 9);
            const std::string what = "version " + std::to_string(major) + " compression " + std::to_string(compression);
            EXPECT_EQ(r.Color(0, 0), Pattern(0, 0)) << what;
            EXPECT_EQ(r.Color(12, 8), Pattern(12, 8)) << what;
            // the masked half of the square shows the background, the other half a half-opaque red
            const RgbColor under = Pattern(5, 2);
            const auto mix = [](int a, int b) { return static_cast<uint8_t>((a * 127 + b * 128 + 127) / 255); };
            EXPECT_EQ(r.Color(5, 2), (RgbColor{mix(under.r, 255), mix(under.g, 0), mix(under.b, 0)})) << what;
            EXPECT_EQ(r.Color(5, 5), Pattern(5, 5)) << what;
        }
    }
}

TEST(PspFormat, PaletteLayersAndWhiteWhereNoLayerLies) {
    const std::vector<RgbColor> palette = {{10, 20, 30}, {200, 100, 0}};
    Layer l{1, 1, 3, 2};
    l.indices = {0, 1, 0, 1, 0, 1};
    for (int major : {3, 5}) {
        const Bytes file = PspWriter(major, kPspRle).File(5, 4, 8, {l}, palette);
        const Raster r = DecodePsp(file.data(), file.size());
        EXPECT_EQ(r.Color(0, 0), (RgbColor{255, 255, 255})) << major;
        EXPECT_EQ(r.Color(1, 1), palette[0]) << major;
        EXPECT_EQ(r.Color(2, 2), palette[0]) << major;
        EXPECT_EQ(r.Color(3, 2), palette[1]) << major;
    }
}

// 1- and 4-bit rows are narrower than the layer is wide: an index is read from its own bits only, never from a
// byte as far into the row as the pixel lies (past the end of the last row).
TEST(PspFormat, NarrowIndexRowsAreReadWithinTheirBytes) {
    const std::vector<RgbColor> palette = {{10, 20, 30}, {200, 100, 0}};
    for (int depth : {1, 4}) {
        // an 8-bit layer of 16-byte rows, relabelled as a 1- or 4-bit one as wide as those bytes hold
        const int width = depth == 1 ? 100 : 28;
        Layer l{0, 0, 16, 2};
        l.indices.assign(32, depth == 1 ? 0x40 : 0x01);  // pixel 1 of each byte (1 bit) or of each pair (4 bits)
        for (int major : {3, 5}) {
            Bytes file = PspWriter(major, kPspNone).File(16, 2, 8, {l}, palette);
            const size_t attrs = 36 + 14;
            file[attrs] = static_cast<uint8_t>(width);
            file[attrs + 19] = static_cast<uint8_t>(depth);
            const uint8_t rect[16] = {0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 2, 0, 0, 0};
            auto at = std::search(file.begin(), file.end(), std::begin(rect), std::end(rect));
            ASSERT_NE(at, file.end());
            at[8] = static_cast<uint8_t>(width);
            const Raster r = DecodePsp(file.data(), file.size());
            const std::string what = "depth " + std::to_string(depth) + " version " + std::to_string(major);
            ASSERT_EQ(r.width, width) << what;
            for (int x = 0; x < width; ++x) {
                const bool one = depth == 1 ? x % 8 == 1 : x % 2 == 1;
                EXPECT_EQ(r.Color(x, 1), palette[one ? 1 : 0]) << what << " x " << x;
            }
        }
    }
}

TEST(PspFormat, AFullSizeCompositeWinsOverTheLayersAndAThumbnailDoesNot) {
    const PspWriter w(5, kPspLz77);
    const auto blue = [](int x, int y) { return RgbColor{0, static_cast<uint8_t>(x), static_cast<uint8_t>(200 + y)}; };
    Bytes file = w.File(13, 9, 24, ThreeLayers(), {}, w.ChannelComposite(13, 9, blue));
    Raster r = DecodePsp(file.data(), file.size());
    EXPECT_EQ(r.Color(7, 3), blue(7, 3));

    const Bytes jpeg = EncodeJpegRows(13, 9, TJpegInput::BGR, [](int) {
        static const Bytes row(13 * 3, 200);
        return row.data();
    });
    file = w.File(13, 9, 24, ThreeLayers(), {}, w.JpegComposite(jpeg, 13, 9, 0));
    r = DecodePsp(file.data(), file.size());
    EXPECT_NEAR(r.Color(7, 3).g, 200, 2);
    file = w.File(13, 9, 24, ThreeLayers(), {}, w.JpegComposite(jpeg, 13, 9, 1));
    r = DecodePsp(file.data(), file.size());
    EXPECT_EQ(r.Color(0, 0), Pattern(0, 0));
}

TEST(PspFormat, HostileFilesAreRefused) {
    for (int major : {3, 5}) {
        const Bytes good = PspWriter(major, kPspRle).File(13, 9, 24, ThreeLayers());
        testing::ExpectTruncationsRefusedCleanly(good, [](const uint8_t* d, size_t n) { DecodePsp(d, n); }, 3);
        // sides far beyond the file, in the image and in a layer
        Bytes big = good;
        const size_t attrs = 36 + (major > 3 ? 10 + 4 : 14);
        big[attrs + 3] = 0x40, big[attrs + 7] = 0x40;
        EXPECT_THROW(DecodePsp(big.data(), big.size()), ECodecError) << major;
        // no layer at all: the white canvas
        const Bytes empty = PspWriter(major, kPspRle).File(3, 2, 24, {});
        EXPECT_EQ(DecodePsp(empty.data(), empty.size()).Color(2, 1), (RgbColor{255, 255, 255}));
        Bytes junk(40, 0xFF);
        std::memcpy(junk.data(), "Paint Shop Pro Image File\n\x1a", 27);
        junk[32] = 5;
        EXPECT_THROW(DecodePsp(junk.data(), junk.size()), ECodecError);
    }
    // run-length data that overruns its bitmap
    const uint8_t overrun[] = {200, 7};
    EXPECT_THROW(UnpackPspRle(overrun, sizeof overrun, 10), ECodecError);
    const uint8_t literal[] = {5, 1, 2};
    EXPECT_THROW(UnpackPspRle(literal, sizeof literal, 5), ECodecError);
}

}  // namespace
}  // namespace vx::codecs
