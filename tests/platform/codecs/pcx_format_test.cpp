/*
 * Checks the PCX codec and its multi-page DCX container by round trips, by files from netpbm and
 * ImageMagick, and by damaged headers. Foreign files are decoded and compared with the pixels that
 * pcxtoppm reads from the same file. A DCX file is a list of page offsets in front of ordinary PCX
 * files, so its tests reuse the PCX encoder. Sizes and offsets that the data cannot back up must
 * end in ECodecError.
 */
#include "platform/codecs/detail/pcx_format.h"

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "platform/codecs/detail/byte_io.h"

namespace vx::codecs {
namespace {

using testing::PatternRaster;
using testing::RgbOf;

TEST(PcxFormat, RoundTripKeepsDepth) {
    for (int bpp : {1, 4, 8, 24}) {
        // Width 9 ends in the middle of a byte at 1 and 4 bits, and width 1 gives the shortest
        // possible line.
        for (int width : {1, 9, 70}) {  // 70 makes runs longer than 63
            Raster in = bpp == 1 ? PatternRaster(width, 4, 1, true) : PatternRaster(width, 4, bpp);
            // A byte with both top bits set marks a run in PCX, so 0xC7 cannot be stored as a
            // plain byte. Runs hold at most 63, so 70 equal bytes need two: 63 and 7.
            if (bpp == 24) std::fill(in.pixels.begin(), in.pixels.end(), 0xC7);  // long runs of a byte >= 0xC0
            in.dpiX = in.dpiY = 150;
            const std::vector<uint8_t> bytes = EncodePcx(in);
            ASSERT_TRUE(SniffPcx(bytes.data(), bytes.size()));
            const Raster out = DecodePcx(bytes.data(), bytes.size());
            EXPECT_EQ(out.bitsPerPixel, bpp);
            EXPECT_EQ(RgbOf(out), RgbOf(in)) << bpp << " bits, width " << width;
            EXPECT_EQ(out.dpiX, 150);

            const std::vector<uint8_t> dcx = EncodeDcx(in);
            ASSERT_TRUE(SniffDcx(dcx.data(), dcx.size()));
            EXPECT_EQ(RgbOf(DecodeDcx(dcx.data(), dcx.size())), RgbOf(in));
        }
    }
}

TEST(PcxFormat, NetpbmAndImageMagickFilesDecodeToTheirPixels) {
    vx::testing::TempDir dir;
    const std::string src = dir.file("src.ppm");
    testing::WritePpm(src, PatternRaster(21, 7, 24));
    // A shell command that writes the PCX file, and the depth that its decoded raster must have.
    struct Case {
        std::string command;
        int bits;
    };
    const std::string out = dir.file("out.pcx");
    // The 16-colour picture comes twice, packed and as separate bit planes, and both must decode
    // to 4 bits. ImageMagick keeps 8 bits even for 12 colours. Each command overwrites the same
    // output file, which is decoded before the next one runs.
    for (const Case& c : {Case{"ppmtopcx -24bit '" + src + "' > '" + out + "' 2>/dev/null", 24},
                          {"ppmtopcx -8bit '" + src + "' > '" + out + "' 2>/dev/null", 8},
                          {"convert '" + src + "' '" + out + "'", 24},
                          {"convert '" + src + "' -colors 200 '" + out + "'", 8},
                          {"convert '" + src + "' -colors 12 -type Palette '" + out + "'", 8},
                          {"pnmquant 16 '" + src + "' 2>/dev/null | ppmtopcx -packed > '" + out + "' 2>/dev/null", 4},
                          {"pnmquant 16 '" + src + "' 2>/dev/null | ppmtopcx > '" + out + "' 2>/dev/null", 4},
                          {"ppmtopgm '" + src + "' | pamditherbw | pamtopnm | ppmtopcx > '" + out + "' 2>/dev/null", 1}}) {
        testing::Run(c.command);
        const std::vector<uint8_t> bytes = testing::ReadBytes(out);
        const Raster r = DecodePcx(bytes.data(), bytes.size());
        EXPECT_EQ(r.bitsPerPixel, c.bits) << c.command;
        // pcxtoppm is netpbm's reading of the same file.
        const std::string judged = dir.file("judged.ppm");
        testing::Run("pcxtoppm '" + out + "' > '" + judged + "' 2>/dev/null");
        EXPECT_EQ(RgbOf(r), testing::JudgeRgb(judged, 21, 7)) << c.command;
    }
}

TEST(PcxFormat, DcxFirstPageEndsAtTheSecond) {
    // The pages differ in size and depth, so taking the wrong one is noticed. The second has no
    // 256-colour palette, which leaves none at the end of the file.
    const Raster first = PatternRaster(5, 3, 8), second = PatternRaster(8, 8, 24);
    const std::vector<uint8_t> a = EncodePcx(first), b = EncodePcx(second);
    ByteWriter w;
    // The magic, two page offsets and a closing zero take 4 * 4 = 16 bytes, so the first page
    // starts at 16 and the second right behind it.
    w.U32LE(kDcxMagic), w.U32LE(16), w.U32LE(static_cast<uint32_t>(16 + a.size())), w.U32LE(0);
    w.Append(a.data(), a.size());
    w.Append(b.data(), b.size());
    const Raster out = DecodeDcx(w.Bytes().data(), w.Size());
    EXPECT_EQ(out.width, 5);
    // The 256-colour palette is found at the end of the first page, not of the file.
    EXPECT_EQ(RgbOf(out), RgbOf(first));
}

TEST(PcxFormat, LyingAndTruncatedFilesAreRefused) {
    const std::vector<uint8_t> good = EncodePcx(PatternRaster(30, 10, 24));
    testing::ExpectTruncationsRefusedCleanly(good, DecodePcx);
    std::vector<uint8_t> huge = good;
    huge[8] = huge[9] = 0xFF, huge[10] = huge[11] = 0xFF;  // 65536 by 65536 from a few hundred bytes
    EXPECT_THROW(DecodePcx(huge.data(), huge.size()), ECodecError);
    std::vector<uint8_t> shortLine = good;
    // The line length is a little-endian word at 66. One byte per plane can carry one pixel at 8
    // bits, not 30.
    shortLine[66] = 1, shortLine[67] = 0;  // one byte per line for 30 pixels
    EXPECT_THROW(DecodePcx(shortLine.data(), shortLine.size()), ECodecError);
    std::vector<uint8_t> dcx = EncodeDcx(PatternRaster(3, 3, 8));
    // The first page offset follows the magic; it becomes 0x7FFFFFFF, far past the end.
    dcx[4] = 0xFF, dcx[5] = 0xFF, dcx[6] = 0xFF, dcx[7] = 0x7F;
    EXPECT_THROW(DecodeDcx(dcx.data(), dcx.size()), ECodecError);
}

}  // namespace
}  // namespace vx::codecs

namespace vx::codecs {
namespace {

// Found by fuzzing: a 6-pixel line claiming 65286 bytes per line made the decoder reserve 4 GB.
TEST(PcxFormat, WideScanLineWithoutDataIsRefusedBeforeAllocating) {
    const std::vector<uint8_t> bytes = testing::ReadBytes(VX_TEST_DATA "/pcx-oom-wide-scanline.pcx");
    // Makes sure the sample was really read, so that a missing file does not pass for a refusal by
    // the decoder.
    ASSERT_FALSE(bytes.empty());
    EXPECT_THROW(DecodePcx(bytes.data(), bytes.size()), ECodecError);
}

}  // namespace
}  // namespace vx::codecs
