// The web export pieces of an item: overlays, web names and the framed web thumbnail.
#include "imaging/directions.h"
#include "imaging/image_item_fixture.h"
#include "imaging/settings_objects.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {
namespace {

using testing::ImageItemTest;
using testing::NewItem;

TDibGraphic Filled(int w, int h, TColor c) {
    TDibGraphic g;
    g.NewImage(w, h, ifTrueColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.SetPixelColor(x, y, ColorToPacked(c));
    return g;
}

TEST_F(ImageItemTest, OverlaysGoWhereTheirLocationSays) {
    // On 640 x 480 the insets work out as 20 across and 10 down: lower right is 640 - 100 - 20 =
    // 520 and 480 - 50 - 10 = 420. A centred axis ignores its inset, so olLowerCentered has x =
    // (640 - 100) / 2 = 270 but still y = 420.
    struct Case {
        TOffSetLocation location;
        int x, y;  // where the 100 x 50 overlay's top-left corner lands
    } cases[] = {{olLowerRight, 520, 420}, {olUpperLeft, 20, 10},  {olLowerLeft, 20, 420},
                 {olUpperRight, 520, 10},  {olCentered, 270, 215}, {olLowerCentered, 270, 420}};
    const TDibGraphic overlay = Filled(100, 50, clRed);
    for (const Case& c : cases) {
        auto item = NewItem();
        item->SetPicture(std::make_unique<TDibGraphic>(Filled(640, 480, clWhite)));
        PlaceOverlayAt(*item, overlay, c.location, false, 10, 20);
        const TDibGraphic& p = *item->Picture();
        // Two opposite corners in red and a white pixel diagonally outside the first one fix the
        // position. An overlay shifted by a single pixel fails at least one of the three.
        EXPECT_EQ(p.PixelColor(c.x, c.y), ColorToPacked(clRed)) << int(c.location);
        EXPECT_EQ(p.PixelColor(c.x + 99, c.y + 49), ColorToPacked(clRed)) << int(c.location);
        EXPECT_EQ(p.PixelColor(c.x - 1, c.y - 1), ColorToPacked(clWhite)) << int(c.location);
    }
}

TEST_F(ImageItemTest, WebNamesAndTheWebThumbnail) {
    testing::WriteJpeg(File("Ünïcode photo.jpeg"), 400, 300);
    auto item = NewItem(File("Ünïcode photo.jpeg"));
    const std::string name = item->MakeWebFileName(File("web"));
    EXPECT_EQ(ExtractFilePath(name), File("web") + "/");
    // The old extension stays in the name and .jpg is added after it.
    EXPECT_TRUE(EndsText(".jpeg.jpg", name)) << name;

    auto settings = OwnedObject<TResizeSettings>();
    settings->Width = 120;
    // The text is filled in beforehand so that 0x0 must really be written by the call.
    std::string fileName, dimensions = "unset";
    // Without a target folder no file is made, and the empty file name and 0x0 tell the caller so.
    item->CreateWebThumbnail("", nullptr, fileName, nullptr, clWhite, false, false, false, nullptr, settings.get(),
                             dimensions);
    EXPECT_EQ(dimensions, "0x0");
    EXPECT_TRUE(fileName.empty());

    std::filesystem::create_directory(File("web"));
    const TDibGraphic background = Filled(200, 150, clBlue);
    const TDibGraphic overlay = Filled(10, 10, clRed);
    // The picture shrinks to 120 x 90 and is centred on the 200 x 150 background, leaving margins
    // of 40 and 30. The pixel read at 2, 2 is therefore well inside the blue.
    item->CreateWebThumbnail(File("web"), nullptr, fileName, &overlay, clWhite, false, true, false, &background,
                             settings.get(), dimensions);
    EXPECT_EQ(dimensions, "200x150");
    ASSERT_TRUE(FileExists(fileName));
    TJpegGraphic saved;
    saved.LoadFromFile(fileName);
    EXPECT_EQ(saved.Width(), 200);
    const TColor corner = PackedToColor(saved.PixelColor(2, 2));
    EXPECT_GT(GetBValue(corner), 200);  // the background shows around the centred thumbnail
    // The 10 x 10 overlay covers 185 to 194 across and 135 to 144 down, so 190, 140 lies in its
    // middle, away from edges blurred by JPEG.
    const TColor mark = PackedToColor(saved.PixelColor(200 - 10, 150 - 10));
    EXPECT_GT(GetRValue(mark), 200);  // the overlay sits 5 pixels inside the lower right corner
    EXPECT_FALSE(item->IsPictureLoaded());
    // Numbered names never replace an earlier thumbnail.
    std::string second;
    item->CreateWebThumbnail(File("web"), nullptr, second, nullptr, clWhite, false, true, false, nullptr,
                             settings.get(), dimensions);
    EXPECT_NE(second, fileName);
    EXPECT_TRUE(FileExists(fileName));
}

}  // namespace
}  // namespace vx

#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/settings_enums.h"

namespace vx {
namespace {

class ExportTest : public ImageItemTest {
protected:
    // The fixture is set up before the effect processor and taken down after it, so the processor
    // runs only while the fixture's surroundings exist.
    void SetUp() override {
        ImageItemTest::SetUp();
        InitEffectProcessor();
    }
    void TearDown() override {
        DoneEffectProcessor();
        ImageItemTest::TearDown();
    }
};

TEST_F(ExportTest, TheExportCopyLeavesTheItemsPictureAlone) {
    testing::WriteJpeg(File("a.jpg"), 400, 300);
    auto item = NewItem(File("a.jpg"));
    // The picture is loaded first so that the export finds one to work from. It must resize a
    // copy, or the width checked at the end would be 200 and not 400.
    item->LoadImage(false, false, false);
    auto settings = OwnedObject<TResizeSettings>();
    settings->Width = 200;
    settings->Height = 150;
    settings->Proportional = false;
    std::string fileName, dimensions;
    item->ExportWebImage(File("web"), true, nullptr, nullptr, nullptr, nullptr, nullptr, clWhite, false, false, nullptr,
                         olLowerRight, 0, 0, settings.get(), fileName, dimensions);
    EXPECT_EQ(dimensions, "200x150");
    EXPECT_EQ(fileName, File("web/a.jpg"));
    // The test never creates the web folder, so the export has to make it before it writes.
    EXPECT_TRUE(FileExists(fileName));
    EXPECT_EQ(item->Picture()->Width(), 400);  // the item's own picture is untouched
}

TEST_F(ExportTest, SmallPicturesSitOnThePassePartoutAndBatchEffectsRun) {
    testing::WriteJpeg(File("small.jpg"), 100, 80);
    auto item = NewItem(File("small.jpg"));
    auto settings = OwnedObject<TResizeSettings>();
    // The target is larger than the 100 x 80 picture, which must be framed and not stretched. The
    // pixel at 3, 3 then shows the blue fill.
    settings->Width = 200;
    settings->Height = 150;
    settings->Proportional = false;
    std::string fileName, dimensions;
    item->ExportWebImage(File("web"), false, nullptr, nullptr, nullptr, nullptr, nullptr, clBlue, false, false, nullptr,
                         olLowerRight, 0, 0, settings.get(), fileName, dimensions);
    TJpegGraphic saved;
    saved.LoadFromFile(fileName);
    EXPECT_GT(GetBValue(PackedToColor(saved.PixelColor(3, 3))), 200);  // the passe-partout around it
    EXPECT_FALSE(item->IsPictureLoaded());

    TEffectObjects effects("Effects", 0, nullptr);
    effects.AddObject()->SetEffect(efRotateRight);
    TStringList written;
    item->ExportWebImage(File("web2"), false, nullptr, &written, &effects, nullptr, nullptr, clBlue, false, false,
                         nullptr, olLowerRight, 0, 0, settings.get(), fileName, dimensions);
    // The order matters: turning first and then resizing to a fixed 200 x 150 would give 200x150
    // again.
    EXPECT_EQ(dimensions, "150x200");  // turned by the batch after the resize
    EXPECT_TRUE(FileExists(File("web2/small.jpg")));
}

}  // namespace
}  // namespace vx
