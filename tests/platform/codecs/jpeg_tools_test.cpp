// JPEG files made by Debian's cjpeg (and CMYK by ImageMagick) decode to the pixels the tools decode.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/codecs/jpeg_codec.h"
#include "platform/rtl/stream.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using testing::HaveProgram;
using testing::RunCommand;
using testing::TempDir;

// A busy 37 x 29 picture: odd sizes exercise the partial blocks.
void WritePpm(const std::string& path, int w, int h) {
    // Binary mode keeps the pixel bytes untouched. Red may pass 255 and wraps in the cast: x = 36,
    // y = 28 gives 336, stored as 80. Blue falls by 8 a row and is still 31 at the last row of a
    // 29-row picture.
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char px[3] = {static_cast<unsigned char>(x * 7 + y * 3), static_cast<unsigned char>((x * y) % 251),
                                         static_cast<unsigned char>(255 - y * 8)};
            out.write(reinterpret_cast<const char*>(px), 3);
        }
}

// P5 or P6 with maxval 255; returns rows of 1 or 3 bytes a pixel as the tool wrote them.
struct Pnm {
    // data holds w * h * channels bytes, top row first, without padding between rows.
    int w = 0, h = 0, channels = 0;
    std::vector<uint8_t> data;
};

Pnm ReadPnm(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    // The text header is short, so 64 bytes are enough to parse it. The copy also reaches past the
    // maxval, which keeps the stream from hitting its end and tellg from failing.
    std::string header(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    std::istringstream in(header);
    std::string magic;
    int maxval = 0;
    Pnm p;
    in >> magic >> p.w >> p.h >> maxval;
    p.channels = magic == "P6" ? 3 : 1;
    // Exactly one whitespace byte separates the maxval from the pixels. For "P6\n37 29\n255\n"
    // tellg gives 12 and the pixels start at 13. Skipping more whitespace could swallow pixel
    // bytes.
    const size_t offset = static_cast<size_t>(in.tellg()) + 1;
    p.data.assign(bytes.begin() + offset, bytes.end());
    return p;
}

// Our BGR rows against the tool's RGB (or grey) bytes: the number of differing samples.
int Differences(const TDibGraphic& g, const Pnm& p) {
    int diff = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const uint32_t c = g.PixelColor(x, y);
            if (p.channels == 1) {
                // In a grey picture the three channels are equal, so the low byte is enough.
                diff += (c & 255) != p.data[size_t(y) * p.w + x];
                continue;
            }
            const uint8_t* t = &p.data[(size_t(y) * p.w + x) * 3];
            // PixelColor keeps red in bits 16 to 23, while the tool writes red first, so t[0] is
            // compared with the highest of the three bytes.
            diff += (((c >> 16) & 255) != t[0]) + (((c >> 8) & 255) != t[1]) + ((c & 255) != t[2]);
        }
    return diff;
}

TEST(JpegTools, CjpegFilesDecodeLikeDjpeg) {
    // Both tools are needed: cjpeg makes the files and djpeg supplies the reference pixels.
    if (!HaveProgram("cjpeg") || !HaveProgram("djpeg")) GTEST_SKIP() << "libjpeg-turbo-progs missing";
    TempDir dir;
    const std::string ppm = dir.file("in.ppm");
    WritePpm(ppm, 37, 29);
    const struct {
        const char* name;
        const char* options;
        bool grey, progressive;
    } cases[] = {
        {"420", "-quality 85", false, false},
        {"444", "-quality 92 -sample 1x1", false, false},
        {"422", "-quality 75 -sample 2x1", false, false},
        {"grey", "-grayscale", true, false},
        {"progressive", "-progressive -quality 80", false, true},
        {"restart", "-restart 1 -optimize", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpg = dir.file(std::string(c.name) + ".jpg");
        const std::string ref = dir.file(std::string(c.name) + ".pnm");
        // Starts as a failure, so only a status of 0 that was really reported passes the checks
        // below.
        int status = -1;
        RunCommand("cjpeg " + std::string(c.options) + " -outfile " + jpg + " " + ppm, &status);
        ASSERT_EQ(status, 0);
        // With -pnm the tool writes P5 for a grey JPEG and P6 for a colour one, and ReadPnm takes
        // the channel count from that.
        RunCommand("djpeg -pnm -outfile " + ref + " " + jpg, &status);
        ASSERT_EQ(status, 0);
        const std::vector<uint8_t> bytes = ReadFileBytes(jpg);
        const TJpegHeader h = ReadJpegHeader(bytes);
        EXPECT_EQ(h.Width, 37);
        EXPECT_EQ(h.Height, 29);
        EXPECT_EQ(h.IsGrayscale, c.grey);
        EXPECT_EQ(h.Progressive, c.progressive);
        TDibGraphic g;
        DecodeJpeg(bytes, g);
        EXPECT_EQ(g.ImageFormat(), c.grey ? ifGray256 : ifTrueColor);
        const Pnm p = ReadPnm(ref);
        ASSERT_EQ(p.w, 37);
        // No tolerance: the inverse transform, the chroma upsampling and the colour conversion
        // must all agree with djpeg to the last bit.
        EXPECT_EQ(Differences(g, p), 0);
        if (c.grey) {
            // Forced to B,G,R the grey is copied into all three channels.
            TJpegDecodeOptions o;
            o.Output = TJpegOutput::BGR;
            TDibGraphic colour;
            DecodeJpeg(bytes, colour, o);
            EXPECT_EQ(colour.ImageFormat(), ifTrueColor);
            EXPECT_EQ(colour.PixelColor(5, 5), g.PixelColor(5, 5));
        }
    }
}

TEST(JpegTools, CmykFromImageMagickUsesTheInvertedInkFormula) {
    if (!HaveProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    TempDir dir;
    const std::string ppm = dir.file("in.ppm");
    WritePpm(ppm, 37, 29);
    const std::string jpg = dir.file("cmyk.jpg");
    int status = -1;
    RunCommand("convert " + ppm + " -colorspace CMYK -quality 90 " + jpg, &status);
    ASSERT_EQ(status, 0);
    // ImageMagick's own decode of the ink values (it undoes the Adobe inversion).
    RunCommand("convert " + jpg + " -depth 8 cmyk:" + dir.file("ink.raw"), &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> ink = ReadFileBytes(dir.file("ink.raw"));
    // The raw file has no header, so its length is the only check that it holds 37 x 29 pixels of
    // four bytes.
    ASSERT_EQ(ink.size(), 37u * 29u * 4u);
    const std::vector<uint8_t> bytes = ReadFileBytes(jpg);
    const TJpegHeader h = ReadJpegHeader(bytes);
    EXPECT_TRUE(h.IsCmyk);
    EXPECT_EQ(h.Components, 4);
    TDibGraphic bgr, bgrk;
    DecodeJpeg(bytes, bgr);
    TJpegDecodeOptions o;
    // BGRK output keeps the stored K in the fourth byte, next to the same B, G and R that the
    // plain decode gives.
    o.Output = TJpegOutput::BGRK;
    DecodeJpeg(bytes, bgrk, o);
    ASSERT_EQ(bgr.ImageFormat(), ifTrueColor);
    ASSERT_EQ(bgrk.ImageFormat(), ifTrueColor32);
    int worst = 0;
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 37; ++x) {
            // Here 0 is no ink and 255 is full ink. With C = 55 and K = 127 red is 255 - 55 - 127
            // = 73, the same as stored values of 200 and 128 give.
            const uint8_t* i = &ink[(size_t(y) * 37 + x) * 4];
            // Stored values are 255 - ink; channel = max(stored ink + stored K - 255, 0) = max(255 - ink - K, 0).
            const int r = std::max(255 - i[0] - i[3], 0), g = std::max(255 - i[1] - i[3], 0),
                      b = std::max(255 - i[2] - i[3], 0);
            const uint32_t c = bgr.PixelColor(x, y);
            worst = std::max({worst, std::abs(int((c >> 16) & 255) - r), std::abs(int((c >> 8) & 255) - g),
                              std::abs(int(c & 255) - b)});
            EXPECT_EQ(bgrk.PixelColor(x, y), c);
            // The fourth byte is K as stored in the file, so it is the inverse of the ink value
            // the tool reports.
            EXPECT_EQ(bgrk.ScanLine(y)[x * 4 + 3], 255 - i[3]);
        }
    // The formula is plain integer arithmetic, so not even a difference of one is allowed.
    EXPECT_EQ(worst, 0);
}

}  // namespace
}  // namespace vx
