// The format classes as the rest of the program meets them: through the registry, streams and the container.
#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "platform/codecs/format_table.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/codecs/ico_graphic.h"
#include "platform/codecs/tiff_graphic.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {
namespace {

// SetUp runs before each test, so registration is repeated within one process and has to tolerate
// that.
class FormatClasses : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltinGraphicFormats(); }
};

// Fills a picture by formula, so two calls with the same arguments give the same pixels. In true
// colour, pixel (2, 3) is 38, 93, 6, or 0x265D06. At the default size the components stay within a
// byte (at most 228, 186 and 72) and the 91 pixels all differ, few enough for a 256-colour palette
// to hold exactly. From a width of 15 on, x * 19 would pass 255.
TDibGraphic Picture(TImageFormat format, int w = 13, int h = 7) {
    TDibGraphic p;
    p.NewImage(w, h, format, nullptr, 96, 96);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (IsPaletteFormat(format))
                p.SetPixelIndex(x, y, (x * 3 + y * 7) % MaxPaletteEntries(format));
            else
                p.SetPixelColor(x, y, static_cast<uint32_t>((x * 19) << 16 | (y * 31) << 8 | (x * y)));
        }
    return p;
}

// Gives colours instead of palette indices, so pictures in different pixel formats can be
// compared.
std::vector<uint32_t> Colors(const TDibGraphic& p) {
    std::vector<uint32_t> out;
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) out.push_back(p.PixelColor(x, y));
    return out;
}

// Writes through the class registered for the extension: Assign hands it the picture, and its own
// SaveToStream decides which pixel format the file gets.
std::vector<uint8_t> Save(const std::string& ext, const TDibGraphic& picture) {
    std::unique_ptr<TDibGraphic> g = CreateGraphicForExtension(ext);
    EXPECT_TRUE(g) << ext;
    g->Assign(picture);
    TMemoryStream s;
    g->SaveToStream(s);
    return s.Bytes();
}

const char* const kOwnExtensions[] = {"TIF", "TIFF", "GIF", "BMP", "DIB", "RLE", "ICO", "PCX",
                                      "DCX", "PPM", "PGM", "PBM", "TGA"};

TEST_F(FormatClasses, RegisteredWithGifAmongTheExtensions) {
    const std::vector<std::string> list = GraphicExtensionList();
    for (const char* ext : kOwnExtensions) {
        // The list holds extensions with a leading dot, while FindGraphicFormat and
        // CreateGraphicForExtension are given them without one.
        EXPECT_NE(std::find(list.begin(), list.end(), std::string(".") + ext), list.end()) << ext;
        EXPECT_TRUE(IsSupportedImageFile(std::string("a.") + ext)) << ext;
    }
    // DIB and RLE are registered for reading only. The two names differ in letter case, so the
    // lookup has to ignore it.
    EXPECT_FALSE(IsWritableImageFormat("x.dib"));
    EXPECT_FALSE(IsWritableImageFormat("x.RLE"));
    EXPECT_TRUE(IsWritableImageFormat("x.gif"));
    EXPECT_EQ(FindGraphicFormat("BMP")->Description, "Bitmap file");
    EXPECT_EQ(FindGraphicFormat("ICO")->Description, "Windows icon");
}

// Each writable format round-trips each pixel format, keeping it where the format can hold it.
TEST_F(FormatClasses, RoundTripKeepsThePixelFormat) {
    struct Case {
        const char* ext;
        TImageFormat in, out;
    };
    // Input and output differ where the file cannot hold the input format: 16-colour TGA and
    // black-and-white GIF come back with 256 colours, a palette PPM and a 32-bit BMP as true
    // colour.
    const Case cases[] = {
        {"BMP", ifBlackWhite, ifBlackWhite}, {"BMP", ifColor16, ifColor16},     {"BMP", ifColor256, ifColor256},
        {"BMP", ifGray256, ifGray256},       {"BMP", ifTrueColor, ifTrueColor}, {"BMP", ifTrueColor32, ifTrueColor},
        {"PCX", ifBlackWhite, ifBlackWhite}, {"PCX", ifColor16, ifColor16},     {"PCX", ifColor256, ifColor256},
        {"PCX", ifTrueColor, ifTrueColor},   {"DCX", ifColor256, ifColor256},   {"DCX", ifTrueColor, ifTrueColor},
        {"TGA", ifGray256, ifGray256},       {"TGA", ifColor256, ifColor256},   {"TGA", ifTrueColor, ifTrueColor},
        {"TGA", ifColor16, ifColor256},      {"PPM", ifTrueColor, ifTrueColor}, {"PGM", ifGray256, ifGray256},
        {"PBM", ifBlackWhite, ifBlackWhite}, {"PPM", ifColor256, ifTrueColor},  {"ICO", ifColor16, ifColor16},
        {"ICO", ifTrueColor, ifTrueColor},   {"TIF", ifBlackWhite, ifBlackWhite}, {"TIF", ifGray16, ifGray16},
        {"TIF", ifGray256, ifGray256},       {"TIF", ifColor16, ifColor16},     {"TIF", ifColor256, ifColor256},
        {"TIF", ifTrueColor, ifTrueColor},   {"GIF", ifColor256, ifColor256},   {"GIF", ifBlackWhite, ifColor256},
    };
    for (const Case& c : cases) {
        const TDibGraphic in = Picture(c.in);
        const std::vector<uint8_t> bytes = Save(c.ext, in);
        std::unique_ptr<TDibGraphic> out = CreateGraphicForExtension(c.ext);
        TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
        out->LoadFromStream(s);
        EXPECT_EQ(out->ImageFormat(), c.out) << c.ext << " " << int(c.in);
        // The colours have to match even where the pixel format changed, since each changed format
        // still has room for them.
        EXPECT_EQ(Colors(*out), Colors(in)) << c.ext << " " << int(c.in);
    }
}

TEST_F(FormatClasses, SniffersKnowTheirOwnAndLeaveThePosition) {
    const TDibGraphic picture = Picture(ifColor256);
    for (const char* ext : {"TIF", "GIF", "BMP", "ICO", "PCX", "DCX", "PPM", "TGA", "PNG", "JPG"}) {
        // Four bytes of junk come before the file and the stream starts behind them, so a sniffer
        // that reads from the start of the stream instead of its current position fails.
        std::vector<uint8_t> bytes = {'j', 'u', 'n', 'k'};
        const std::vector<uint8_t> file = Save(ext, picture);
        bytes.insert(bytes.end(), file.begin(), file.end());
        for (const char* other : {"TIF", "GIF", "BMP", "ICO", "PCX", "DCX", "PPM", "TGA"}) {
            TMemoryStream s(bytes);
            s.SetPosition(4);
            const bool known = FindGraphicFormat(other)->Sniff(s);
            EXPECT_EQ(s.Position(), 4);
            // Exactly the file's own sniffer may accept it, which also keeps PCX and DCX apart.
            // PNG and JPG are written but are not among the sniffers tried, so for those two every
            // answer has to be no.
            EXPECT_EQ(known, std::string(ext) == other) << ext << " sniffed by " << other;
        }
        // A plain container finds the format by content alone.
        TMemoryStream s(file);
        TDibGraphic plain;
        plain.LoadFromStream(s);
        // Only the width is compared, because JPG does not keep exact colours.
        EXPECT_EQ(plain.Width(), picture.Width()) << ext;
    }
}

TEST_F(FormatClasses, TiffSoftwareCompressionPagesAndMemory) {
    vx::testing::TempDir dir;
    TTiffGraphic t;
    t.Assign(Picture(ifTrueColor));
    t.Software = kImageLibraryTiffSoftware;
    const std::string path = dir.file("s.tif");
    t.SaveToFile(path);
    const std::string info = codecs::testing::Run("tiffinfo '" + path + "' 2>/dev/null");
    // The expected text has a space before the line break, so trimming the tag would make this
    // fail.
    EXPECT_NE(info.find("Software: Lumoria - Professional Image Manager \n"), std::string::npos) << info;
    // No compression was set on this picture, so LZW is what the class chooses by itself.
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos);

    TTiffGraphic bw;
    bw.Assign(Picture(ifBlackWhite));
    // Group 4 codes only two-level images, hence the black-and-white picture.
    bw.Compression = tcGroup4;
    bw.SaveToFile(dir.file("bw.tif"));
    EXPECT_NE(codecs::testing::Run("tiffinfo '" + dir.file("bw.tif") + "' 2>/dev/null").find("CCITT Group 4"),
              std::string::npos);

    // The pages keep the order of the arguments: true colour first, black and white second.
    codecs::testing::Run("tiffcp '" + path + "' '" + dir.file("bw.tif") + "' '" + dir.file("two.tif") + "'");
    const std::vector<uint8_t> two = codecs::testing::ReadBytes(dir.file("two.tif"));
    TReadOnlyMemoryStream s(two.data(), static_cast<int64_t>(two.size()));
    EXPECT_EQ(TTiffGraphic::PageCount(s), 2);
    // Counting pages has to put the position back, because the load below uses the same stream.
    EXPECT_EQ(s.Position(), 0);
    TTiffGraphic last;
    // -1 picks the last page; the black-and-white format then proves which page was read.
    last.PageToLoad = -1;
    last.LoadFromStream(s);
    EXPECT_EQ(last.ImageFormat(), ifBlackWhite);
}

TEST_F(FormatClasses, GifFramesAndColourKey) {
    TGifGraphic g;
    TDibGraphic p = Picture(ifTrueColor);
    g.Assign(p);
    g.SetTransparent(true);
    // The key is the colour of a pixel that is really in the picture, so it has to survive the
    // reduction to a palette as well as the file.
    g.SetTransparentColor(PackedToColor(p.PixelColor(2, 3)));
    TMemoryStream s;
    g.SaveToStream(s);
    // Saving leaves the position behind the written bytes, so the stream is rewound before
    // loading.
    s.SetPosition(0);
    TGifGraphic back;
    back.LoadFromStream(s);
    EXPECT_EQ(back.FrameCount(), 1);
    EXPECT_TRUE(back.Transparent());
    EXPECT_EQ(back.TransparentColor(), PackedToColor(p.PixelColor(2, 3)));
    // Exact equality is possible for true colour because the 91 colours fit into one GIF palette.
    EXPECT_EQ(Colors(back), Colors(p));
}

TEST_F(FormatClasses, IconWithAPngEntryLoadsItsLargestImage) {
    vx::testing::TempDir dir;
    codecs::testing::WritePpm(dir.file("src.ppm"), codecs::testing::PatternRaster(300, 300, 24));
    // The source is larger than every requested icon size, so each entry is scaled down.
    codecs::testing::Run("convert '" + dir.file("src.ppm") + "' -define icon:auto-resize=32,256,16 '" +
                         dir.file("i.ico") + "'");
    TIconGraphic icon;
    icon.LoadFromFile(dir.file("i.ico"));
    ASSERT_EQ(icon.Width(), 256);
    ASSERT_EQ(icon.Height(), 256);
    std::vector<uint8_t> rgb;
    // Splits each packed colour into r, g, b bytes, the layout JudgeRgb returns.
    for (uint32_t c : Colors(icon)) rgb.push_back(c >> 16 & 255), rgb.push_back(c >> 8 & 255), rgb.push_back(c & 255);
    int index = 0;
    const std::string sizes = codecs::testing::Run("identify -format '%w\\n' '" + dir.file("i.ico") + "'");
    // Finds which entry is 256 wide, because the judge needs its index and the order in the file
    // is not taken for granted. With "32\n256\n16\n" the lines start at 0, 3 and 7, so index
    // becomes 1 and the loop ends at 10. A last line without a line break is taken to the end of
    // the text.
    for (size_t at = 0, i = 0; at < sizes.size(); ++i) {
        const size_t end = sizes.find('\n', at);
        if (sizes.substr(at, end - at) == "256") index = static_cast<int>(i);
        at = end == std::string::npos ? sizes.size() : end + 1;
    }
    EXPECT_EQ(rgb, codecs::testing::JudgeRgb(dir.file("i.ico"), 256, 256, std::to_string(index)));
}

TEST_F(FormatClasses, DamagedFilesRaiseThePictureLibrarysError) {
    for (const char* ext : kOwnExtensions) {
        // DIB and RLE cannot be written, so a BMP file stands in for them. The second letter is
        // tested because DCX also starts with D and has its own writer. Loading still goes through
        // the class for the original extension.
        std::vector<uint8_t> bytes = Save(ext[0] == 'D' && ext[1] == 'I' ? "BMP" : ext[0] == 'R' ? "BMP" : ext,
                                          Picture(ifTrueColor));
        // Half the file is enough to start decoding but not to finish, so the error has to come
        // from running out of data and reach the caller as EEnvisionError.
        bytes.resize(bytes.size() / 2);
        std::unique_ptr<TDibGraphic> g = CreateGraphicForExtension(ext);
        TMemoryStream s(bytes);
        EXPECT_THROW(g->LoadFromStream(s), EEnvisionError) << ext;
    }
}

}  // namespace
}  // namespace vx
