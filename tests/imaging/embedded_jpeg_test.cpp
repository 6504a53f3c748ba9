// The embedded-JPEG scan, the Photoshop class that uses it for its preview, and the fractal placeholder.
#include "imaging/embedded_jpeg.h"

#include <gtest/gtest.h>

#include <fstream>

#include "imaging/format_bridges.h"
#include "imaging/image_item_fixture.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/psp_writer.h"

namespace vx {
namespace {

using testing::Gradient;
using testing::ImageItemTest;
using testing::NewItem;

std::vector<uint8_t> Jpeg(int w, int h) {
    return EncodeJpeg(Gradient(w, h));
}

std::vector<uint8_t> Junk(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 13 % 251);  // no FF at all
    return b;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& what) {
    to.insert(to.end(), what.begin(), what.end());
}

// A JPEG whose first segment is an APP1 holding another JPEG, as camera previews carry their thumbnails.
std::vector<uint8_t> JpegHolding(const std::vector<uint8_t>& outer, const std::vector<uint8_t>& inner) {
    std::vector<uint8_t> b(outer.begin(), outer.begin() + 2);
    const size_t len = inner.size() + 2;
    for (uint8_t v : {uint8_t(0xFF), uint8_t(0xE1), uint8_t(len >> 8), uint8_t(len)}) b.push_back(v);
    Append(b, inner);
    b.insert(b.end(), outer.begin() + 2, outer.end());
    return b;
}

struct Scan {
    bool found;
    int64_t start, end;
    int width;
};

Scan ScanBytes(const std::vector<uint8_t>& bytes, int64_t minPixels, bool backward) {
    TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
    TDibGraphic target;
    target.NewImage(7, 7, ifTrueColor);
    int64_t start = 0, end = 0;
    const bool found = FindEmbeddedJpeg(s, start, end, target, minPixels, backward);
    return {found, start, end, target.Width()};
}

TEST(EmbeddedJpeg, FindsTheFirstCandidateAboveTheMinimumInEitherDirection) {
    const auto small = Jpeg(160, 120), big = Jpeg(400, 300), other = Jpeg(330, 250);
    std::vector<uint8_t> file = Junk(100);
    Append(file, small);
    Append(file, Junk(50));
    const int64_t bigAt = static_cast<int64_t>(file.size());
    Append(file, big);
    Append(file, Junk(50));
    const int64_t otherAt = static_cast<int64_t>(file.size());
    Append(file, other);
    Append(file, Junk(10));

    Scan s = ScanBytes(file, 76800, false);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.start, bigAt);
    EXPECT_EQ(s.end, bigAt + static_cast<int64_t>(big.size()));
    EXPECT_EQ(s.width, 400);
    s = ScanBytes(file, 0, false);
    EXPECT_EQ(s.width, 160);
    s = ScanBytes(file, 76800, true);
    EXPECT_EQ(s.start, otherAt);
    EXPECT_EQ(s.width, 330);
    // backward past the ones too small, to the first
    s = ScanBytes(file, 400 * 300, true);
    EXPECT_FALSE(s.found);
    s = ScanBytes(file, 330 * 250, true);
    EXPECT_EQ(s.start, bigAt);
}

// A failed scan, in either direction, ends and leaves the target as it was.
TEST(EmbeddedJpeg, FailuresEndAndLeaveTheTargetAlone) {
    std::vector<uint8_t> onlySmall = Junk(64);
    Append(onlySmall, Jpeg(160, 120));
    Append(onlySmall, Junk(64));
    const std::vector<uint8_t> whole = Jpeg(400, 300);
    std::vector<uint8_t> cut = Junk(64);
    cut.insert(cut.end(), whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    // longer than the limit: APP segments of zeros between start and end
    std::vector<uint8_t> huge(whole.begin(), whole.begin() + 2);
    for (int i = 0; i < 33; ++i) {
        for (uint8_t v : {0xFF, 0xE2, 0xFF, 0xFF}) huge.push_back(v);
        huge.insert(huge.end(), 65533, 0);
    }
    huge.insert(huge.end(), whole.begin() + 2, whole.end());
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
    } cases[] = {{"only a thumbnail", &onlySmall}, {"cut short", &cut}, {"over 2 MB", &huge}};
    const std::vector<uint8_t> none = Junk(3000);
    for (const Case& c : cases) {
        for (bool backward : {false, true}) {
            const Scan s = ScanBytes(*c.bytes, 76800, backward);
            EXPECT_FALSE(s.found) << c.name << backward;
            EXPECT_EQ(s.width, 7) << c.name << backward;
        }
    }
    for (bool backward : {false, true}) EXPECT_FALSE(ScanBytes(none, 0, backward).found);
}

// The thumbnail inside a preview ends the end-of-image search early; the preview still decodes whole.
TEST(EmbeddedJpeg, APreviewHoldingAThumbnailDecodesToItsOwnEnd) {
    std::vector<uint8_t> file = Junk(10);
    Append(file, JpegHolding(Jpeg(400, 300), Jpeg(16, 12)));
    const Scan s = ScanBytes(file, 76800, false);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.start, 10);
    EXPECT_EQ(s.width, 400);
}

// ImageMagick's file with a JPEG spliced into its image resources, as Photoshop stores its thumbnail.
std::vector<uint8_t> PsdWithThumbnail(const std::string& dir, const std::vector<uint8_t>& jpeg) {
    const std::string path = dir + "/plain.psd";
    int status = 0;
    testing::RunCommand("convert -size 500x400 gradient:red-blue -depth 8 '" + path + "'", &status);
    EXPECT_EQ(status, 0);
    std::vector<uint8_t> b = ReadFileBytes(path);
    auto be32 = [&](size_t at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; };
    const size_t resources = 30 + be32(26);
    std::vector<uint8_t> block = {'8', 'B', 'I', 'M', 0x04, 0x0C, 0, 0};
    const uint32_t n = static_cast<uint32_t>(jpeg.size());
    for (int s = 24; s >= 0; s -= 8) block.push_back(static_cast<uint8_t>(n >> s));
    Append(block, jpeg);
    if (block.size() % 2) block.push_back(0);
    const uint32_t length = be32(resources) + static_cast<uint32_t>(block.size());
    for (int i = 0; i < 4; ++i) b[resources + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(resources + 4), block.begin(), block.end());
    return b;
}

TEST_F(ImageItemTest, PhotoshopPreviewShowsOnlyAThumbnailAboveItsMinimum) {
    struct Case {
        int w, h;
        bool previewOnly;
        int expected;
    } cases[] = {{160, 120, true, 500}, {400, 300, true, 400}, {400, 300, false, 500}};
    for (const Case& c : cases) {
        const std::string path = File("thumb.psd");
        const std::vector<uint8_t> bytes = PsdWithThumbnail(dir.path().string(), Jpeg(c.w, c.h));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        auto item = NewItem(path);
        item->LoadImageAutoRotate(c.previewOnly, false);
        EXPECT_EQ(item->Picture()->ClassName(), "TEnPsdGraphic");
        EXPECT_FALSE(item->IsPlaceholder());
        EXPECT_EQ(item->Picture()->Width(), c.expected) << c.w << c.previewOnly;
    }
    // nothing happens for a file that is not there
    TEnPsdGraphic psd;
    psd.Preview = true;
    psd.LoadFromFile(File("absent.psd"));
    EXPECT_TRUE(psd.Empty());
}

// A Paint Shop Pro file with a 120 x 90 JPEG thumbnail composite over 200 x 150 layers: 10800 pixels are
// enough for its preview, and without the preview flag the layers show.
TEST_F(ImageItemTest, PaintShopProPreviewShowsItsJpegComposite) {
    using codecs::testing::Layer;
    const codecs::testing::PspWriter w(5, codecs::kPspRle);
    Layer back{0, 0, 200, 150};
    back.pixels.assign(200 * 150, codecs::RgbColor{10, 200, 30});
    const std::string path = File("layers.pspimage");
    const std::vector<uint8_t> bytes = w.File(200, 150, 24, {back}, {}, w.JpegComposite(Jpeg(120, 90), 120, 90, 1));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    for (bool previewOnly : {true, false}) {
        auto item = NewItem(path);
        item->LoadImageAutoRotate(previewOnly, false);
        EXPECT_EQ(item->Picture()->ClassName(), "TEnPspGraphic");
        EXPECT_EQ(item->Picture()->Width(), previewOnly ? 120 : 200);
    }
}

// A fractal file is never read: any ".stn" file, even an empty one, shows the built-in picture.
TEST_F(ImageItemTest, FractalFilesShowTheBuiltInPicture) {
    const std::string path = File("plant.stn");
    std::ofstream(path).put('x');
    auto item = NewItem(path);
    item->LoadImageAutoRotate(false, false);
    EXPECT_EQ(item->Picture()->ClassName(), "TStnGraphic");
    EXPECT_FALSE(item->IsPlaceholder());
    EXPECT_EQ(item->ImageSize(), "160x120");
}

}  // namespace
}  // namespace vx
