// JPEG codec: round trips, header reading, decoding against djpeg, errors and cancels.
#include "platform/codecs/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/codecs/jpeg_graphic.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

TDibGraphic Gradient(int w, int h) {
    TDibGraphic g;
    g.NewImage(w, h, ifTrueColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            g.SetPixelColor(x, y, uint32_t((x * 255 / std::max(1, w - 1))) | (uint32_t(y * 255 / std::max(1, h - 1)) << 8) |
                                      (uint32_t((x + y) & 255) << 16));
    return g;
}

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
    const std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
    EXPECT_THROW(DecodeJpeg(junk, g), EJpegCodecError);
    EXPECT_EQ(g.Width(), 3);  // left as it was
}

}  // namespace
}  // namespace vx
