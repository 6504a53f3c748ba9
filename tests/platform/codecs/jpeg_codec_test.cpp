// JPEG codec: round trips, header reading, decoding against djpeg, errors and cancels.
#include "platform/codecs/jpeg_codec.h"

#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/codecs/jpeg_graphic.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Blue ramps along x, green along y, and red follows x + y modulo 256. At width 67, x = 33 gives
// 33 * 255 / 66 = 127. The max(1, ...) keeps a picture one pixel wide or high from dividing by
// zero.
TDibGraphic Gradient(int w, int h) {
    TDibGraphic g;
    g.NewImage(w, h, ifTrueColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g.SetPixelColor(x, y,
                            uint32_t((x * 255 / std::max(1, w - 1))) | (uint32_t(y * 255 / std::max(1, h - 1)) << 8) |
                                (uint32_t((x + y) & 255) << 16));
    return g;
}

// Returns the largest error of a single channel, not a sum or an average. The loops follow the
// size of a, so b must be at least as large; bits 24 and up are ignored.
int MaxDifference(const TDibGraphic& a, const TDibGraphic& b) {
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const uint32_t p = a.PixelColor(x, y), q = b.PixelColor(x, y);
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs(int((p >> s) & 255) - int((q >> s) & 255)));
        }
    return worst;
}

TEST(JpegCodec, RoundTripKeepsSizeAndIsClose) {
    const TDibGraphic src = Gradient(67, 45);
    TJpegEncodeOptions o;
    o.Quality = 95;
    // Full chroma resolution and high quality keep the loss small enough for the bound of 12
    // below.
    o.Subsampling = TJpegSubsampling::s444;
    const auto bytes = EncodeJpeg(src, o);
    const TJpegHeader h = ReadJpegHeader(bytes);
    EXPECT_EQ(h.Width, 67);
    EXPECT_EQ(h.Height, 45);
    EXPECT_EQ(h.Components, 3);
    EXPECT_FALSE(h.IsGrayscale);
    EXPECT_FALSE(h.Progressive);
    TDibGraphic back;
    DecodeJpeg(bytes, back);
    ASSERT_EQ(back.ImageFormat(), ifTrueColor);
    ASSERT_EQ(back.Width(), 67);
    EXPECT_LE(MaxDifference(src, back), 12);
}

TEST(JpegCodec, EmptyAndDamagedInputRaiseCodecErrors) {
    TDibGraphic g;
    g.NewImage(3, 3, ifTrueColor);
    EXPECT_THROW(ReadJpegHeader(nullptr, 0), EJpegCodecError);
    // A start-of-image marker and an APP0 marker whose two-byte length is cut after its first
    // byte, so the header can never be completed.
    const std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
    EXPECT_THROW(DecodeJpeg(junk, g), EJpegCodecError);
    EXPECT_EQ(g.Width(), 3);  // left as it was
}

// A cut stream still decodes as far as it goes, and says so; a whole one, followed by other bytes, does not.
TEST(JpegCodec, DataEndingBeforeTheEndOfImageIsMarked) {
    const auto bytes = EncodeJpeg(Gradient(64, 48));
    TDibGraphic g;
    EXPECT_FALSE(DecodeJpeg(bytes, g).PrematureEnd);
    std::vector<uint8_t> followed = bytes;
    // Bytes after the end-of-image marker must not count as a premature end.
    followed.insert(followed.end(), 100, 0x55);
    EXPECT_FALSE(DecodeJpeg(followed, g).PrematureEnd);
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 2 / 3));
    const TJpegHeader h = DecodeJpeg(cut, g);
    EXPECT_TRUE(h.PrematureEnd);
    // The picture keeps the full size from the header even though a third of the data is gone.
    EXPECT_EQ(g.Width(), 64);
}

TEST(JpegCodec, ProgressiveGreyAndScaledCoding) {
    const TDibGraphic src = Gradient(40, 24);
    TJpegEncodeOptions o;
    o.Progressive = true;
    const auto progressive = EncodeJpeg(src, o);
    EXPECT_TRUE(ReadJpegHeader(progressive).Progressive);
    // The last argument asks for grey output from a colour source, which gives a single component
    // in the file.
    const auto grey = EncodeJpeg(src, {}, {}, true);
    const TJpegHeader gh = ReadJpegHeader(grey);
    EXPECT_TRUE(gh.IsGrayscale);
    EXPECT_EQ(gh.Components, 1);
    TJpegDecodeOptions half;
    // Half scale turns 40 x 24 into 20 x 12.
    half.ScaleDenom = 2;
    TDibGraphic g;
    DecodeJpeg(progressive, g, half);
    EXPECT_EQ(g.Width(), 20);
    EXPECT_EQ(g.Height(), 12);
    // Indexed output: the library's quantiser, at most the colours asked for.
    TJpegDecodeOptions indexed;
    indexed.Output = TJpegOutput::Indexed;
    indexed.Colors = 16;
    DecodeJpeg(grey, g, indexed);
    EXPECT_EQ(g.ImageFormat(), ifColor256);
    // The format allows 256 entries, so the limit of 16 colours shows only in the indices: each
    // must be 0 to 15.
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) EXPECT_LT(g.PixelIndex(x, y), 16);
}

TEST(JpegCodec, ResolutionTravelsAsJfifDensity) {
    TDibGraphic src = Gradient(8, 8);
    // The two values differ so that swapped axes would be noticed. Unit 1 in JFIF means dots per
    // inch, so the numbers are stored unchanged.
    src.SetDpi(300, 150);
    const auto bytes = EncodeJpeg(src);
    const TJpegHeader h = ReadJpegHeader(bytes);
    EXPECT_EQ(h.DensityUnit, 1);
    EXPECT_EQ(h.XDensity, 300);
    EXPECT_EQ(h.YDensity, 150);
    TDibGraphic back;
    DecodeJpeg(bytes, back);
    EXPECT_EQ(back.DpiX(), 300);
    EXPECT_EQ(back.DpiY(), 150);
}

TEST(JpegCodec, CancelFromProgressKeepsTheRowsDecodedSoFar) {
    TDibGraphic src;
    // An all-white source makes decoded rows easy to tell from untouched ones, which are expected
    // to be 0.
    src.NewImage(64, 256, ifTrueColor);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 64; ++x) src.SetPixelColor(x, y, 0xFFFFFF);
    const auto bytes = EncodeJpeg(src);
    TDibGraphic dest;
    int calls = 0;
    auto cancel = [&](const TJpegProgress& p) {
        ++calls;
        EXPECT_TRUE(p.Decoding);
        // Throwing is how a progress callback cancels. The exception has to pass through the
        // decoder to the caller with its own type, not turned into a codec error.
        if (p.OutputScanline >= 64) throw EAbort("cancelled");
    };
    EXPECT_THROW(DecodeJpeg(bytes, dest, {}, cancel), EAbort);
    EXPECT_GT(calls, 1);
    // The destination already has its full height at the cancel: row 0 is decoded white, while row
    // 255 was never reached and reads as black.
    ASSERT_EQ(dest.Height(), 256);
    EXPECT_EQ(dest.PixelColor(10, 0), 0xFFFFFFu);
    EXPECT_EQ(dest.PixelColor(10, 255), 0u);
    // An exception from the row source of the encoder reaches the caller the same way.
    auto rows = [&](int y) -> const uint8_t* {
        if (y == 9) throw EAbort("stop");
        return src.ScanLine(y);
    };
    EXPECT_THROW(EncodeJpegRows(64, 256, TJpegInput::BGR, rows), EAbort);
}

TEST(JpegCodec, EncoderFailureAfterTheOutputGrewFreesItOnce) {
    // Noise compresses badly: the library's output passes its first buffer long before the failing row.
    TDibGraphic noise;
    noise.NewImage(512, 256, ifTrueColor);
    uint32_t seed = 12345;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            // A fixed seed gives the same noise on each run. The shift by 8 drops the low byte and
            // leaves a 24-bit colour.
            seed = seed * 1664525u + 1013904223u;
            noise.SetPixelColor(x, y, seed >> 8);
        }
    // Makes sure the premise holds: if the noise compressed to 64 KB or less, the failures below
    // might come before the output has grown.
    ASSERT_GT(EncodeJpeg(noise).size(), 65536u);
    // One failure well inside the picture and one on the very last row, both after much output has
    // been produced.
    for (const int failAt : {200, 255}) {
        auto rows = [&](int y) -> const uint8_t* {
            if (y == failAt) throw EAbort("stop");
            return noise.ScanLine(y);
        };
        EXPECT_THROW(EncodeJpegRows(512, 256, TJpegInput::BGR, rows), EAbort);
    }
    int calls = 0;
    auto cancel = [&](const TJpegProgress&) {
        // The same failure, raised from the progress callback instead of the row source. The count
        // of exactly 200 afterwards shows that the callback is not called again once it has
        // thrown.
        if (++calls == 200) throw EAbort("cancelled");
    };
    EXPECT_THROW(EncodeJpeg(noise, {}, cancel), EAbort);
    EXPECT_EQ(calls, 200);
}

TEST(JpegCodec, FramesAboveThePictureLimitAreRefusedBeforeDecoding) {
    const auto bytes = EncodeJpeg(Gradient(100, 100));
    const uint64_t saved = MaxPicturePixels();
    // 100 x 100 is 10000 pixels, just one above this limit. The source is built and encoded before
    // the limit drops, so only the decoder meets it.
    SetMaxPicturePixels(9999);
    TDibGraphic g;
    // A try block instead of EXPECT_THROW, because the error code is checked as well as the type.
    try {
        DecodeJpeg(bytes, g);
        ADD_FAILURE() << "no error";
    } catch (const EJpegCodecError& e) {
        EXPECT_EQ(e.Code(), JERR_IMAGE_TOO_BIG);
    }
    // Put back before the remaining checks, as the limit is not tied to this test and would affect
    // later pictures.
    SetMaxPicturePixels(saved);
    EXPECT_TRUE(g.Empty());
    // A width of zero is an error of its own; the callback has no row to offer.
    EXPECT_THROW(EncodeJpegRows(0, 5, TJpegInput::BGR, [](int) -> const uint8_t* { return nullptr; }), EJpegCodecError);
}

TEST(JpegGraphic, LoadsAndSavesThroughStreams) {
    TJpegGraphic j;
    j.Assign(Gradient(30, 20));
    j.Quality = 50;
    TMemoryStream low;
    j.SaveToStream(low);
    j.Quality = 100;
    TMemoryStream high;
    j.SaveToStream(high);
    EXPECT_LT(low.Size(), high.Size());
    // Saving leaves the stream at its end, so it is rewound before loading.
    high.SetPosition(0);
    TJpegGraphic back;
    back.LoadFromStream(high);
    EXPECT_EQ(back.Width(), 30);
    // The bound is looser than the 12 used above because only the quality is set here, not the
    // chroma subsampling.
    EXPECT_LE(MaxDifference(back, Gradient(30, 20)), 40);
    TDibGraphic grey;
    grey.NewImage(8, 8, ifGray256);
    // The grey format of the assigned picture alone decides that a greyscale file is written; no
    // option asks for it.
    j.Assign(grey);
    TMemoryStream g;
    j.SaveToStream(g);
    g.SetPosition(0);
    back.LoadFromStream(g);
    EXPECT_EQ(back.ImageFormat(), ifGray256);
    EXPECT_TRUE(back.Header().IsGrayscale);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Four-component streams written straight through libjpeg, stored as Adobe software does (inverted).
std::vector<uint8_t> FourComponentJpeg(J_COLOR_SPACE stored, const uint8_t cmyk[4]) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard handler ends the process on a fatal error, so no error path is needed here.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer itself. The pointer and size are final only after
    // jpeg_finish_compress, and the buffer is not released by jpeg_destroy_compress, hence the
    // free below.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 16;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // Reads in_color_space, so that must be set first. It also picks a stored colour space, which
    // the next call replaces.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, stored);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Set after jpeg_set_colorspace, because that call assigns this flag too.
    cinfo.write_Adobe_marker = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(16 * 4);
    for (int x = 0; x < 16; ++x) std::copy(cmyk, cmyk + 4, row.begin() + x * 4);
    // next_scanline is advanced by jpeg_write_scanlines, which ends the loop; the same row is sent
    // 16 times.
    while (cinfo.next_scanline < 16) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + size);
    free(out);
    return bytes;
}

TEST(JpegCodec, CmykAndYcckDecodeWithTheInvertedInkFormula) {
    // In the second case red is 200 + 128 - 255 = 73 = 0x49, while green (100 + 128 - 255) and
    // blue fall below zero and are clamped, giving 0x490000.
    const struct {
        uint8_t stored[4];  // C, M, Y, K as stored (255 = no ink)
        uint32_t bgr;       // red = max(C + K - 255, 0) and so on
    } cases[] = {
        {{200, 100, 50, 255}, 0xC86432},
        {{200, 100, 50, 128}, 0x490000},
        {{255, 255, 255, 0}, 0x000000},    // full black ink
        {{255, 255, 255, 255}, 0xFFFFFF},  // no ink
    };
    for (J_COLOR_SPACE space : {JCS_CMYK, JCS_YCCK}) {
        for (const auto& c : cases) {
            // The trace number joins both loop values: 4128 is JCS_CMYK (4) with a K of 128.
            SCOPED_TRACE(int(space) * 1000 + c.stored[3]);
            const auto bytes = FourComponentJpeg(space, c.stored);
            const TJpegHeader h = ReadJpegHeader(bytes);
            EXPECT_TRUE(h.IsCmyk);
            EXPECT_EQ(h.ColorSpace, space == JCS_YCCK ? TJpegColorSpace::YCCK : TJpegColorSpace::CMYK);
            TDibGraphic g;
            DecodeJpeg(bytes, g);
            const uint32_t p = g.PixelColor(7, 7);
            for (int s = 0; s < 24; s += 8)
                EXPECT_NEAR(int((p >> s) & 255), int((c.bgr >> s) & 255), 2) << std::hex << p;
        }
    }
}

}  // namespace
}  // namespace vx
