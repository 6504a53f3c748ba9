#include "platform/codecs/detail/gif_codec.h"

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "platform/codecs/detail/palette_quantizer.h"

namespace vx::codecs {
namespace {

using testing::PatternRaster;
using testing::RgbOf;

TEST(GifCodec, FrameChoice) {
    struct Case {
        int count, frame;
    };
    for (const Case c : {Case{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 4}, {9, 4}}) {
        EXPECT_EQ(ChooseGifFrame(c.count), c.frame) << c.count;
    }
}

TEST(GifCodec, AnimatedFilesShowTheChosenFrame) {
    vx::testing::TempDir dir;
    const char* colours[] = {"red", "lime", "blue", "yellow", "cyan"};
    for (int count : {2, 3, 5}) {
        std::string frames;
        for (int i = 0; i < count; ++i) frames += std::string(" xc:") + colours[i];
        const std::string path = dir.file("anim.gif");
        testing::Run("convert -size 6x4" + frames + " '" + path + "'");
        const std::vector<uint8_t> bytes = testing::ReadBytes(path);
        ASSERT_EQ(GifFrameCount(bytes.data(), bytes.size()), count);
        EXPECT_FALSE(ReadGifInfo(bytes.data(), bytes.size()).firstFrameTransparent);
        const Raster r = DecodeGif(bytes.data(), bytes.size());
        EXPECT_EQ(RgbOf(r), testing::JudgeRgb(path, 6, 4, std::to_string(ChooseGifFrame(count)))) << count;
    }
}

// Optimised animations store only what changed; the frame is shown as ImageMagick composes it.
TEST(GifCodec, PartialFramesAreComposedOverTheEarlierOnes) {
    vx::testing::TempDir dir;
    const std::string path = dir.file("opt.gif"), whole = dir.file("whole.gif");
    for (const char* dispose : {"None", "Background", "Previous"}) {
        testing::Run(std::string("convert -dispose ") + dispose +
                     " -size 20x20 xc:red -page +2+2 -size 5x5 xc:blue -page +10+10 -size 6x4 xc:lime '" + path +
                     "'");
        testing::Run("convert '" + path + "' -coalesce '" + whole + "'");
        const std::vector<uint8_t> bytes = testing::ReadBytes(path);
        ASSERT_EQ(GifFrameCount(bytes.data(), bytes.size()), 3);
        const Raster r = DecodeGif(bytes.data(), bytes.size());
        ASSERT_EQ(r.width, 20);
        // ImageMagick disposes to a transparent background where a bitmap shows white.
        testing::Run("convert '" + whole + "[2]' -background white -flatten '" + dir.file("flat.ppm") + "'");
        EXPECT_EQ(RgbOf(r), testing::JudgeRgb(dir.file("flat.ppm"), 20, 20)) << dispose;
    }
}

TEST(GifCodec, SingleFrameKeepsItsTransparency) {
    vx::testing::TempDir dir;
    const std::string path = dir.file("t.gif");
    // A red square with a transparent hole, and a smaller frame on a larger screen.
    testing::Run("convert -size 8x8 xc:red -fill none -draw 'color 0,0 reset' -fill red -draw 'rectangle 2,2 5,5' '" +
                 path + "'");
    std::vector<uint8_t> bytes = testing::ReadBytes(path);
    Raster r = DecodeGif(bytes.data(), bytes.size());
    ASSERT_TRUE(r.transparent);
    EXPECT_EQ(r.Color(0, 0), r.transparentColor);
    EXPECT_EQ(r.Color(3, 3), (RgbColor{255, 0, 0}));

    const GifInfo info = ReadGifInfo(bytes.data(), bytes.size());
    EXPECT_TRUE(info.firstFrameTransparent);
    EXPECT_EQ(info.firstFrameTransparentColor, r.transparentColor);

    testing::Run("convert -size 4x3 xc:blue -page 10x10+3+2 '" + path + "'");
    bytes = testing::ReadBytes(path);
    r = DecodeGif(bytes.data(), bytes.size());
    EXPECT_EQ(r.width, 10);
    EXPECT_EQ(r.Color(3, 2), (RgbColor{0, 0, 255}));
    EXPECT_EQ(r.Color(0, 0), (RgbColor{255, 255, 255}));
}

TEST(GifCodec, WritingKeepsPalettesAndQuantisesTrueColour) {
    vx::testing::TempDir dir;
    for (int bpp : {1, 4, 8}) {
        const Raster in = PatternRaster(11, 7, bpp);
        const std::vector<uint8_t> bytes = EncodeGif(in);
        testing::WriteBytes(dir.file("p.gif"), bytes);
        EXPECT_EQ(RgbOf(DecodeGif(bytes.data(), bytes.size())), RgbOf(in)) << bpp;
        EXPECT_EQ(testing::JudgeRgb(dir.file("p.gif"), 11, 7), RgbOf(in)) << bpp;
    }
    // Few colours survive exactly; many are reduced to 256 close ones.
    Raster few = PatternRaster(40, 3, 24);
    const std::vector<uint8_t> fewBytes = EncodeGif(few);
    EXPECT_EQ(RgbOf(DecodeGif(fewBytes.data(), fewBytes.size())), RgbOf(few));
    const Raster many = PatternRaster(120, 90, 24);
    const std::vector<uint8_t> manyBytes = EncodeGif(many);
    const std::vector<uint8_t> got = RgbOf(DecodeGif(manyBytes.data(), manyBytes.size())), want = RgbOf(many);
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
    EXPECT_LT(worst, 48);

    Raster t = PatternRaster(30, 20, 24);
    t.transparent = true;
    t.transparentColor = t.Color(0, 0);
    const std::vector<uint8_t> tb = EncodeGif(t);
    const Raster back = DecodeGif(tb.data(), tb.size());
    ASSERT_TRUE(back.transparent);
    EXPECT_EQ(back.transparentColor, t.transparentColor);
    EXPECT_EQ(back.Color(0, 0), t.transparentColor);
}

TEST(GifCodec, QuantiserUsesExactColoursWhenTheyFit) {
    Raster two;
    two.Allocate(3, 1, 24);
    uint8_t* p = two.Row(0);
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 1, p[4] = 2, p[5] = 3, p[6] = 200, p[7] = 100, p[8] = 50;
    const Raster q = QuantizeTo256(two);
    EXPECT_EQ(q.bitsPerPixel, 8);
    EXPECT_EQ(q.Row(0)[0], q.Row(0)[1]);
    EXPECT_EQ(RgbOf(q), RgbOf(two));
}

TEST(GifCodec, LyingAndTruncatedFilesAreRefused) {
    const std::vector<uint8_t> good = EncodeGif(PatternRaster(20, 20, 8));
    testing::ExpectTruncationsRefusedCleanly(good, [](const uint8_t* d, size_t n) { DecodeGif(d, n); });
    std::vector<uint8_t> bad = good;
    bad[6] = bad[7] = bad[8] = bad[9] = 0xFF;  // 65535 by 65535 screen
    EXPECT_THROW(DecodeGif(bad.data(), bad.size()), ECodecError);
}

// 2500 one-pixel frames on a 2048 by 2048 screen, each to be undone afterwards (disposal 3): what lies
// under each frame is its own pixel, not the whole screen, so this decodes at once instead of copying
// gigabytes. The chosen frame (1250) sits on red, with the undone frame before it gone again.
TEST(GifCodec, ManyRestoringFramesOnALargeScreen) {
    const std::vector<uint8_t> bytes = testing::ReadBytes(VX_TEST_DATA "/crash-gif-many-restoring-frames.gif");
    ASSERT_EQ(GifFrameCount(bytes.data(), bytes.size()), 2500);
    const Raster r = DecodeGif(bytes.data(), bytes.size());
    ASSERT_EQ(r.width, 2048);
    EXPECT_EQ(r.Color(5, 5), (RgbColor{255, 0, 0}));
    EXPECT_EQ(r.Color(0, 0), (RgbColor{255, 255, 255}));
}

// A fuzz find: a frame to be undone that lies wholly outside the screen (left 65535) covers nothing to keep,
// and saving its empty area once copied from a null buffer (the sanitizer build aborts on that). The frame
// after it is cut short, which must end as the library's error.
TEST(GifCodec, RestoringFrameOffTheScreenCoversNothing) {
    const std::vector<uint8_t> bytes = testing::ReadBytes(VX_TEST_DATA "/crash-gif-restoring-frame-off-screen.gif");
    ASSERT_EQ(GifFrameCount(bytes.data(), bytes.size()), 3);
    EXPECT_THROW(DecodeGif(bytes.data(), bytes.size()), ECodecError);
}

}  // namespace
}  // namespace vx::codecs
