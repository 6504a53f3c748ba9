// EPS previews: the TIFF of a DOS EPS, EPSI previews written by hand and by ghostscript, and the refusals.
#include "platform/codecs/detail/eps_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_support.h"
#include "platform/codecs/eps_graphic.h"
#include "platform/codecs/tiff_graphic.h"

namespace vx {
namespace {

using codecs::ECodecError;

// Joins the sections behind a 30-byte header: 4 signature bytes, six 32-bit numbers (offset and
// length for PostScript, metafile and TIFF), then 2 closing bytes. The sections follow without
// gaps, so a 24-byte PostScript part with no metafile puts the TIFF at 30 + 24 = 54.
std::vector<uint8_t> DosEps(const std::vector<uint8_t>& ps, const std::vector<uint8_t>& wmf,
                            const std::vector<uint8_t>& tiff) {
    std::vector<uint8_t> out{0xC5, 0xD0, 0xD3, 0xC6};
    auto le32 = [&](uint32_t v) {
        // Lowest byte first, so 30 is stored as 1E 00 00 00.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t psAt = 30, wmfAt = psAt + static_cast<uint32_t>(ps.size()),
                   tiffAt = wmfAt + static_cast<uint32_t>(wmf.size());
    le32(psAt);
    le32(static_cast<uint32_t>(ps.size()));
    // An absent section gets offset 0 as well as length 0, not the place where it would have
    // started.
    le32(wmf.empty() ? 0 : wmfAt);
    le32(static_cast<uint32_t>(wmf.size()));
    le32(tiff.empty() ? 0 : tiffAt);
    le32(static_cast<uint32_t>(tiff.size()));
    out.push_back(0xFF);
    out.push_back(0xFF);
    out.insert(out.end(), ps.begin(), ps.end());
    out.insert(out.end(), wmf.begin(), wmf.end());
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

std::vector<uint8_t> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

TEpsGraphic Load(const std::vector<uint8_t>& bytes) {
    TReadOnlyMemoryStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    TEpsGraphic g;
    g.LoadFromStream(in);
    return g;
}

// Turns the outcome of a load into text, so one comparison checks both that the load failed and
// why. A load that succeeds gives "loaded", which matches no expected message.
std::string Message(const std::vector<uint8_t>& bytes) {
    try {
        Load(bytes);
    } catch (const EEnvisionError& e) {
        return e.what();
    }
    return "loaded";
}

TEST(EpsPreview, ADosEpsGivesItsTiffPreviewPixelForPixel) {
    TTiffGraphic tiff;
    tiff.NewImage(7, 5, ifTrueColor);
    // The factors keep each component in its own byte: the largest x gives 6 * 0x25 = 0xDE and the
    // largest y gives 4 * 0x33 = 0xCC, so nothing carries over. Swapped components, rows or
    // columns therefore change the colours.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) tiff.SetPixelColor(x, y, static_cast<uint32_t>(x * 0x250000 + y * 0x3300 + 0x11));
    TMemoryStream tiffBytes;
    tiff.SaveToStream(tiffBytes);
    const std::vector<uint8_t> eps =
        DosEps(Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 7 5\nshowpage\n"), {}, tiffBytes.Bytes());
    TReadOnlyMemoryStream sniff(eps.data(), static_cast<int64_t>(eps.size()));
    EXPECT_TRUE(TEpsGraphic::Sniff(sniff));
    const TEpsGraphic g = Load(eps);
    // The sizes are asserted, not just expected, so that a wrong size ends the test before pixels
    // outside the picture are read.
    ASSERT_EQ(g.Width(), 7);
    ASSERT_EQ(g.Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(g.PixelColor(x, y), tiff.PixelColor(x, y)) << x << "," << y;

    // The format is read only: saving a loaded preview has to throw.
    TMemoryStream out;
    TEpsGraphic copy = Load(eps);
    EXPECT_THROW(copy.SaveToStream(out), EEnvisionError);
}

TEST(EpsPreview, EpsiPreviewsAreGreyWithZeroWhite) {
    struct Case {
        const char* preview;
        int width, height;
        std::vector<uint32_t> greys;  // reading order
    };
    // The header numbers are width, height, bits per pixel and line count. In the first case 0x90
    // is 1001 in bits, giving black, white, white, black, and the low four bits only fill the
    // byte. In the third, 0x1B splits into 0, 1, 2, 3; the first three become 255, 170 and 85, and
    // the last is padding. The fourth case puts spaces between the hex digits, which must be
    // skipped.
    const Case cases[] = {
        {"%%BeginPreview: 4 2 1 2\n%90\n%F0\n%%EndPreview\n", 4, 2, {0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0, 0}},
        {"%%BeginPreview: 2 1 8 1\n%00FF\n%%EndPreview\n", 2, 1, {0xFFFFFF, 0}},
        {"%%BeginPreview: 3 1 2 1\n%1B\n%%EndPreview\n", 3, 1, {0xFFFFFF, 0xAAAAAA, 0x555555}},
        {"%%BeginPreview: 2 1 4 1\n%  F 0\n%%EndPreview\n", 2, 1, {0, 0xFFFFFF}},
    };
    for (const auto& c : cases) {
        const TEpsGraphic g = Load(Text(std::string("%!PS-Adobe-3.0 EPSF-3.0\n") + c.preview + "showpage\n"));
        ASSERT_EQ(g.Width(), c.width) << c.preview;
        ASSERT_EQ(g.Height(), c.height) << c.preview;
        // Runs on across rows, since the expected greys are one flat list.
        size_t i = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) EXPECT_EQ(g.PixelColor(x, y), c.greys[i++]) << c.preview << x;
    }
}

TEST(EpsPreview, GhostscriptsEpsiReadsAsDrawn) {
    if (!vx::testing::HaveProgram("ps2epsi")) GTEST_SKIP() << "ps2epsi missing";
    vx::testing::TempDir dir;
    // Black left half; the grey top-right square keeps ps2epsi from cropping the box to the black half.
    codecs::testing::WriteBytes(dir.file("t.ps"), Text("%!PS\n0 setgray 0 0 20 20 rectfill\n"
                                                       "0.5 setgray 38 18 2 2 rectfill\nshowpage\n"));
    codecs::testing::Run("ps2epsi '" + dir.file("t.ps") + "' '" + dir.file("t.epsi") + "'");
    const TEpsGraphic g = Load(codecs::testing::ReadBytes(dir.file("t.epsi")));
    ASSERT_EQ(g.Width(), 40);
    ASSERT_EQ(g.Height(), 20);
    EXPECT_EQ(g.PixelColor(5, 10), 0u);
    EXPECT_EQ(g.PixelColor(30, 10), 0xFFFFFFu);
    // PostScript counts y upwards, so the square at 38, 18 lands in the top two rows and the last
    // two columns. Half grey is about 0x80; the wide bounds leave room for how the tool converts
    // it.
    const uint32_t grey = g.PixelColor(39, 0) & 0xFF;
    EXPECT_GT(grey, 0x60u);
    EXPECT_LT(grey, 0xA0u);
}

TEST(EpsPreview, RefusesWhatHoldsNoPreviewOrPointsOutside) {
    EXPECT_EQ(Message(Text("%!PS-Adobe-3.0 EPSF-3.0\nshowpage\n")), "The EPS file holds no preview.");
    EXPECT_EQ(Message(DosEps(Text("%!PS-Adobe-3.0 EPSF-3.0\n"), {}, {})), "The EPS file holds no preview.");
    EXPECT_EQ(Message(DosEps(Text("%!PS"), {1, 0, 9, 0}, {})),
              "The EPS file holds only a metafile preview, which is not read.");
    std::vector<uint8_t> past = DosEps(Text("%!PS-Adobe-3.0 EPSF-3.0\n"), {}, {1, 2, 3, 4});
    // Byte 24 is the low byte of the TIFF length, after the signature and five 4-byte numbers. The
    // TIFF starts at 54 in a 58-byte file, so a length of 200 would end at 254.
    past[24] = 200;  // the TIFF length runs past the end
    EXPECT_THROW(Load(past), ECodecError);
    // The header promises 10000 bytes of samples and one follows.
    EXPECT_THROW(Load(Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BeginPreview: 100 100 8 1\n%00\n%%EndPreview\n")), ECodecError);
    // Three bits per pixel is not an accepted depth.
    EXPECT_THROW(Load(Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BeginPreview: 2 1 3 1\n%00\n%%EndPreview\n")), ECodecError);
    // The sides multiply to about 10^16 pixels, far beyond 32 bits, so a wrapped product must not
    // let this size through.
    EXPECT_THROW(Load(Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BeginPreview: 99999999 99999999 1 1\n%00\n")), ECodecError);
    const std::vector<uint8_t> good =
        Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BeginPreview: 4 2 1 2\n%90\n%F0\n%%EndPreview\n");
    // Calls the preview decoder directly, past the stream and the graphic class. The prefixes
    // begin with length zero, so the decoder also meets empty input.
    codecs::testing::ExpectTruncationsRefusedCleanly(
        good, [](const uint8_t* d, size_t n) { codecs::DecodeEpsiPreview(d, n); });
    // PostScript without the EPSF mark on its first line is not taken for an EPS file.
    for (const char* notEps : {"%!PS-Adobe-3.0\nshowpage\n", "GIF89a", ""}) {
        const std::vector<uint8_t> b = Text(notEps);
        TReadOnlyMemoryStream s(b.data(), static_cast<int64_t>(b.size()));
        EXPECT_FALSE(TEpsGraphic::Sniff(s)) << notEps;
    }
}

}  // namespace
}  // namespace vx
