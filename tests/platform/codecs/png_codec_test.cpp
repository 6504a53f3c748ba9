// PNG codec: round trips of every pixel format, files made by ImageMagick, damaged files.
#include "platform/codecs/png_codec.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/codecs/png_graphic.h"
#include "platform/rtl/stream.h"
#include "testing/pixels.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using testing::HaveProgram;
using testing::RunCommand;
using testing::TempDir;

// Palette formats get indices that wrap at their entry count: at (2, 1) the value 11 stays 11 with
// 16 entries and becomes 1 with two. Colours are not clamped, so from x = 29 on x * 9 passes 255
// and runs into the green bits. The tests need only a varied picture that comes out the same each
// time.
TDibGraphic Pattern(TImageFormat format, int w, int h) {
    TDibGraphic g;
    g.NewImage(w, h, format, nullptr, 72, 72);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (IsPaletteFormat(format))
                g.SetPixelIndex(x, y, (x * 3 + y * 5) % MaxPaletteEntries(format));
            else
                g.SetPixelColor(x, y, uint32_t(x * 9) | (uint32_t(y * 13) << 8) | (uint32_t((x ^ y) * 5) << 16));
        }
    return g;
}

using testing::SamePixels;

TEST(PngCodec, EveryFormatRoundTripsWithItsLayout) {
    TLogPalette custom = DefaultPalette(ifColor16);
    // Swapping two entries is enough to make the palette differ from the default one.
    std::swap(custom[1], custom[14]);
    // The 32-bit format is left out because a plain decode gives 24 bits; the alpha test covers
    // it.
    for (TImageFormat f : {ifBlackWhite, ifGray16, ifGray256, ifColor16, ifColor256, ifTrueColor}) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(int(f) * 10 + interlaced);
            // A width of 13 ends within a byte at 1 and 4 bits, and 13 x 7 leaves uneven pass
            // sizes when interlaced.
            const TDibGraphic src = Pattern(f, 13, 7);
            TPngEncodeOptions o;
            o.Interlaced = interlaced;
            TDibGraphic back;
            const TPngDecodeResult r = DecodePng(EncodePng(src, o), back);
            EXPECT_TRUE(r.Complete);
            EXPECT_EQ(r.Interlaced, interlaced);
            EXPECT_EQ(back.ImageFormat(), f);
            EXPECT_TRUE(SamePixels(src, back));
            EXPECT_EQ(back.Palette(), src.Palette());
            // PNG stores the resolution as whole pixels per metre. 72 dpi is 2834.6, stored as
            // 2835, which is slightly over 72 on the way back and must be rounded.
            EXPECT_EQ(back.DpiX(), 72);
        }
    }
    // A grey format with a palette of its own is written as a palette file and keeps its colours.
    TDibGraphic odd = Pattern(ifGray16, 5, 5);
    odd.SetPalette(custom);
    TDibGraphic back;
    DecodePng(EncodePng(odd), back);
    EXPECT_EQ(back.ImageFormat(), ifColor16);
    EXPECT_TRUE(SamePixels(odd, back));
}

TEST(PngCodec, AlphaIsDroppedOrKept) {
    TDibGraphic src;
    src.NewImage(3, 2, ifTrueColor32);
    src.SetPixelColor(1, 1, 0x112233);
    // The fourth byte of pixel 1 in row 1 is its alpha, here about half.
    src.ScanLine(1)[1 * 4 + 3] = 0x80;
    TPngEncodeOptions o;
    o.WriteAlpha = true;
    const auto bytes = EncodePng(src, o);
    TDibGraphic plain, withAlpha;
    DecodePng(bytes, plain);
    EXPECT_EQ(plain.ImageFormat(), ifTrueColor);
    // The alpha is dropped, not blended in: the colour is still 0x112233, not a half-bright one.
    // The same bytes give both results, so the choice lies with the decode options.
    EXPECT_EQ(plain.PixelColor(1, 1), 0x112233u);
    TPngDecodeOptions keep;
    keep.KeepAlpha = true;
    DecodePng(bytes, withAlpha, keep);
    EXPECT_EQ(withAlpha.ImageFormat(), ifTrueColor32);
    EXPECT_EQ(withAlpha.ScanLine(1)[1 * 4 + 3], 0x80);
}

TEST(PngCodec, ImageMagickFilesDecodeToTheSamePixels) {
    if (!HaveProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    TempDir dir;
    const std::string src = dir.file("src.ppm");
    {
        // The inner block closes the stream, so the whole file is on disk before convert reads it.
        std::ofstream out(src, std::ios::binary);
        out << "P6\n23 17\n255\n";
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                const unsigned char px[3] = {static_cast<unsigned char>(x * 11), static_cast<unsigned char>(y * 15),
                                             static_cast<unsigned char>(x * y)};
                out.write(reinterpret_cast<const char*>(px), 3);
            }
    }
    const struct {
        const char* name;
        const char* options;
        TImageFormat format;
    } cases[] = {
        {"rgb", "-define png:color-type=2", ifTrueColor},
        {"interlaced", "-interlace PNG -define png:color-type=2", ifTrueColor},
        {"rgba", "-alpha set -channel A -fx 0.5 -define png:color-type=6", ifTrueColor},
        {"palette", "-colors 200 -define png:color-type=3", ifColor256},
        {"palette4", "-colors 12 -define png:color-type=3 -define png:bit-depth=4", ifColor16},
        {"grey8", "-colorspace Gray -define png:color-type=0 -define png:bit-depth=8", ifGray256},
        {"grey2", "-colorspace Gray -define png:color-type=0 -define png:bit-depth=2", ifGray16},
        {"mono", "-monochrome -define png:color-type=0 -define png:bit-depth=1", ifBlackWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = dir.file(std::string(c.name) + ".png");
        const std::string raw = dir.file(std::string(c.name) + ".rgb");
        int status = -1;
        RunCommand("convert " + src + " " + c.options + " " + png, &status);
        ASSERT_EQ(status, 0);
        // The reference is headerless RGB. Alpha is switched off, not flattened, to match a
        // decoder that just drops it.
        RunCommand("convert " + png + " -alpha off -depth 8 rgb:" + raw, &status);
        ASSERT_EQ(status, 0);
        TDibGraphic g;
        DecodePng(ReadFileBytes(png), g);
        EXPECT_EQ(g.ImageFormat(), c.format);
        const std::vector<uint8_t> ref = ReadFileBytes(raw);
        // 23 * 17 * 3 = 1173 bytes; the check also keeps the indexing below within the data.
        ASSERT_EQ(ref.size(), 23u * 17u * 3u);
        int diff = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                const uint32_t p = g.PixelColor(x, y);
                const uint8_t* t = &ref[(size_t(y) * 23 + x) * 3];
                // Counts differing samples. The reference has red first, while PixelColor has red
                // in bits 16 to 23.
                diff += (((p >> 16) & 255) != t[0]) + (((p >> 8) & 255) != t[1]) + ((p & 255) != t[2]);
            }
        EXPECT_EQ(diff, 0);
    }
}

// 16-bit samples become v * 255 / 65535 rounded; netpbm's pngtopnm gives the raw 16-bit values.
TEST(PngCodec, SixteenBitSamplesAreScaledWithRounding) {
    if (!HaveProgram("convert") || !HaveProgram("pngtopnm")) GTEST_SKIP() << "ImageMagick or netpbm missing";
    TempDir dir;
    for (const char* options : {"-colorspace Gray -define png:color-type=0", "-define png:color-type=2"}) {
        SCOPED_TRACE(options);
        int status = -1;
        RunCommand(
            std::string("convert -size 19x11 gradient:#102030-#F0E0D0 -depth 16 ") + options + " " + dir.file("x.png"),
            &status);
        ASSERT_EQ(status, 0);
        RunCommand("pngtopnm " + dir.file("x.png") + " > " + dir.file("x.pnm"), &status);
        ASSERT_EQ(status, 0);
        const std::vector<uint8_t> pnm = ReadFileBytes(dir.file("x.pnm"));
        // The second byte of the magic tells P5 (grey) from P6 (colour).
        const bool grey = pnm[1] == '5';
        const size_t channels = grey ? 1 : 3;
        // The pixels are the last part of the file, so counting back from the end avoids parsing
        // the header: 418 bytes for grey, 1254 for colour.
        const size_t start = pnm.size() - 19 * 11 * 2 * channels;
        TDibGraphic g;
        DecodePng(ReadFileBytes(dir.file("x.png")), g);
        EXPECT_EQ(g.ImageFormat(), grey ? ifGray256 : ifTrueColor);
        int diff = 0;
        for (int i = 0; i < 19 * 11; ++i) {
            const uint32_t p = g.PixelColor(i % 19, i / 19);
            for (size_t c = 0; c < channels; ++c) {
                const size_t at = start + (size_t(i) * channels + c) * 2;
                // Samples above 8 bits are big-endian in PNM, so the high byte comes first.
                const uint32_t v = uint32_t(pnm[at]) * 256 + pnm[at + 1];
                // An integer form of the rounding. For v = 128 the sum is 65535 and gives 0, for v
                // = 129 it is 65790 and gives 1; the exact values are 0.498 and 0.502. The largest
                // v, 65535, gives 255.
                const uint32_t expected = (v * 255 + 32895) >> 16;
                // Channel 0 is red at shift 16, channel 1 green at 8 and channel 2 blue at 0.
                const uint32_t got = grey ? (p & 255) : (p >> (16 - 8 * c)) & 255;
                diff += got != expected;
            }
        }
        EXPECT_EQ(diff, 0);
    }
}

TEST(PngCodec, DamagedFilesKeepWhatWasReadOrRaise) {
    const auto bytes = EncodePng(Pattern(ifTrueColor, 256, 64), TPngEncodeOptions{0, false, false});
    TDibGraphic g;
    // Starts at 2 x 2, so the width of 256 further down shows that the damaged file did replace
    // the picture.
    g.NewImage(2, 2, ifTrueColor);
    // Cut inside the image data: the rows before the cut survive.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    const TPngDecodeResult r = DecodePng(cut, g);
    EXPECT_FALSE(r.Complete);
    // More than 10 rows shows that the data before the cut is used, and fewer than 64 that the
    // missing rows are not counted as decoded.
    EXPECT_GT(r.RowsDecoded, 10);
    EXPECT_LT(r.RowsDecoded, 64);
    EXPECT_EQ(g.Width(), 256);
    // Cut in the header, or not a PNG at all: an error, and the picture is left alone.
    TDibGraphic h;
    h.NewImage(2, 2, ifTrueColor);
    // 20 bytes cover the signature, the length and type of the first chunk, and the width, but not
    // the height.
    std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 20);
    EXPECT_THROW(DecodePng(header, h), EPngCodecError);
    EXPECT_THROW(DecodePng(std::vector<uint8_t>{1, 2, 3}, h), EPngCodecError);
    EXPECT_EQ(h.Width(), 2);
    const uint64_t saved = MaxPicturePixels();
    // 256 x 64 is 16384 pixels, well above this limit, so an undamaged file is refused for its
    // size alone.
    SetMaxPicturePixels(100);
    EXPECT_THROW(DecodePng(bytes, h), EPngCodecError);
    SetMaxPicturePixels(saved);
}

TEST(PngGraphic, StreamsThroughTheClass) {
    TPngGraphic p;
    p.Assign(Pattern(ifColor256, 9, 4));
    TMemoryStream s;
    p.SaveToStream(s);
    s.SetPosition(0);
    EXPECT_TRUE(TPngGraphic::Sniff(s));
    // Sniff must put the position back, because the load that follows reads from where the stream
    // stands.
    EXPECT_EQ(s.Position(), 0);
    TPngGraphic back;
    back.LoadFromStream(s);
    EXPECT_TRUE(SamePixels(p, back));
}

}  // namespace
}  // namespace vx
