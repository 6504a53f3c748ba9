// Item thumbnails: scaled copies, the embedded preview when it is big enough, and the own thumbnail.
#include "imaging/image_item_fixture.h"
#include "imaging/settings_objects.h"

namespace vx {
namespace {

using testing::ImageItemTest;
using testing::NewItem;

// The stream is rewound first because writing may have left its position at the end. The pixels
// are then assigned to a plain graphic, so callers can read them without the JPEG object.
TDibGraphic DecodeJpeg(TStream& stream) {
    TJpegGraphic jpeg;
    stream.SetPosition(0);
    jpeg.LoadFromStream(stream);
    TDibGraphic out;
    out.Assign(jpeg);
    return out;
}

TEST_F(ImageItemTest, ScaledCopiesFitASquareAndNeverGrow) {
    auto settings = OwnedObject<TResizeSettings>();
    settings->Width = 120;
    // Width bounds the longer side: 400 x 300 becomes 120 and 300 * 120 / 400 = 90, and 300 x 400
    // gives the same turned round. A square is limited by the shorter side as well, so 100 x 80
    // yields 80 x 80 and is not enlarged to 120.
    struct Case {
        int w, h;
        bool square;
        int ew, eh;
    } cases[] = {{400, 300, false, 120, 90},
                 {100, 80, false, 100, 80},
                 {400, 300, true, 120, 120},
                 {100, 80, true, 80, 80},
                 {300, 400, false, 90, 120}};
    auto item = NewItem();
    for (const Case& c : cases) {
        TDibGraphic source = testing::Gradient(c.w, c.h);
        TMemoryStream out;
        item->CreateScaledCopy(source, *settings, out, c.square, false);
        const TDibGraphic thumb = DecodeJpeg(out);
        EXPECT_EQ(thumb.Width(), c.ew) << c.w << "x" << c.h << (c.square ? " square" : "");
        EXPECT_EQ(thumb.Height(), c.eh) << c.w << "x" << c.h << (c.square ? " square" : "");
    }
    // A palette source is drawn onto true colour first.
    TDibGraphic grey;
    grey.NewImage(50, 40, ifGray256);
    TMemoryStream out;
    item->CreateScaledCopy(grey, *settings, out, false, false);
    EXPECT_EQ(DecodeJpeg(out).Width(), 50);
}

TEST_F(ImageItemTest, EmbeddedPreviewServesWhenBigEnough) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    // A 640 x 480 photo whose embedded EXIF thumbnail (160 x 120) is painted red, so its use shows.
    const std::string photo = File("p.jpg");
    testing::WriteJpeg(photo, 640, 480);
    int status = 0;
    testing::RunCommand("exiftool -q -overwrite_original -DateTimeOriginal='2005:03:07 10:00:00' '" + photo + "'",
                        &status);
    ASSERT_EQ(status, 0);
    {
        // The writer lives in its own block, so it is gone before other items read the photo.
        auto writer = NewItem(photo);
        TDibGraphic red;
        red.NewImage(160, 120, ifTrueColor);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) red.SetPixelColor(x, y, ColorToPacked(clRed));
        writer->WriteEmbeddedThumbnail(red);
    }
    auto settings = OwnedObject<TResizeSettings>();
    // The embedded preview is 160 wide. It covers a request for 120, but 200 would mean enlarging
    // it, so the full 640 x 480 picture has to be used.
    struct Case {
        int size;
        bool fromEmbedded;
        int width;
    } cases[] = {{120, true, 120}, {200, false, 200}};
    for (const Case& c : cases) {
        settings->Width = c.size;
        settings->Height = c.size;
        auto item = NewItem(photo);
        TMemoryStream out;
        item->CreateItemThumbnail(out, *settings, false, true, false);
        const TDibGraphic thumb = DecodeJpeg(out);
        EXPECT_EQ(thumb.Width(), c.width) << c.size;
        const TColor seen = PackedToColor(thumb.PixelColor(thumb.Width() / 2, thumb.Height() / 2));
        // The limits leave room for JPEG loss, so a nearly red centre still counts as the preview.
        EXPECT_EQ(GetRValue(seen) > 200 && GetGValue(seen) < 60, c.fromEmbedded) << c.size;
        EXPECT_FALSE(item->IsPictureLoaded());
    }
}

TEST_F(ImageItemTest, OwnThumbnailAndRelink) {
    testing::WriteJpeg(File("a.jpg"), 400, 300);
    auto item = NewItem();
    // Taking a name succeeds even though its file is missing; the relink below then supplies a
    // real one.
    EXPECT_TRUE(item->SetFileNameAndThumbnail(File("missing.jpg"), false, 0, 120));
    EXPECT_EQ(item->FileName(), File("missing.jpg"));
    // With 100 for one side and 0 for the other, the missing side follows the proportions: 400 x
    // 300 becomes 100 x 75.
    ASSERT_TRUE(item->RelinkImageFile(File("a.jpg"), true, 100, 0));
    const TDibGraphic thumb = DecodeJpeg(item->ThumbData());
    EXPECT_EQ(thumb.Width(), 100);
    EXPECT_EQ(thumb.Height(), 75);
    EXPECT_FALSE(item->IsPictureLoaded());
    // A file that no longer loads keeps the thumbnail it had.
    const std::vector<uint8_t> before = item->ThumbData().Bytes();
    std::filesystem::remove(File("a.jpg"));
    item->CreateThumbnailOwn(100, 0);
    EXPECT_EQ(item->ThumbData().Bytes(), before);
}

}  // namespace
}  // namespace vx
