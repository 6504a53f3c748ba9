/*
 * Checks the ICO codec by encoding generated rasters and decoding them again, and by decoding
 * icons that ImageMagick wrote. Decoding goes through the directory: its entries are read, the
 * largest is chosen, and that one comes back either as a raster or as undecoded PNG bytes. The
 * last test edits header bytes of a good file and expects ECodecError.
 */
#include "platform/codecs/detail/ico_format.h"

#include <gtest/gtest.h>

#include "codec_test_support.h"

namespace vx::codecs {
namespace {

using testing::PatternRaster;
using testing::RgbOf;

TEST(IcoFormat, RoundTripKeepsDepth) {
    for (int bpp : {1, 4, 8, 24}) {
        // The 24-bit case uses 256, the largest side an ICO directory can express, and 257 is
        // refused below.
        const Raster in = PatternRaster(bpp == 24 ? 256 : 16, bpp == 24 ? 256 : 16, bpp);
        const std::vector<uint8_t> bytes = EncodeIco(in);
        ASSERT_TRUE(SniffIco(bytes.data(), bytes.size()));
        const IcoImage out = DecodeIco(bytes.data(), bytes.size());
        EXPECT_TRUE(out.png.empty());
        EXPECT_EQ(out.raster.bitsPerPixel, bpp);
        EXPECT_EQ(RgbOf(out.raster), RgbOf(in)) << bpp;
    }
    EXPECT_THROW(EncodeIco(PatternRaster(257, 2, 24)), ECodecError);
}

TEST(IcoFormat, LargestEntryOfAnImageMagickIcon) {
    vx::testing::TempDir dir;
    const std::string src = dir.file("src.ppm"), ico = dir.file("multi.ico");
    testing::WritePpm(src, PatternRaster(64, 64, 24));
    testing::Run("convert '" + src + "' -define icon:auto-resize=16,48,32 '" + ico + "'");
    const std::vector<uint8_t> bytes = testing::ReadBytes(ico);
    const std::vector<IcoEntry> dir_ = ReadIcoDirectory(bytes.data(), bytes.size());
    ASSERT_EQ(dir_.size(), 3u);
    const size_t best = ChooseLargestIcoEntry(dir_);
    EXPECT_EQ(dir_[best].width, 48);
    const IcoImage out = DecodeIco(bytes.data(), bytes.size());
    EXPECT_EQ(out.raster.width, 48);
    EXPECT_EQ(out.raster.height, 48);
    // The index of the chosen entry goes to the judge too, so both sides read the same picture of
    // the file.
    EXPECT_EQ(RgbOf(out.raster), testing::JudgeRgb(ico, 48, 48, std::to_string(best)));

    // A 256-pixel entry is stored as PNG and handed back undecoded.
    testing::Run("convert '" + src + "' -define icon:auto-resize=256,16 '" + ico + "'");
    const std::vector<uint8_t> png = testing::ReadBytes(ico);
    const IcoImage big = DecodeIco(png.data(), png.size());
    EXPECT_TRUE(IsPngData(big.png.data(), big.png.size()));
}

TEST(IcoFormat, EqualSizesPreferTheDeeperEntry) {
    // Entries 0 and 1 tie at 32 x 32, so the depth of 32 against 8 decides for index 1; entry 2 is
    // as deep but smaller.
    std::vector<IcoEntry> entries(3);
    entries[0] = {32, 32, 8, 100, 6};
    entries[1] = {32, 32, 32, 100, 6};
    entries[2] = {16, 16, 32, 100, 6};
    EXPECT_EQ(ChooseLargestIcoEntry(entries), 1u);
}

TEST(IcoFormat, LyingAndTruncatedFilesAreRefused) {
    const std::vector<uint8_t> good = EncodeIco(PatternRaster(16, 16, 8));
    testing::ExpectTruncationsRefusedCleanly(good, [](const uint8_t* d, size_t n) { DecodeIco(d, n); });
    std::vector<uint8_t> bad = good;
    bad[18] = 0xFF, bad[19] = 0xFF, bad[20] = 0xFF, bad[21] = 0x7F;  // entry offset far past the end
    EXPECT_THROW(DecodeIco(bad.data(), bad.size()), ECodecError);
    bad = good;
    // The count is little-endian, so 00 80 reads as 0x8000, far more entries than this small file
    // can hold.
    bad[4] = 0, bad[5] = 0x80;  // 32768 entries
    EXPECT_THROW(DecodeIco(bad.data(), bad.size()), ECodecError);
}

}  // namespace
}  // namespace vx::codecs
