/*
 * Tests the PNM decoder and encoder with hand-written texts of known pixels, round trips through
 * EncodePnm, files made by the netpbm tools, and malformed or cut input that must throw
 * ECodecError. Pictures are compared as flat RGB bytes from RgbOf, so rasters of different depths
 * can be matched. The netpbm test runs shell pipelines and needs those tools installed.
 */
#include "platform/codecs/detail/pnm_format.h"

#include <gtest/gtest.h>

#include "codec_test_support.h"

namespace vx::codecs {
namespace {

using testing::PatternRaster;
using testing::RgbOf;

Raster Decode(const std::string& text) {
    return DecodePnm(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(PnmFormat, PlainFilesWithCommentsAndPackedBits) {
    // In P1 a 1 is black and a 0 white, and digits may touch: 010 is white, black, white.
    const Raster bits = Decode("P1\n# a comment\n3 2\n010\n1 1 0");
    ASSERT_EQ(bits.bitsPerPixel, 1);
    EXPECT_EQ(RgbOf(bits), (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0,
                                                 255, 255, 255}));
    const Raster grey = Decode("P2 2 1 #c\n 15\n0 15");
    EXPECT_EQ(grey.bitsPerPixel, 8);
    EXPECT_EQ(RgbOf(grey), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
    // 32768 * 255 / 65535 is about 127.5, just above the half, so 128 shows that samples are
    // rounded and not cut down to 127.
    const Raster colour = Decode("P3\n1 1\n65535\n65535 32768 0\n");
    EXPECT_EQ(RgbOf(colour), (std::vector<uint8_t>{255, 128, 0}));
}

TEST(PnmFormat, RoundTripChoosesTheKindByPicture) {
    struct Case {
        Raster in;
        char magic;
        int bits;
    };
    // Grey of 4 bits comes back as 8 and colour of 8 bits as 24, so the depth may grow while the
    // pixels must stay equal.
    for (Case& c : std::vector<Case>{{PatternRaster(13, 3, 1, true), '4', 1},
                                     {PatternRaster(13, 3, 8, true), '5', 8},
                                     {PatternRaster(13, 3, 4, true), '5', 8},
                                     {PatternRaster(13, 3, 8), '6', 24},
                                     {PatternRaster(13, 3, 24), '6', 24}}) {
        const std::vector<uint8_t> bytes = EncodePnm(c.in);
        ASSERT_TRUE(SniffPnm(bytes.data(), bytes.size()));
        EXPECT_EQ(bytes[1], c.magic);
        const Raster out = DecodePnm(bytes.data(), bytes.size());
        EXPECT_EQ(out.bitsPerPixel, c.bits);
        EXPECT_EQ(RgbOf(out), RgbOf(c.in));
    }
}

TEST(PnmFormat, NetpbmFilesOfEveryKindDecodeToItsPixels) {
    vx::testing::TempDir dir;
    const std::string src = dir.file("src.ppm");
    testing::WritePpm(src, PatternRaster(17, 5, 24));
    const std::string out = dir.file("out.pnm");
    for (const std::string pipe : {"pnmtoplainpnm", "ppmtopgm", "ppmtopgm | pnmtoplainpnm", "pamdepth 65535",
                                   "pamdepth 65535 | pnmtoplainpnm", "pamdepth 1000", "ppmtopgm | pamditherbw | pamtopnm",
                                   "ppmtopgm | pamditherbw | pamtopnm | pnmtoplainpnm", "ppmtopgm | pamdepth 4000"}) {
        testing::Run("cat '" + src + "' | " + pipe + " > '" + out + "' 2>/dev/null");
        const std::vector<uint8_t> bytes = testing::ReadBytes(out);
        const Raster r = DecodePnm(bytes.data(), bytes.size());
        // netpbm's own reduction to 8 bits is the judge of the sample scaling.
        const std::string judged = dir.file("judged.pnm");
        testing::Run("pamdepth 255 '" + out + "' > '" + judged + "' 2>/dev/null");
        EXPECT_EQ(RgbOf(r), testing::JudgeRgb(judged, 17, 5)) << pipe;
    }
}

TEST(PnmFormat, LyingAndTruncatedFilesAreRefused) {
    const std::vector<uint8_t> raw = EncodePnm(PatternRaster(20, 20, 24));
    testing::ExpectTruncationsRefusedCleanly(raw, DecodePnm, 7);
    // The first header claims 30 billion bytes of pixels and brings none; the next two have a
    // maxval outside 1 to 65535. The P4 width does not fit 32 bits.
    for (const char* text : {"P6\n100000 100000\n255\n", "P5 3 3 0\n", "P5 3 3 70000\n", "P3 2 1 255 1 2 x",
                             "P4 99999999999 1\n", "P2 1 1", "P7\n"}) {
        EXPECT_THROW(Decode(text), ECodecError) << text;
    }
}

}  // namespace
}  // namespace vx::codecs
