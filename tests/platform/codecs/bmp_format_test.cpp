/*
 * Checks the BMP decoder against sources that fail in different ways: the project's own encoder,
 * files from ImageMagick and Netpbm, and headers and pixel data written byte by byte.
 * DecodeBmpFile takes whole files and also a DIB without file header, while the handmade pictures
 * go straight to DecodeDib. Valid pictures are mostly compared as RGB through RgbOf, so palettes
 * and depths need not match. Broken input has to end in ECodecError.
 */
#include "platform/codecs/detail/bmp_format.h"

#include <gtest/gtest.h>

#include "codec_test_support.h"

namespace vx::codecs {
namespace {

using testing::JudgeRgb;
using testing::PatternRaster;
using testing::RgbOf;

TEST(BmpFormat, RoundTripKeepsDepthPaletteAndResolution) {
    for (int bpp : {1, 4, 8, 24}) {
        // The widths bring out row padding to four bytes: 33 pixels at 1 bit need 5 bytes and
        // occupy 8, and 7 pixels at 24 bits need 21 and occupy 24.
        for (int width : {1, 7, 33}) {
            Raster in = PatternRaster(width, 5, bpp);
            // Different values for the two axes would reveal a swap. BMP stores pixels per metre,
            // so 300 dpi becomes 11811 and returns as 299.9994, which has to be rounded and not
            // cut off.
            in.dpiX = 300, in.dpiY = 72;
            const std::vector<uint8_t> bytes = EncodeBmpFile(in);
            ASSERT_TRUE(SniffBmp(bytes.data(), bytes.size()));
            const Raster out = DecodeBmpFile(bytes.data(), bytes.size());
            EXPECT_EQ(out.bitsPerPixel, bpp);
            EXPECT_EQ(out.width, width);
            EXPECT_EQ(RgbOf(out), RgbOf(in)) << bpp << " bits, width " << width;
            EXPECT_EQ(out.dpiX, 300);
            EXPECT_EQ(out.dpiY, 72);
        }
    }
}

TEST(BmpFormat, FilesOfImageMagickDecodeToItsPixels) {
    vx::testing::TempDir dir;
    const std::string src = dir.file("src.ppm");
    testing::WritePpm(src, PatternRaster(19, 11, 24));
    // The bits are the depth of the decoded raster, not of the file: the RGB565 and ARGB4444 files
    // have 16 bits per pixel and are expected as 24.
    struct Case {
        const char* options;
        int bits;
    };
    // -colors makes palettes; BMP2 is the OS/2 core header, BMP3 the INFO header, BMP the V5 header.
    for (const Case& c : {Case{"BMP3:", 24}, {"BMP2:", 24}, {"BMP:", 24}, {"-colors 16 BMP3:", 4},
                          {"-colors 200 BMP3:", 8}, {"-colors 200 -compress RLE BMP3:", 8},
                          {"-define bmp:subtype=RGB565 BMP:", 24}, {"-define bmp:subtype=ARGB4444 BMP:", 24},
                          {"-monochrome BMP3:", 1}}) {
        const std::string path = dir.file("out.bmp");
        testing::Run("convert '" + src + "' " + c.options + "'" + path + "'");
        const std::vector<uint8_t> bytes = testing::ReadBytes(path);
        const Raster out = DecodeBmpFile(bytes.data(), bytes.size());
        EXPECT_EQ(out.bitsPerPixel, c.bits) << c.options;
        // Compared with ImageMagick's reading of the same BMP and not with the source, because
        // -colors and -monochrome change the pixels.
        EXPECT_EQ(RgbOf(out), JudgeRgb(path, 19, 11)) << c.options;
    }
}

TEST(BmpFormat, NetpbmBitmapsDecodeToTheSamePixels) {
    vx::testing::TempDir dir;
    const Raster in = PatternRaster(13, 6, 24);
    testing::WritePpm(dir.file("src.ppm"), in);
    testing::Run("ppmtobmp -windows '" + dir.file("src.ppm") + "' > '" + dir.file("w.bmp") + "' 2>/dev/null");
    testing::Run("ppmtobmp -os2 '" + dir.file("src.ppm") + "' > '" + dir.file("o.bmp") + "' 2>/dev/null");
    for (const char* name : {"w.bmp", "o.bmp"}) {
        const std::vector<uint8_t> bytes = testing::ReadBytes(dir.file(name));
        // Only pixels are compared, so the depth that ppmtobmp picks does not matter.
        EXPECT_EQ(RgbOf(DecodeBmpFile(bytes.data(), bytes.size())), RgbOf(in)) << name;
    }
}

TEST(BmpFormat, TopDownAndPackedDib) {
    const Raster in = PatternRaster(6, 4, 24);
    std::vector<uint8_t> bytes = EncodeBmpFile(in);
    // Negate the height and store the rows top first.
    std::vector<uint8_t> top = bytes;
    // A negative height marks rows stored top first. The field is at offset 22: 14 bytes of file
    // header plus 8 into the INFO header.
    const int32_t h = -4;
    std::memcpy(&top[22], &h, 4);
    // The copy works because the raster's stride equals the file's row size, here 18 bytes padded
    // to 20. Pixels start at 14 + 40 = 54.
    const size_t stride = static_cast<size_t>(in.Stride());
    for (int y = 0; y < 4; ++y)
        std::copy_n(in.Row(y), stride, top.begin() + 54 + static_cast<std::ptrdiff_t>(y * stride));
    EXPECT_EQ(RgbOf(DecodeBmpFile(top.data(), top.size())), RgbOf(in));

    // Without the 14-byte file header the rest is a packed DIB, which has no pixel offset, so the
    // decoder must work out where the pixels start.
    const std::vector<uint8_t> dib(bytes.begin() + 14, bytes.end());
    ASSERT_TRUE(SniffPackedDib(dib.data(), dib.size()));
    EXPECT_EQ(RgbOf(DecodeBmpFile(dib.data(), dib.size())), RgbOf(in));
}

// A 4-bit RLE picture by hand: runs, an absolute run, a delta and the end codes.
TEST(BmpFormat, Rle4RunsAbsoluteDeltaAndEnd) {
    ByteWriter w;
    w.U32LE(40), w.U32LE(8), w.U32LE(3), w.U16LE(1), w.U16LE(4), w.U32LE(kBiRle4);
    // The 16 is the number of palette entries, each written below as four bytes with the blue one
    // first.
    w.U32LE(0), w.U32LE(0), w.U32LE(0), w.U32LE(16), w.U32LE(0);
    for (int i = 0; i < 16; ++i) w.U8(static_cast<uint8_t>(i * 16)), w.U8(0), w.U8(0), w.U8(0);
    // bottom row: 5 pixels alternating 1,2 then end of line
    w.U8(5), w.U8(0x12), w.U8(0), w.U8(0);
    // middle row: absolute 3 pixels 3,4,5 (2 bytes, padded to 2), delta right 2 and up 1
    w.U8(0), w.U8(3), w.U8(0x34), w.U8(0x50);
    // After three absolute pixels the position is x = 3 in the middle row. Two right and one up
    // lead to x = 5 in the top row, without an end-of-line code.
    w.U8(0), w.U8(2), w.U8(2), w.U8(1);
    // top row from x = 5: two pixels of 7, end of bitmap
    w.U8(2), w.U8(0x77), w.U8(0), w.U8(1);
    const Raster r = DecodeDib(w.Bytes().data(), w.Size(), 0, false);
    ASSERT_EQ(r.bitsPerPixel, 4);
    const int bottom[8] = {1, 2, 1, 2, 1, 0, 0, 0};
    const int middle[8] = {3, 4, 5, 0, 0, 0, 0, 0};
    const int upper[8] = {0, 0, 0, 0, 0, 7, 7, 0};
    // Row 0 of the raster is the top one, while the data began with the bottom row. Pixels that
    // the codes skipped are expected as index 0.
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(r.Index(x, 2), bottom[x]) << x;
        EXPECT_EQ(r.Index(x, 1), middle[x]) << x;
        EXPECT_EQ(r.Index(x, 0), upper[x]) << x;
    }
}

TEST(BmpFormat, LyingAndTruncatedFilesAreRefused) {
    std::vector<uint8_t> good = EncodeBmpFile(PatternRaster(9, 9, 8));
    testing::ExpectTruncationsRefusedCleanly(good, DecodeBmpFile);
    // Patches a fresh copy each time, so every case has one wrong field. Offset 10 is the pixel
    // offset, 14 the header size, 18 the width and 22 the height.
    auto patched = [&](size_t at, int32_t v) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : {Case{"huge width", patched(18, 1 << 30)}, {"zero height", patched(22, 0)},
                          {"height beyond data", patched(22, 4000)}, {"pixel offset past end", patched(10, 1 << 20)},
                          {"unknown header", patched(14, 77)}, {"RLE8 at 24 bits", [&] {
                              auto b = EncodeBmpFile(PatternRaster(4, 4, 24));
                              // Offset 30 is the compression field; RLE8 is defined for 8-bit
                              // pictures only.
                              b[30] = kBiRle8;
                              return b;
                          }()}}) {
        EXPECT_THROW(DecodeBmpFile(c.bytes.data(), c.bytes.size()), ECodecError) << c.what;
    }
}

// A header of a few dozen bytes claiming a 16000 by 16000 picture once allocated 768 MB before noticing
// that the pixels were missing; the size is now refused against the data first.
TEST(BmpFormat, SizeBeyondTheDataIsRefusedBeforeAllocating) {
    for (int bpp : {1, 4, 8, 24, 32}) {
        ByteWriter w;
        w.U32LE(40), w.U32LE(16000), w.U32LE(16000), w.U16LE(1), w.U16LE(static_cast<uint16_t>(bpp));
        for (int i = 0; i < 6; ++i) w.U32LE(0);
        // 4096 bytes are enough for the largest palette, 256 entries of 4 bytes, but far from the
        // 32 million that the picture needs even at 1 bit. The refusal therefore concerns the
        // pixels and not the palette.
        w.Fill(0, 4096);
        try {
            DecodeDib(w.Bytes().data(), w.Size(), 0, false);
            ADD_FAILURE() << bpp;
        } catch (const ECodecError& e) {
            // The message is checked too, as an ECodecError for another reason would not show that
            // the size test came first.
            EXPECT_NE(e.Message().find("larger than its data"), std::string::npos) << bpp << ": " << e.Message();
        }
    }
}

}  // namespace
}  // namespace vx::codecs

namespace vx::codecs {
namespace {

// A 32-bit mask once made the channel-width count shift past 31 bits and never end.
TEST(BmpFormat, FullWidthBitFieldMaskDecodes) {
    ByteWriter w;
    w.U32LE(40), w.U32LE(2), w.U32LE(1), w.U16LE(1), w.U16LE(32), w.U32LE(kBiBitfields);
    w.U32LE(0), w.U32LE(0), w.U32LE(0), w.U32LE(0), w.U32LE(0);
    // Masks for red, green and blue. They overlap on purpose: red covers all 32 bits, green one
    // byte, blue just the top bit.
    w.U32LE(0xFFFFFFFF), w.U32LE(0x0000FF00), w.U32LE(0x80000000);
    w.U32LE(0x12345678), w.U32LE(0xFFFFFFFF);
    const Raster r = DecodeDib(w.Bytes().data(), w.Size(), 0, false);
    // From 0x12345678 red keeps its top eight bits, 0x12, green takes 0x56, and blue's single bit
    // is 0. In the second pixel that bit is 1 and is scaled up to 255.
    EXPECT_EQ(r.Color(0, 0), (RgbColor{0x12, 0x56, 0}));
    EXPECT_EQ(r.Color(1, 0), (RgbColor{255, 255, 255}));
}

}  // namespace
}  // namespace vx::codecs
