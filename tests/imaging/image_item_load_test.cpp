// Loading pictures into image items: placeholders, attempts, GIF frames, resolution, format registration.
#include <fstream>

#include "framework/settings_store.h"
#include "imaging/image_item.h"
#include "imaging/image_item_fixture.h"
#include "imaging/image_library.h"
#include "platform/codecs/gif_graphic.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {
namespace {

using testing::ImageItemTest;
using testing::NewItem;

// A placeholder is white with a red cross corner to corner.
void ExpectPlaceholder(const TDibGraphic& p) {
    // A failed ASSERT in a helper leaves only the helper, and the calling test goes on. Here it
    // prevents the pixel reads when the size is wrong.
    ASSERT_EQ(p.Width(), 100);
    ASSERT_EQ(p.Height(), 100);
    EXPECT_EQ(p.PixelColor(50, 50), ColorToPacked(clRed));
    // Points with x + y = 100 lie on the second diagonal; (50, 50) is on both and (5, 50) on
    // neither.
    EXPECT_EQ(p.PixelColor(98, 2), ColorToPacked(clRed));
    EXPECT_EQ(p.PixelColor(5, 50), ColorToPacked(clWhite));
}

TEST_F(ImageItemTest, MissingFileGivesNotExistPlaceholder) {
    auto item = NewItem(File("absent.jpg"));
    TDibGraphic picture;
    // A missing file makes the call return false, yet the picture is still filled with the
    // placeholder. The load through the item below also keeps the reason.
    EXPECT_FALSE(LoadImageFromFile(item.get(), picture, item->FileName(), 3));
    ExpectPlaceholder(picture);

    item->LoadImageAutoRotate(false, false);
    ExpectPlaceholder(*item->Picture());
    EXPECT_TRUE(item->IsPlaceholder());
    EXPECT_EQ(item->PlaceholderReason(), "not exist");
    EXPECT_EQ(item->ImageSize(), "100x100");
}

TEST_F(ImageItemTest, EmptyJpegFailsItsAttemptsAndGivesInvalidSize) {
    const std::string path = File("empty.jpg");
    std::ofstream(path).close();
    auto item = NewItem(path);
    // Gives the item a graphic first, because the next line dereferences Picture().
    CreateGraphicForFile(*item, path);
    // The file exists, so the result is true even though only a placeholder came out. Callers have
    // to ask IsPlaceholder to tell.
    EXPECT_TRUE(LoadImageFromFile(item.get(), *item->Picture(), path, 3));
    ExpectPlaceholder(*item->Picture());
    EXPECT_TRUE(item->IsPlaceholder());
    EXPECT_EQ(item->PlaceholderReason(), "invalid size");
}

TEST_F(ImageItemTest, LoadsJpegAndKeepsALoadedPicture) {
    const std::string path = File("photo.jpg");
    testing::WriteJpeg(path, 40, 30);
    auto item = NewItem(path);
    item->LoadImageAutoRotate(false, false);
    EXPECT_EQ(item->Picture()->ClassName(), "TJpegGraphic");
    EXPECT_FALSE(item->IsPlaceholder());
    EXPECT_EQ(item->ImageSize(), "40x30");
    EXPECT_EQ(item->FileSize(), std::filesystem::file_size(path));
    EXPECT_GT(item->FileStamp(), 0);

    // A second load keeps the pixels and only refreshes the size text.
    TDibGraphic* before = item->Picture();
    item->SetImageSize("");
    // With the file gone and the size text cleared, a load that went to disk would end in a
    // placeholder, so 40x30 can only come from the pixels in memory.
    std::filesystem::remove(path);
    item->LoadImage(false, false, true);
    EXPECT_EQ(item->Picture(), before);
    EXPECT_EQ(item->ImageSize(), "40x30");

    item->UnloadImage();
    EXPECT_FALSE(item->IsPictureLoaded());
    item->LoadImage(false, false, false);
    EXPECT_TRUE(item->IsPlaceholder());  // loads again: the file is gone now
}

// The file stops after 14 bytes, so it is named as a PNG but holds no pixels. The failed load must
// end in the placeholder without an exception reaching the caller.
TEST_F(ImageItemTest, DamagedFileEndsInPlaceholder) {
    const std::string path = File("cut.png");
    testing::WriteJpeg(File("photo.jpg"));
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H'};
    WriteFileAtomic(path, bytes);
    auto item = NewItem(path);
    item->LoadImageAutoRotate(false, false);
    ExpectPlaceholder(*item->Picture());
    EXPECT_TRUE(item->IsPlaceholder());
}

// GIFs of several frames show the middle frame: count / 2 rounded, halves to even, at least 1.
TEST_F(ImageItemTest, AnimatedGifShowsTheMiddleFrame) {
    if (!testing::HaveProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const char* colours[] = {"red", "lime", "blue", "yellow", "white"};
    const TColor values[] = {clRed, clLime, clBlue, RGB(255, 255, 0), clWhite};
    // The shown number is a zero-based index into the colours. 2 / 2 = 1 gives lime, 3 / 2 = 1.5
    // rounds to 2 and 5 / 2 = 2.5 goes to the even 2, both blue.
    struct Case {
        int frames, shown;
    } cases[] = {{2, 1}, {3, 2}, {5, 2}};
    for (const Case& c : cases) {
        const std::string path = File("anim" + std::to_string(c.frames) + ".gif");
        std::string cmd = "convert -delay 10";
        for (int i = 0; i < c.frames; ++i) cmd += std::string(" -size 8x8 xc:") + colours[i];
        int status = 0;
        testing::RunCommand(cmd + " '" + path + "'", &status);
        ASSERT_EQ(status, 0);
        auto item = NewItem(path);
        item->LoadImageAutoRotate(false, false);
        ASSERT_FALSE(item->IsPlaceholder()) << c.frames;
        EXPECT_EQ(item->Picture()->PixelColor(4, 4), ColorToPacked(values[c.shown])) << c.frames << " frames";
    }
}

TEST_F(ImageItemTest, ResolutionFromExifOnlyWhenTheSettingAsks) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string path = File("res.jpg");
    testing::WriteJpeg(path);
    int status = 0;
    testing::RunCommand(
        "exiftool -q -overwrite_original -EXIF:ResolutionUnit=cm -EXIF:XResolution=118 -EXIF:YResolution=118 '" + path +
            "'",
        &status);
    ASSERT_EQ(status, 0);
    {
        auto item = NewItem(path);
        item->LoadImageAutoRotate(false, false);
        EXPECT_NE(item->Picture()->DpiX(), 300);  // the setting is 0 by default
    }
    // The reset has to follow the write, so that the next load takes the new value. A new item is
    // used because one that is loaded keeps its picture.
    WriteRegistryValue("", "ReadResolution", Variant(1));
    ResetReadResolutionSetting();
    auto item = NewItem(path);
    item->LoadImageAutoRotate(false, false);
    // 118 dots per cm times 2.54 is 299.72, rounded to 300.
    EXPECT_EQ(item->Picture()->DpiX(), 300);  // 118 dots per cm
    EXPECT_EQ(item->Picture()->DpiY(), 300);
}

TEST_F(ImageItemTest, TiffOfTheEos1dsTakesTheCr2ClassOnlyWhenOneIsRegistered) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string path = File("eos.tif");
    TTiffGraphic tiff;
    TDibGraphic g = testing::Gradient(8, 8);
    tiff.Assign(g);
    tiff.SaveToFile(path);
    int status = 0;
    testing::RunCommand("exiftool -q -overwrite_original -Model='Canon EOS-1DS' '" + path + "'", &status);
    ASSERT_EQ(status, 0);

    auto item = NewItem(path);
    CreateGraphicForFile(*item, path);
    // No CR2 class is registered yet, so the camera model in the file changes nothing.
    EXPECT_EQ(item->Picture()->ClassName(), "TTiffGraphic");

    // Only the class name differs from the base, which is all the test needs to see which class
    // was picked.
    struct TFakeRaw : TDibGraphic {
        std::string ClassName() const override { return "TFakeRaw"; }
    };
    RegisterGraphicFormat(
        "CR2", "Canon RAW v2 file", [] { return std::make_unique<TFakeRaw>(); }, true);
    CreateGraphicForFile(*item, path);
    EXPECT_EQ(item->Picture()->ClassName(), "TFakeRaw");
    // Saved from the same graphic but without the camera tag: a registered CR2 class isn't enough
    // on its own.
    const std::string other = File("plain.tif");
    tiff.SaveToFile(other);
    CreateGraphicForFile(*item, other);
    EXPECT_EQ(item->Picture()->ClassName(), "TTiffGraphic");
    // The format table outlives the test, so an entry left here would change what later tests in
    // the same run see.
    UnregisterGraphicFormat("CR2");
}

TEST_F(ImageItemTest, ExtensionListsAnswerWhateverTheCase) {
    EXPECT_FALSE(IsWritableImageFormat("x.jfif"));
    EXPECT_FALSE(IsWritableImageFormat("x.Psd"));
    EXPECT_TRUE(IsWritableImageFormat("x.gif"));
    EXPECT_TRUE(IsSupportedImageFile("x.jPg"));
    EXPECT_TRUE(IsSupportedImageFile("x.ICO"));
    EXPECT_FALSE(IsSupportedImageFile("x.nef"));  // no RAW converter here
    EXPECT_FALSE(IsSupportedImageFile("x.pdf"));
    EXPECT_EQ(LoadOnlyExtensions().size(), 22u);
    EXPECT_EQ(CompanionExtensions().front(), ".THM");
}

TEST_F(ImageItemTest, PdfIsRegisteredOnlyWhenTheSettingAsks) {
    // Clears a PDF entry an earlier test may have left, so the first check depends on the setting
    // alone.
    UnregisterGraphicFormat("PDF");
    // The setting is not a plain zero or non-zero switch: 2 leaves PDF out, while 1 below brings
    // it in.
    WriteRegistryValue("", "PDFSupport", Variant(2));
    RegisterGraphicFormats();
    EXPECT_FALSE(IsSupportedImageFile("x.PDF"));
    WriteRegistryValue("", "PDFSupport", Variant(1));
    RegisterGraphicFormats();
    EXPECT_TRUE(IsSupportedImageFile("x.pdf"));
    UnregisterGraphicFormat("PDF");
    RegisterGraphicFormats();
}

}  // namespace
}  // namespace vx
