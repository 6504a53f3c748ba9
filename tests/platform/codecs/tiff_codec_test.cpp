#include "platform/codecs/detail/tiff_codec.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include "codec_test_support.h"

namespace vx::codecs {
namespace {

using testing::PatternRaster;
using testing::RgbOf;

Raster DecodeFile(const std::string& path, int page = 0) {
    const std::vector<uint8_t> bytes = testing::ReadBytes(path);
    return DecodeTiff(bytes.data(), bytes.size(), page);
}

TEST(TiffCodec, RoundTripEveryCompressionAndDepth) {
    struct Case {
        uint16_t compression;
        bool lossy;
    };
    for (const Case c : {Case{COMPRESSION_NONE, false}, {COMPRESSION_LZW, false}, {COMPRESSION_PACKBITS, false},
                         {COMPRESSION_ADOBE_DEFLATE, false}, {COMPRESSION_CCITTFAX3, false},
                         {COMPRESSION_CCITTFAX4, false}, {COMPRESSION_JPEG, true}}) {
        for (int bpp : {1, 4, 8, 24}) {
            for (bool grey : {false, true}) {
                if (bpp == 24 && grey) continue;
                Raster in = PatternRaster(37, 9, bpp, grey);
                in.dpiX = 200, in.dpiY = 100;
                TiffWriteOptions options;
                options.compression = c.compression;
                options.jpegQuality = 100;
                const std::vector<uint8_t> bytes = EncodeTiff(in, options);
                ASSERT_TRUE(SniffTiff(bytes.data(), bytes.size()));
                const Raster out = DecodeTiff(bytes.data(), bytes.size());
                EXPECT_EQ(out.bitsPerPixel, bpp) << c.compression << " " << bpp;
                EXPECT_EQ(out.dpiX, 200);
                EXPECT_EQ(out.dpiY, 100);
                // JPEG only ever applies to grey and true colour; the rest fall back to LZW.
                const bool jpeg = c.lossy && (bpp == 24 || (bpp == 8 && grey));
                if (!jpeg) {
                    EXPECT_EQ(RgbOf(out), RgbOf(in)) << c.compression << " " << bpp << (grey ? " grey" : "");
                }
            }
        }
    }
}

TEST(TiffCodec, SoftwareTagIsWritten) {
    vx::testing::TempDir dir;
    TiffWriteOptions options;
    options.software = "Lumoria - Professional Image Manager ";
    testing::WriteBytes(dir.file("s.tif"), EncodeTiff(PatternRaster(4, 4, 24), options));
    const std::string info = testing::Run("tiffinfo '" + dir.file("s.tif") + "' 2>/dev/null");
    EXPECT_NE(info.find("Software: Lumoria - Professional Image Manager \n"), std::string::npos) << info;
    EXPECT_NE(info.find("LZW"), std::string::npos);
}

TEST(TiffCodec, FilesOfTheToolsDecodeToTheirPixels) {
    vx::testing::TempDir dir;
    const std::string src = dir.file("src.ppm"), base = dir.file("base.tif"), out = dir.file("out.tif");
    testing::WritePpm(src, PatternRaster(41, 13, 24));
    testing::Run("convert '" + src + "' '" + base + "'");
    testing::Run("pamdepth 65535 '" + src + "' > '" + dir.file("src16.ppm") + "'");
    testing::Run("ppmtopgm '" + src + "' | pamdepth 65535 > '" + dir.file("grey16.pgm") + "'");
    testing::Run("ppmtopgm '" + src + "' | pamditherbw | pamtopnm > '" + dir.file("mono.pbm") + "'");
    struct Case {
        std::string make;  // writes out.tif
        int bits;
        int tolerance = 0;
    };
    const std::string cp = "tiffcp '" + base + "' ", cv = "convert '" + base + "' ", nt = "pnmtotiff ";
    const std::string to = " '" + out + "'", redirect = " > '" + out + "'";
    for (const Case& c : std::vector<Case>{
             {cp + "-c none" + to, 24}, {cp + "-c lzw:2" + to, 24}, {cp + "-c zip" + to, 24},
             {cp + "-c packbits" + to, 24}, {cp + "-c jpeg:95" + to, 24}, {cp + "-t -w 16 -l 16" + to, 24},
             {cp + "-p separate" + to, 24}, {cv + "-depth 16" + to, 24}, {cv + "-colorspace Gray" + to, 8},
             {cv + "-colorspace Gray -depth 4" + to, 4}, {cv + "-colors 60 -type Palette" + to, 8},
             {cv + "-colors 12 -type Palette -depth 4" + to, 4}, {cv + "-monochrome -compress Group4" + to, 1},
             {cv + "-monochrome -compress Fax" + to, 1}, {cv + "-colorspace CMYK" + to, 24},
             {cv + "-colorspace CMYK -depth 16" + to, 24, 1}, {cv + "-alpha set" + to, 24},
             {cv + "-define quantum:polarity=min-is-white -colorspace Gray" + to, 8},
             {nt + "-lzw '" + dir.file("src16.ppm") + "'" + redirect, 24},
             {nt + "-flate '" + dir.file("grey16.pgm") + "'" + redirect, 8},
             {nt + "-miniswhite -g4 '" + dir.file("mono.pbm") + "'" + redirect, 1},
             {nt + "-minisblack -g3 -2d '" + dir.file("mono.pbm") + "'" + redirect, 1}}) {
        testing::Run(c.make + " 2>/dev/null");
        const Raster r = DecodeFile(out);
        EXPECT_EQ(r.bitsPerPixel, c.bits) << c.make;
        // libtiff's own reading: through netpbm (reduced to 8 bits by netpbm's rounding), or for YCbCr, which
        // tifftopnm does not take, libtiff's RGBA interface.
        std::vector<uint8_t> judged;
        if (c.make.find("CMYK -depth 16") != std::string::npos) {
            // tifftopnm reads 16-bit CMYK as black; the 8-bit file of the same colours is judged above.
            testing::Run(cv + "-colorspace CMYK '" + dir.file("cmyk8.tif") + "'");
            judged = RgbOf(DecodeFile(dir.file("cmyk8.tif")));
        } else if (c.make.find("jpeg") != std::string::npos) {
            testing::Run("tiff2rgba -n '" + out + "' '" + dir.file("rgba.tif") + "'");
            judged = RgbOf(DecodeFile(dir.file("rgba.tif")));
        } else {
            testing::Run("tifftopnm '" + out + "' 2>/dev/null | pamdepth 255 2>/dev/null > '" + dir.file("judged.pnm") + "'");
            judged = testing::JudgeRgb(dir.file("judged.pnm"), 41, 13);
        }
        const std::vector<uint8_t> got = RgbOf(r);
        ASSERT_EQ(got.size(), judged.size()) << c.make;
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - judged[i]));
        EXPECT_LE(worst, c.tolerance) << c.make;
    }
}

TEST(TiffCodec, PagesAndTheLastPage) {
    vx::testing::TempDir dir;
    std::string list;
    for (int i = 0; i < 3; ++i) {
        const std::string p = dir.file(std::string(1, static_cast<char>('a' + i)) + ".tif");
        testing::WriteBytes(p, EncodeTiff(PatternRaster(5 + i, 4, 24), {}));
        list += " '" + p + "'";
    }
    testing::Run("tiffcp" + list + " '" + dir.file("multi.tif") + "'");
    const std::vector<uint8_t> bytes = testing::ReadBytes(dir.file("multi.tif"));
    EXPECT_EQ(TiffPageCount(bytes.data(), bytes.size()), 3);
    EXPECT_EQ(DecodeTiff(bytes.data(), bytes.size(), 1).width, 6);
    EXPECT_EQ(RgbOf(DecodeTiff(bytes.data(), bytes.size(), -1)), RgbOf(PatternRaster(7, 4, 24)));
    EXPECT_THROW(DecodeTiff(bytes.data(), bytes.size(), 3), ECodecError);
}

TEST(TiffCodec, LyingAndTruncatedFilesAreRefused) {
    TiffWriteOptions none;
    none.compression = COMPRESSION_NONE;
    const std::vector<uint8_t> good = EncodeTiff(PatternRaster(16, 16, 8), none);
    testing::ExpectTruncationsRefusedCleanly(good, [](const uint8_t* d, size_t n) { DecodeTiff(d, n); }, 3);
    const std::vector<uint8_t> garbage = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x0F};
    EXPECT_THROW(DecodeTiff(garbage.data(), garbage.size()), ECodecError);
    EXPECT_THROW(TiffPageCount(garbage.data(), 3), ECodecError);
}

// Files that once made the reader allocate far more than the file can describe (12 GB of tile buffer for
// a 1x1 picture; a 7000x7000 uncompressed picture in 800 bytes): each is refused by its size tags alone.
TEST(TiffCodec, HostileFilesAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case c : {Case{"crash-tiff-huge-tile.tif", "invalid tile size"},
                         {"crash-tiff-uncompressed-size-beyond-data.tif", "larger than its data"}}) {
        const std::vector<uint8_t> bytes = testing::ReadBytes(std::string(VX_TEST_DATA "/") + c.name);
        try {
            DecodeTiff(bytes.data(), bytes.size());
            ADD_FAILURE() << c.name;
        } catch (const ECodecError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.name << ": " << e.Message();
        }
    }
}

}  // namespace
}  // namespace vx::codecs

namespace vx::codecs {
namespace {

// The Orientation tag is left to the EXIF auto-rotation: both decoding paths give the rows as stored.
TEST(TiffCodec, RowsComeInFileOrderWhateverTheOrientationTag) {
    vx::testing::TempDir dir;
    const Raster in = PatternRaster(9, 5, 24);
    testing::WriteBytes(dir.file("a.tif"), EncodeTiff(in, {}));
    testing::Run("tiffcp -p separate '" + dir.file("a.tif") + "' '" + dir.file("sep.tif") + "'");
    for (const char* name : {"a.tif", "sep.tif"}) {
        testing::Run("tiffset -s 274 4 '" + dir.file(name) + "'");
        EXPECT_EQ(RgbOf(DecodeFile(dir.file(name))), RgbOf(in)) << name;
    }
}

}  // namespace
}  // namespace vx::codecs
