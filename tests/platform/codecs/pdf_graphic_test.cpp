// PDF pictures: the first page as pdftoppm draws it at 150 dpi, and clear errors for locked or broken files.
#include "platform/codecs/pdf_graphic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_support.h"

namespace vx {
namespace {

using codecs::testing::ReadBytes;

// Each test gets its own temporary directory with a freshly made two.pdf, so a test may add files
// without disturbing the others. Load and Error turn bytes into a picture or into the text of the
// failure.
class PdfGraphicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running. All three tools are required for each
        // test, even where one of them is not used.
        for (const char* tool : {"ps2pdf", "pdftoppm", "qpdf"})
            if (!vx::testing::HaveProgram(tool)) GTEST_SKIP() << tool << " missing";
        // Two A7-sized pages: a red square on the first, a blue one on the second.
        codecs::testing::WriteBytes(dir_.file("two.ps"), Text("%!PS\n<< /PageSize [210 298] >> setpagedevice\n"
                                                              "1 0 0 setrgbcolor 20 20 100 100 rectfill showpage\n"
                                                              "0 0 1 setrgbcolor 20 20 100 100 rectfill showpage\n"));
        codecs::testing::Run("ps2pdf '" + dir_.file("two.ps") + "' '" + dir_.file("two.pdf") + "'");
    }
    static std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }
    // The stream ends with this call, so the returned picture has to stand without it.
    static TPdfGraphic Load(const std::vector<uint8_t>& bytes) {
        TReadOnlyMemoryStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
        TPdfGraphic g;
        g.LoadFromStream(in);
        return g;
    }
    // Gives the message of an EEnvisionError, or "loaded" when there was none, which matches no
    // expected text. Exceptions of other types pass through and fail the test.
    static std::string Error(const std::vector<uint8_t>& bytes) {
        try {
            Load(bytes);
        } catch (const EEnvisionError& e) {
            return e.what();
        }
        return "loaded";
    }
    vx::testing::TempDir dir_;
};

TEST_F(PdfGraphicTest, TheFirstPageAsPdftoppmDrawsIt) {
    const std::vector<uint8_t> pdf = ReadBytes(dir_.file("two.pdf"));
    TReadOnlyMemoryStream sniff(pdf.data(), static_cast<int64_t>(pdf.size()));
    EXPECT_TRUE(TPdfGraphic::Sniff(sniff));
    const TPdfGraphic g = Load(pdf);
    // With -singlefile no page number is added to the name, so the result is judge.ppm.
    codecs::testing::Run("pdftoppm -r 150 -f 1 -l 1 -singlefile '" + dir_.file("two.pdf") + "' '" + dir_.file("judge") +
                         "'");
    const std::vector<uint8_t> ppm = ReadBytes(dir_.file("judge.ppm"));
    int w = 0, h = 0, max = 0, consumed = 0;
    // The %n is not counted in the result of sscanf, so 3 is full success. It stores the offset
    // just behind the maxval; one more byte, the newline, comes before the pixels.
    ASSERT_EQ(std::sscanf(reinterpret_cast<const char*>(ppm.data()), "P6 %d %d %d%n", &w, &h, &max, &consumed), 3);
    ASSERT_EQ(g.Width(), w);
    ASSERT_EQ(g.Height(), h);
    // 210 / 72 * 150 = 437.5, rounded up to 438.
    EXPECT_EQ(g.Width(), 438);  // 210 points at 150 dpi
    EXPECT_NEAR(g.XPelsPerMeter(), 150 / 0.0254, 1);
    const uint8_t* px = ppm.data() + consumed + 1;
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = g.PixelColor(x, y);
            const uint8_t* j = px + (static_cast<size_t>(y) * w + x) * 3;
            worst = std::max({worst, std::abs(static_cast<int>(c >> 16 & 0xFF) - j[0]),
                              std::abs(static_cast<int>(c >> 8 & 0xFF) - j[1]),
                              std::abs(static_cast<int>(c & 0xFF) - j[2])});
        }
    // A small difference is allowed for blending at the edges of the square.
    EXPECT_LE(worst, 2);
    // PostScript measures from the bottom left. The square covers 20 to 120 points, about 42 to
    // 250 pixels, so 100 pixels from the left and from the bottom lies inside it. The top left
    // corner stays white paper.
    EXPECT_EQ(g.PixelColor(100, h - 100), 0xFF0000u) << "the first page's red square";
    EXPECT_EQ(g.PixelColor(5, 5), 0xFFFFFFu);
    TMemoryStream out;
    TPdfGraphic copy = Load(pdf);
    // PDF pictures can only be read; saving raises an error.
    EXPECT_THROW(copy.SaveToStream(out), EEnvisionError);
}

TEST_F(PdfGraphicTest, LockedAndBrokenFilesGiveClearErrors) {
    codecs::testing::Run("qpdf --encrypt USER OWNER 256 -- '" + dir_.file("two.pdf") + "' '" + dir_.file("locked.pdf") +
                         "'");
    // rfind with position 0 returns 0 only if the message starts with this text, so whatever
    // follows it may vary.
    EXPECT_EQ(Error(ReadBytes(dir_.file("locked.pdf"))).rfind("The PDF document is locked with a password", 0), 0u);
    std::vector<uint8_t> cut = ReadBytes(dir_.file("two.pdf"));
    // The start of the file still looks like a PDF, but the cross-reference data at its end is
    // gone.
    cut.resize(200);
    EXPECT_EQ(Error(cut).rfind("The PDF document cannot be read", 0), 0u) << Error(cut);
    EXPECT_EQ(Error(Text("not a pdf at all")).rfind("The PDF document cannot be read", 0), 0u);
    const std::vector<uint8_t> png = Text("\x89PNG\r\n");
    TReadOnlyMemoryStream sniff(png.data(), static_cast<int64_t>(png.size()));
    EXPECT_FALSE(TPdfGraphic::Sniff(sniff));
}

TEST_F(PdfGraphicTest, AnOversizedPageIsDrawnAtTheResolutionThatFits) {
    const uint64_t saved = MaxPicturePixels();
    // At 150 dpi the page would have 438 x 621 = 271998 pixels. Fitting 10000 means scaling by
    // about 0.19, to roughly 84 x 119.
    SetMaxPicturePixels(100 * 100);
    const TPdfGraphic g = Load(ReadBytes(dir_.file("two.pdf")));
    SetMaxPicturePixels(saved);
    EXPECT_LE(static_cast<uint64_t>(g.Width()) * g.Height(), 100u * 100u);
    // The lower bound makes sure the page is not shrunk much further than the limit demands.
    EXPECT_GT(g.Width(), 60);
}

}  // namespace
}  // namespace vx
