#include "platform/codecs/detail/psd_format.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "codec_test_support.h"
#include "platform/codecs/detail/byte_io.h"

namespace vx::codecs {
namespace {

using testing::PatternRaster;
using testing::RgbOf;

void U16BE(ByteWriter& w, uint32_t v) {
    w.U8(static_cast<uint8_t>(v >> 8)), w.U8(static_cast<uint8_t>(v));
}
void U32BE(ByteWriter& w, uint32_t v) {
    U16BE(w, v >> 16), U16BE(w, v & 0xFFFF);
}

// A raw-coded 8-bit file of the given planes (each width * height bytes).
// With no planes it is left open after the compression field for run-length data, of one channel.
std::vector<uint8_t> HandPsd(PsdMode mode, int width, int height, const std::vector<std::vector<uint8_t>>& planes,
                             int depth = 8) {
    ByteWriter w;
    w.Append("8BPS", 4), U16BE(w, 1), w.Fill(0, 6);
    U16BE(w, static_cast<uint32_t>(std::max<size_t>(planes.size(), 1))), U32BE(w, static_cast<uint32_t>(height));
    U32BE(w, static_cast<uint32_t>(width)), U16BE(w, static_cast<uint32_t>(depth));
    U16BE(w, static_cast<uint32_t>(mode));
    U32BE(w, 0), U32BE(w, 0), U32BE(w, 0);
    U16BE(w, planes.empty() ? 1 : 0);
    for (const auto& p : planes) w.Append(p.data(), p.size());
    return w.Bytes();
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

// Every kind ImageMagick writes, against its own decode of the merged picture.
TEST(PsdFormat, ImageMagickFilesDecodeToItsPixels) {
    vx::testing::TempDir dir;
    const std::string src8 = dir.file("src.ppm");
    testing::WritePpm(src8, PatternRaster(23, 9, 24));
    const std::string src16 = dir.file("src16.png");
    testing::Run("convert -size 23x9 gradient:'#ff2000-#0010f0' -depth 16 '" + src16 + "'");
    const std::string out = dir.file("out.psd");
    struct Case {
        std::string source, options;
        int tolerance;
        bool judgeSource = false;  // ImageMagick cannot read the file back: judge the same conversion to PNG
    };
    const Case cases[] = {
        {src8, "-depth 8", 0},
        {src8, "-depth 8 -compress None", 0},
        {src8, "-monochrome -depth 1", 0},
        {src8, "-monochrome -depth 1 -compress None", 0},
        {src8, "-depth 8 -colorspace Gray", 0},
        {src8, "-colors 50 -type Palette -depth 8", 0, true},
        {src8, "-depth 8 -colorspace CMYK", 1},
        {src8, "-depth 8 -alpha set -channel A -evaluate set 50% +channel", 0, true},
        {src16, "-depth 16", 1},
        {src16, "-depth 16 -compress None", 1},
        {src16, "-depth 16 -colorspace Gray", 1},
        {src16, "-depth 16 -colorspace CMYK", 1},
        // a layer before the merged picture
        {src8, "-depth 8 \\( +clone \\) -insert 0", 0},
    };
    for (const Case& c : cases) {
        testing::Run("convert '" + c.source + "' " + c.options + " '" + out + "'");
        const std::vector<uint8_t> bytes = testing::ReadBytes(out);
        ASSERT_TRUE(SniffPsd(bytes.data(), bytes.size())) << c.options;
        std::string judge = out;
        if (c.judgeSource) {
            judge = dir.file("judge.png");
            testing::Run("convert '" + c.source + "' " + c.options + " '" + judge + "'");
        }
        const std::vector<uint8_t> judged = testing::JudgeRgb(judge, 23, 9);
        ASSERT_FALSE(judged.empty()) << c.options;
        EXPECT_LE(MaxDifference(RgbOf(DecodePsd(bytes.data(), bytes.size())), judged), c.tolerance) << c.options;
    }
}

TEST(PsdFormat, HandBuiltModesTakeTheirColours) {
    // Lab: white, black, and a strong red (L 54, a 81, b 70 is sRGB red, near enough).
    const auto lab = HandPsd(PsdMode::Lab, 3, 1, {{255, 0, 139}, {128, 128, 209}, {128, 128, 198}});
    const Raster l = DecodePsd(lab.data(), lab.size());
    EXPECT_LE(MaxDifference(RgbOf(l), {255, 255, 255, 0, 0, 0, 255, 0, 0}), 40);
    EXPECT_GE(l.Color(0, 0).g, 254);
    EXPECT_LE(l.Color(1, 0).g, 1);
    // Duotone and multichannel show their first channel as grey; the others are dropped.
    for (PsdMode mode : {PsdMode::Duotone, PsdMode::Multichannel}) {
        const auto bytes = HandPsd(mode, 2, 1, {{10, 200}, {99, 99}});
        const Raster r = DecodePsd(bytes.data(), bytes.size());
        EXPECT_EQ(r.bitsPerPixel, 8);
        EXPECT_EQ(r.Color(0, 0), (RgbColor{10, 10, 10}));
        EXPECT_EQ(r.Color(1, 0), (RgbColor{200, 200, 200}));
    }
    // CMYK stores 255 minus the ink: all 255 is paper white, full black ink is black.
    const auto cmyk = HandPsd(PsdMode::Cmyk, 2, 1, {{255, 255}, {255, 0}, {255, 255}, {255, 255}});
    const Raster c = DecodePsd(cmyk.data(), cmyk.size());
    EXPECT_EQ(c.Color(0, 0), (RgbColor{255, 255, 255}));
    EXPECT_EQ(c.Color(1, 0), (RgbColor{255, 0, 255}));
}

TEST(PsdFormat, HostileFilesAreRefused) {
    const std::vector<uint8_t> rgb = HandPsd(PsdMode::Rgb, 2, 2, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
    auto refused = [](std::vector<uint8_t> bytes, const char* what) {
        EXPECT_THROW(DecodePsd(bytes.data(), bytes.size()), ECodecError) << what;
    };
    auto patched = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> b = rgb;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    refused(patched(4, {0, 2}), "version 2");
    refused(patched(12, {0, 2}), "too few channels");
    refused(patched(12, {0, 99}), "too many channels");
    refused(patched(14, {0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}), "huge sides, few bytes");
    refused(patched(22, {0, 32}), "32 bits");
    refused(patched(24, {0, 5}), "unknown mode");
    refused(patched(26, {0xFF, 0xFF, 0xFF, 0xF0}), "colour data past the end");
    refused(patched(38, {0, 2}), "zip compression");
    refused(HandPsd(PsdMode::Indexed, 2, 1, {{0, 1}}), "indexed without palette");
    // run-length data whose row table claims more than is there, and a repeat overrunning its row
    std::vector<uint8_t> rle = HandPsd(PsdMode::Grey, 4, 1, {});
    for (uint8_t b : {0, 200}) rle.push_back(b);
    refused(rle, "row table past the end");
    rle.resize(rle.size() - 2);
    for (uint8_t b : {0, 2, 0xF0, 7}) rle.push_back(b);  // repeat 17 into a 4-byte row
    refused(rle, "repeat past the row");
    testing::ExpectTruncationsRefusedCleanly(rgb, [](const uint8_t* d, size_t n) { DecodePsd(d, n); });
}

TEST(PsdFormat, RunLengthRowsSpanExactlyTheirWidth) {
    std::vector<uint8_t> data = HandPsd(PsdMode::Grey, 5, 2, {});
    for (uint8_t v : {0, 3, 0, 7}) data.push_back(v);                     // rows of 3 and 7 bytes
    for (uint8_t v : {0xFC, 9, 0x80}) data.push_back(v);                  // repeat 5 of 9, then the no-op
    for (uint8_t v : {0x80, 0x04, 1, 2, 3, 4, 5}) data.push_back(v);      // no-op, then a literal of 5
    const Raster r = DecodePsd(data.data(), data.size());
    EXPECT_EQ(r.Color(4, 0), (RgbColor{9, 9, 9}));
    EXPECT_EQ(r.Color(0, 1), (RgbColor{1, 1, 1}));
    EXPECT_EQ(r.Color(3, 1), (RgbColor{4, 4, 4}));
    // a row one byte short of its width
    data[43] = 6;
    data.pop_back();
    EXPECT_THROW(DecodePsd(data.data(), data.size()), ECodecError);
}

}  // namespace
}  // namespace vx::codecs
