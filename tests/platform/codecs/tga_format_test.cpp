#include "platform/codecs/detail/tga_format.h"

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "platform/codecs/detail/byte_io.h"

namespace vx::codecs {
namespace {

using testing::PatternRaster;
using testing::RgbOf;

TEST(TgaFormat, RoundTripPlainAndRunLength) {
    for (bool rle : {false, true}) {
        for (int bpp : {1, 4, 8, 24}) {
            for (bool grey : {false, true}) {
                if (bpp == 24 && grey) continue;
                const Raster in = PatternRaster(bpp == 24 ? 300 : 17, 5, bpp, grey);
                const std::vector<uint8_t> bytes = EncodeTga(in, rle);
                ASSERT_TRUE(SniffTga(bytes.data(), bytes.size()));
                const Raster out = DecodeTga(bytes.data(), bytes.size());
                EXPECT_EQ(out.bitsPerPixel, bpp == 24 ? 24 : 8);
                EXPECT_EQ(RgbOf(out), RgbOf(in)) << bpp << (grey ? " grey" : "") << (rle ? " rle" : "");
            }
        }
    }
}

// A 3 by 2 true-colour picture in each origin: the same pixels must come out.
TEST(TgaFormat, AllFourOrigins) {
    const Raster in = PatternRaster(3, 2, 24);
    for (int descriptor : {0x00, 0x10, 0x20, 0x30}) {
        ByteWriter w;
        w.U8(0), w.U8(0), w.U8(2), w.U16LE(0), w.U16LE(0), w.U8(0), w.U16LE(0), w.U16LE(0);
        w.U16LE(3), w.U16LE(2), w.U8(24), w.U8(static_cast<uint8_t>(descriptor));
        for (int fy = 0; fy < 2; ++fy)
            for (int fx = 0; fx < 3; ++fx) {
                const int y = descriptor & 0x20 ? fy : 1 - fy;
                const int x = descriptor & 0x10 ? 2 - fx : fx;
                w.Append(in.Row(y) + x * 3, 3);
            }
        EXPECT_EQ(RgbOf(DecodeTga(w.Bytes().data(), w.Size())), RgbOf(in)) << descriptor;
    }
}

TEST(TgaFormat, ImageMagickFilesDecodeToItsPixels) {
    vx::testing::TempDir dir;
    const std::string src = dir.file("src.ppm");
    testing::WritePpm(src, PatternRaster(23, 9, 24));
    const std::string out = dir.file("out.tga");
    for (const std::string options : {"", "-compress RLE", "-colors 100 -type Palette", "-colorspace Gray",
                                      "-compress RLE -colorspace Gray", "-alpha set -channel A -evaluate set 50% +channel",
                                      "-flip -orient TopLeft"}) {
        testing::Run("convert '" + src + "' " + options + " '" + out + "'");
        const std::vector<uint8_t> bytes = testing::ReadBytes(out);
        // ImageMagick 6 reads the origin bit of its own files wrongly; netpbm's reader is the judge.
        testing::Run("tgatoppm '" + out + "' > '" + dir.file("judged.ppm") + "' 2>/dev/null");
        EXPECT_EQ(RgbOf(DecodeTga(bytes.data(), bytes.size())), testing::JudgeRgb(dir.file("judged.ppm"), 23, 9))
            << options;
    }
    // netpbm's own writer, colour-mapped and RLE
    testing::Run("convert '" + src + "' -colors 50 ppm:- | ppmtotga -cmap > '" + out + "' 2>/dev/null");
    const std::vector<uint8_t> bytes = testing::ReadBytes(out);
    const std::string judged = dir.file("judged.ppm");
    testing::Run("tgatoppm '" + out + "' > '" + judged + "' 2>/dev/null");
    EXPECT_EQ(RgbOf(DecodeTga(bytes.data(), bytes.size())), testing::JudgeRgb(judged, 23, 9));
}

TEST(TgaFormat, FifteenBitAndOffsetColourMap) {
    ByteWriter w;
    // colour-mapped, map starting at index 10 with two 16-bit entries, pixels 10 and 11
    w.U8(0), w.U8(1), w.U8(1), w.U16LE(10), w.U16LE(2), w.U8(16), w.U16LE(0), w.U16LE(0);
    w.U16LE(2), w.U16LE(1), w.U8(8), w.U8(0x20);
    w.U16LE(0x7C00), w.U16LE(0x001F);  // red, blue
    w.U8(10), w.U8(11);
    const Raster r = DecodeTga(w.Bytes().data(), w.Size());
    EXPECT_EQ(r.Color(0, 0), (RgbColor{255, 0, 0}));
    EXPECT_EQ(r.Color(1, 0), (RgbColor{0, 0, 255}));
}

TEST(TgaFormat, LyingAndTruncatedFilesAreRefused) {
    const std::vector<uint8_t> good = EncodeTga(PatternRaster(40, 6, 24), true);
    testing::ExpectTruncationsRefusedCleanly(good, DecodeTga);
    std::vector<uint8_t> bad = good;
    bad[2] = 32;  // Huffman-coded kinds are not supported
    EXPECT_FALSE(SniffTga(bad.data(), bad.size()));
    EXPECT_THROW(DecodeTga(bad.data(), bad.size()), ECodecError);
    bad = good;
    bad[12] = bad[13] = bad[14] = bad[15] = 0xFF;  // 65535 by 65535 run-length from 1 KB
    EXPECT_THROW(DecodeTga(bad.data(), bad.size()), ECodecError);
}

}  // namespace
}  // namespace vx::codecs
