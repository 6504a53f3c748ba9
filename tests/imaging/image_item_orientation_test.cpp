// Turning pictures by their EXIF orientation (only a file with an Exif directory has one to follow), the orientation
// after a turn, and the embedded thumbnail.
#include <filesystem>

#include "framework/settings_store.h"
#include "imaging/image_item_fixture.h"
#include "platform/codecs/tiff_graphic.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {
namespace {

using testing::ImageItemTest;
using testing::NewItem;

// White, 40 x 30, with a red 10 x 10 block in its top-right corner.
TDibGraphic Marked() {
    TDibGraphic g;
    g.NewImage(40, 30, ifTrueColor);
    // The block sits in one corner of an oblong picture, so the width shows whether it was turned
    // and the block shows which way.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) g.SetPixelColor(x, y, ColorToPacked(x >= 30 && y < 10 ? clRed : clWhite));
    return g;
}

// JPEG changes colours slightly, so an exact match with clRed could fail. (254, 0, 0) passes,
// while white fails on green and blue.
bool Reddish(uint32_t packed) {
    const TColor c = PackedToColor(packed);
    return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
}

class OrientationTest : public ImageItemTest {
protected:
    void SetUp() override {
        ImageItemTest::SetUp();
        // Skipping in SetUp keeps the test bodies from running, so they can use exiftool without
        // asking for it again.
        if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    }
    std::string Exiftool(const std::string& args, const std::string& file) {
        int status = 0;
        std::string out = testing::RunCommand("exiftool " + args + " '" + file + "'", &status);
        EXPECT_EQ(status, 0) << args;
        return out;
    }
    std::string MarkedJpeg(const std::string& name, int orientation) {
        TJpegGraphic jpeg;
        TDibGraphic g = Marked();
        jpeg.Assign(g);
        jpeg.Quality = 95;
        jpeg.SaveToFile(File(name));
        // The date puts an Exif directory into the file, without which the orientation would not
        // be followed. Only tags change; the pixels stay 40 x 30 as stored.
        Exiftool("-q -overwrite_original -n -DateTimeOriginal='2005:03:07 10:00:00' -Orientation=" +
                     std::to_string(orientation),
                 File(name));
        return File(name);
    }
};

TEST_F(OrientationTest, TurnsOnLoadOnlyWhenTheSettingAsks) {
    const std::string path = MarkedJpeg("a.jpg", 8);  // "Clockwise 90°": turned 270 on load
    auto plain = NewItem(path);
    plain->LoadImageAutoRotate(false, false);
    EXPECT_EQ(plain->ImageSize(), "40x30");  // the root default is 0

    WriteRegistryValue("", "AutoRotateOnOpen", Variant(1));
    auto turned = NewItem(path);
    turned->LoadImageAutoRotate(false, false);
    ASSERT_EQ(turned->Picture()->Width(), 30);
    // A 270 degree turn sends (x, y) to (y, 39 - x), so the block at x 30 to 39, y 0 to 9 lands at
    // x 0 to 9, y 0 to 9.
    EXPECT_TRUE(Reddish(turned->Picture()->PixelColor(3, 3)));  // top right went to top left

    // Undoing the turn goes the other way: from the file as stored, top right to bottom right.
    auto undo = NewItem(path);
    // AutoRotateOnOpen is still 1, but this plain load leaves the pixels as stored, so the call
    // below makes the only turn.
    undo->LoadImage(false, false, false);
    undo->AutoRotateByExif(false, -1, false, false);
    ASSERT_EQ(undo->Picture()->Width(), 30);
    // The opposite turn sends (x, y) to (29 - y, x), which puts the block at x 20 to 29, y 30 to
    // 39.
    EXPECT_TRUE(Reddish(undo->Picture()->PixelColor(26, 36)));
}

TEST_F(OrientationTest, RawFilesTurnByDefault) {
    TTiffGraphic tiff;
    TDibGraphic g = Marked();
    tiff.Assign(g);
    tiff.SaveToFile(File("r.tif"));
    Exiftool("-q -overwrite_original -n -DateTimeOriginal='2005:03:07 10:00:00' -Orientation=6", File("r.tif"));
    // Written and tagged as a TIFF first, then renamed. The content is still TIFF, which is why
    // the CR2 entry below can use TTiffGraphic.
    std::filesystem::rename(File("r.tif"), File("r.cr2"));
    RegisterGraphicFormat("CR2", "Canon RAW v2 file", NewGraphic<TTiffGraphic>, true);
    auto raw = NewItem(File("r.cr2"));
    raw->LoadImageAutoRotate(false, false);
    EXPECT_EQ(raw->Picture()->Width(), 30);  // "Raw" "AutoRotateOnOpen" defaults to 1
    UnregisterGraphicFormat("CR2");
    auto jpeg = NewItem(MarkedJpeg("j.jpg", 6));
    jpeg->LoadImageAutoRotate(false, false);
    EXPECT_EQ(jpeg->Picture()->Width(), 40);
}

TEST_F(OrientationTest, OrientationAfterATurn) {
    const std::string path = MarkedJpeg("a.jpg", 1);
    // By these cases 0, 90, 180 and 270 degrees are written as 1, 8, 3 and 6. Set: 450 - 360 = 90
    // gives 8, while 45.5 is no quarter turn and leaves 6 alone. Turned: 8 is 90, plus 180 is 270,
    // giving 6; 6 is 270, plus 270 is 540, less 360 is 180, giving 3. The mirrored 5 counts as 0
    // and comes out as 1.
    struct Case {
        int start;
        bool relative;
        double angle;
        int expected;
    } cases[] = {{1, false, 450, 8}, {3, false, 180, 3}, {6, false, 45.5, 6}, {1, true, 90, 8},
                 {3, true, -90, 8},  {8, true, 180, 6},  {6, true, 270, 3},   {5, true, 0, 1}};
    for (const Case& c : cases) {
        Exiftool("-q -overwrite_original -n -Orientation=" + std::to_string(c.start), path);
        auto item = NewItem(path);
        item->UpdateExifOrientation(c.relative, false, c.angle);
        EXPECT_EQ(Exiftool("-s3 -n -Orientation", path), std::to_string(c.expected) + "\n")
            << c.start << (c.relative ? " turned " : " set ") << c.angle;
    }
}

TEST_F(OrientationTest, SavingWithExifRebuildsTheThumbnailUpright) {
    const std::string path = MarkedJpeg("a.jpg", 6);
    auto item = NewItem(path);
    item->LoadImage(false, false, false);
    // The item's name decides where the file is written; the path passed to the save is the
    // original picture.
    item->SetFileName(File("out.jpg"));
    ASSERT_TRUE(item->SaveImageAs(path, "", 90, true, false, false));
    EXPECT_EQ(Exiftool("-s3 -n -Orientation", File("out.jpg")), "1\n");
    TDibGraphic thumbnail;
    ASSERT_TRUE(item->ReadEmbeddedThumbnail(thumbnail));
    EXPECT_EQ(thumbnail.Width(), 160);
    EXPECT_EQ(thumbnail.Height(), 120);
    // A fresh read of the written file finds it too.
    auto reread = NewItem(File("out.jpg"));
    TDibGraphic again;
    ASSERT_TRUE(reread->ReadEmbeddedThumbnail(again));
    EXPECT_EQ(again.Width(), 160);
    // The thumbnail is the 40 x 30 picture enlarged 4 times, so the block covers x 120 to 159 and
    // y 0 to 39.
    EXPECT_TRUE(Reddish(again.PixelColor(150, 5)));  // the picture as shown: saved upright
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(OrientationTest, TurningTheOrientationTurnsTheEmbeddedThumbnail) {
    const std::string path = MarkedJpeg("a.jpg", 1);
    {
        auto writer = NewItem(path);
        writer->LoadImage(false, false, false);
        ASSERT_TRUE(writer->SaveToOwnFile(90, "", true, false, false));  // rebuilds a 160 x 120 thumbnail
    }
    auto item = NewItem(path);
    item->UpdateExifOrientation(true, true, 90);
    EXPECT_EQ(Exiftool("-s3 -n -Orientation", path), "8\n");
    TDibGraphic thumbnail;
    ASSERT_TRUE(NewItem(path)->ReadEmbeddedThumbnail(thumbnail));
    EXPECT_EQ(thumbnail.Width(), 120);  // turned with the picture's new orientation
    EXPECT_EQ(thumbnail.Height(), 160);
    // The item's own thumbnail shows the picture as displayed.
    TJpegGraphic own;
    // Loading reads from the stream's current position, so it goes back to the start first.
    item->ThumbData().SetPosition(0);
    own.LoadFromStream(item->ThumbData());
    EXPECT_EQ(own.Width(), 160);
    EXPECT_EQ(own.Height(), 120);
}

TEST_F(OrientationTest, ThumbnailOfATHMCompanionIsWrittenInOneReplacement) {
    const std::string photo = MarkedJpeg("c.jpg", 1);
    const std::string thm = MarkedJpeg("c.THM", 1);
    Exiftool("-q -overwrite_original -Artist=Kept", thm);
    auto item = NewItem(photo);
    TDibGraphic small;
    // The size differs from the companion's 40 x 30, so the check below shows that the pixels were
    // replaced, while the Artist tag shows that the metadata was kept.
    small.NewImage(16, 12, ifTrueColor);
    item->WriteEmbeddedThumbnail(small);
    EXPECT_EQ(Exiftool("-s3 -Artist -ImageSize", thm), "Kept\n16x12\n");
    // No temporary or backup file may be left beside the two.
    EXPECT_EQ(testing::Entries(dir.path()), (std::vector<std::string>{"c.THM", "c.jpg"}));
}

}  // namespace
}  // namespace vx
