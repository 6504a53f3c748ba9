// TJPEGImage: shared data, assignment, encoding, model-file data, comparison and the lossless transformation
// through the picture.
#include <gtest/gtest.h>

#include "imaging/jpeg_image.h"
#include "jpeg_fixtures.h"

namespace vx {
namespace {

using testing::Bytes;

void Load(TJPEGImage& image, const Bytes& bytes) {
    testing::LoadBytes(image, bytes);
}

// Takes a non-const picture because saving may encode: a picture that has only a bitmap gains its
// JPEG data here.
Bytes Save(TJPEGImage& image) {
    TMemoryStream out;
    image.SaveToStream(out);
    return out.Bytes();
}

// Bits 16 to 23 grow with x, bits 8 to 15 grow with y, and the lowest byte stays 128. For 37x21
// the last pixel gets 36 * 255 / 37 = 248 and 20 * 255 / 21 = 242. Such smooth content survives
// lossy coding with small errors, which the tolerances below depend on.
TBitmap Gradient(int width, int height) {
    TBitmap bitmap;
    bitmap.NewImage(width, height, ifTrueColor);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelColor(x, y, static_cast<uint32_t>((x * 255 / width) << 16 | (y * 255 / height) << 8 | 128));
    return bitmap;
}

TEST(JpegImageShare, AssignedPicturesShareDataAndStayIndependent) {
    testing::TempDir dir;
    const Bytes first = testing::MakeJpeg(dir, 48, 32, "");
    const Bytes second = testing::MakeJpeg(dir, 24, 40, "-grayscale");

    TJPEGImage a, b;
    Load(a, first);
    // Decodes before the assignment, so that there is a cached bitmap to copy.
    a.Bitmap();
    a.Quality = 40;
    b.Assign(a);
    EXPECT_EQ(a.JPEGData(), b.JPEGData());
    EXPECT_EQ(a.JPEGData().use_count(), 2);
    ASSERT_NE(b.DecodedBitmap(), nullptr);  // the cache is copied, not shared
    EXPECT_NE(b.DecodedBitmap(), a.DecodedBitmap());
    EXPECT_EQ(b.Quality, 90);  // settings are not copied
    EXPECT_TRUE(a.Equals(b));

    // The load gives b a data object of its own instead of writing into the shared one, so the
    // count for a drops back to 1.
    Load(b, second);  // reloading one leaves the other as it was
    EXPECT_EQ(a.JPEGData().use_count(), 1);
    EXPECT_TRUE(a.JPEGData()->Data->Bytes() == first);
    EXPECT_EQ(a.Width(), 48);
    EXPECT_EQ(b.Width(), 24);
    EXPECT_EQ(b.DecodedBitmap(), nullptr);
    EXPECT_FALSE(a.Equals(b));

    b.Assign(a);
    // Both sides, 48 and 32, are multiples of 16, so the rotation swaps them without trimming
    // anything.
    b.LosslessTransform(loRotate90);  // transforming one leaves the other as it was
    EXPECT_TRUE(a.JPEGData()->Data->Bytes() == first);
    EXPECT_EQ(a.Width(), 48);
    EXPECT_EQ(b.Width(), 32);
    EXPECT_EQ(b.Height(), 48);

    b.Assign(a);
    const TBitmap changed = Gradient(16, 16);
    b.LoadFromClipboardFormat(changed);  // the decoded bitmap now differs from the data
    b.Assign(changed);
    EXPECT_NE(a.JPEGData(), b.JPEGData());
    Save(b);  // encoding one never writes into the shared data
    EXPECT_TRUE(a.JPEGData()->Data->Bytes() == first);
}

TEST(JpegImageShare, BitmapOnlyPictureEncodesWhenSaved) {
    testing::TempDir dir;
    const TBitmap source = Gradient(37, 21);
    TJPEGImage image;
    image.Assign(source);
    // The data holder exists while the Data inside it is null; size and emptiness are then
    // answered from the bitmap.
    EXPECT_EQ(image.JPEGData()->Data, nullptr);
    EXPECT_FALSE(image.Empty());
    EXPECT_EQ(image.Width(), 37);

    image.LosslessTransform(loRotate90);  // nothing encoded yet: nothing happens
    EXPECT_EQ(image.JPEGData()->Data, nullptr);
    ASSERT_NE(image.DecodedBitmap(), nullptr);

    TMemoryStream model;
    image.WriteData(model);  // does not encode
    // Four bytes are the count alone, with no JPEG bytes after it.
    EXPECT_EQ(model.Size(), 4);
    EXPECT_EQ(image.JPEGData()->Data, nullptr);

    struct Case {
        int quality;
        bool progressive;
    };
    for (const Case& c : {Case{95, false}, Case{30, true}}) {
        TJPEGImage picture;
        picture.Assign(source);
        picture.Quality = c.quality;
        picture.Progressive = c.progressive;
        const Bytes bytes = Save(picture);
        EXPECT_EQ(testing::FrameSize(bytes), std::make_pair(37, 21));
        // Saving stores the encoded result in the picture, including its size, so the next save
        // can reuse it.
        EXPECT_EQ(picture.JPEGData()->Width, 37);
        const testing::Pnm decoded = testing::ParsePnm(testing::DecodeWithDjpeg(dir, bytes));
        ASSERT_EQ(decoded.width, 37);
        const int worst = testing::MaxDifference(source, decoded);
        EXPECT_LE(worst, c.quality > 90 ? 8 : 40);
        // Progressive output starts with the SOF2 marker.
        const std::string text(bytes.begin(), bytes.end());
        // In scan data an FF byte is followed by 00 or a restart marker, so compressed pixels
        // cannot imitate this pair in the baseline case.
        EXPECT_EQ(text.find("\xFF\xC2") != std::string::npos, c.progressive);
        // The encoded data is saved as is the next time.
        EXPECT_TRUE(Save(picture) == bytes);
    }

    TJPEGImage empty;
    EXPECT_TRUE(empty.Empty());
    // With neither data nor a bitmap there is nothing to encode, and saving writes no bytes
    // instead of throwing.
    EXPECT_TRUE(Save(empty).empty());
}

TEST(JpegImageShare, EncodingABitmapOnlyPictureLeavesItsSharersAlone) {
    const TBitmap first = Gradient(20, 12);
    const TBitmap other = Gradient(9, 30);
    TJPEGImage a, b;
    a.Assign(first);
    b.Assign(a);  // both share the same empty data, each with its own bitmap
    b.LoadFromClipboardFormat(other);
    a.Quality = 20;
    // Encoding must attach a new data object to a. Filling in the shared one would make b save a's
    // 20x12 picture instead of its own 9x30 one.
    const Bytes fromA = Save(a);
    EXPECT_EQ(b.JPEGData()->Data, nullptr);
    EXPECT_EQ(b.JPEGData()->Width, 0);
    EXPECT_EQ(testing::FrameSize(fromA), std::make_pair(20, 12));
    EXPECT_EQ(testing::FrameSize(Save(b)), std::make_pair(9, 30));  // b's own picture, not a's
}

TEST(JpegImageShare, ModelFileDataRoundTripsAndChecksItsCount) {
    testing::TempDir dir;
    const Bytes jpeg = testing::MakeJpeg(dir, 20, 12, "");
    TJPEGImage image;
    Load(image, jpeg);
    TMemoryStream model;
    image.WriteData(model);
    EXPECT_EQ(model.Size(), 4 + static_cast<int64_t>(jpeg.size()));

    // Writing left the position at the end, and reading starts at the current position.
    model.SetPosition(0);
    TJPEGImage copy;
    copy.ReadData(model);
    EXPECT_TRUE(copy.JPEGData()->Data->Bytes() == jpeg);
    EXPECT_EQ(copy.Width(), 20);
    EXPECT_TRUE(copy.Equals(image));

    // A count beyond what remains is refused before anything is allocated or dropped.
    for (int32_t count : {static_cast<int32_t>(jpeg.size()) + 1, -1, 0x7FFFFFFF}) {
        TMemoryStream bad;
        bad.WriteValue<int32_t>(count);
        bad.WriteBytes(jpeg);
        bad.SetPosition(0);
        // Keeps the data object alive, so the comparison after the throw proves that the very same
        // object is still in place.
        const TJPEGDataRef before = copy.JPEGData();
        EXPECT_THROW(copy.ReadData(bad), EReadError) << count;
        EXPECT_EQ(copy.JPEGData(), before);
    }

    TMemoryStream zero;
    zero.WriteValue<int32_t>(0);
    zero.SetPosition(0);
    copy.ReadData(zero);
    // A count of zero produces an empty data object and not a null one, and writing it gives the
    // same four bytes again.
    ASSERT_NE(copy.JPEGData()->Data, nullptr);
    EXPECT_EQ(copy.JPEGData()->Data->Size(), 0);
    TMemoryStream again;
    copy.WriteData(again);
    EXPECT_EQ(again.Size(), 4);
}

TEST(JpegImageShare, EqualsComparesBytesOrSharing) {
    testing::TempDir dir;
    const Bytes jpeg = testing::MakeJpeg(dir, 16, 16, "");
    TJPEGImage a, b, c;
    Load(a, jpeg);
    Load(b, jpeg);
    EXPECT_NE(a.JPEGData(), b.JPEGData());
    EXPECT_TRUE(a.Equals(b));  // same bytes
    TBitmap bitmap = Gradient(8, 8);
    EXPECT_FALSE(a.Equals(bitmap));
    c.Assign(bitmap);
    TJPEGImage d;
    d.Assign(c);
    EXPECT_TRUE(c.Equals(d));   // no data, but shared
    EXPECT_FALSE(c.Equals(a));  // one without data
    TJPEGImage e;
    e.Assign(bitmap);
    // Built from the same bitmap as c, but with a data holder of its own. Pixels are not compared,
    // so without data only a shared holder makes two pictures equal.
    EXPECT_FALSE(c.Equals(e));
}

TEST(JpegImageShare, AssignToAndDrawGiveTheDecodedPixels) {
    testing::TempDir dir;
    const Bytes jpeg = testing::MakeJpeg(dir, 30, 20, "-sample 1x1");
    TJPEGImage image;
    Load(image, jpeg);
    TBitmap target;
    target.Assign(image);
    const testing::Pnm judge = testing::ParsePnm(testing::DecodeWithDjpeg(dir, jpeg));
    ASSERT_EQ(target.Width(), 30);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(target.PixelColor(x, y), judge.Packed(x, y));

    TBitmap canvasTarget;
    canvasTarget.NewImage(30, 20, ifTrueColor);
    // The target rectangle has the picture's own size, so nothing is scaled and each pixel can be
    // compared exactly.
    image.Draw(canvasTarget.Canvas(), Rect(0, 0, 30, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(canvasTarget.PixelColor(x, y), judge.Packed(x, y));

    TDibGraphic clip;
    image.SaveToClipboardFormat(clip);
    EXPECT_EQ(clip.PixelColor(3, 4), judge.Packed(3, 4));
}

TEST(JpegImageShare, LosslessTransformKeepsSegmentsAndReportsProgress) {
    testing::TempDir dir;
    // With 2x2 sampling the blocks are 16 pixels wide and high. A rotation by 90 turns the bottom
    // edge into the left one, where a partial block cannot stand, so 37 rows shrink to 32. The
    // right edge becomes the bottom, where one may, so all 50 columns remain.
    const Bytes source = testing::WithExtraSegments(testing::MakeJpeg(dir, 50, 37, "-sample 2x2"));
    TJPEGImage image;
    Load(image, source);
    image.Bitmap();
    std::vector<std::pair<TProgressStage, int>> stages;
    int changes = 0;
    image.OnProgress = [&](TGraphic&, TProgressStage stage, int percent, bool redraw, const TRect& rect,
                           const std::string&) {
        stages.emplace_back(stage, percent);
        if (stage != TProgressStage::psRunning) {
            EXPECT_FALSE(redraw);
            EXPECT_TRUE(rect.IsEmpty());
        }
    };
    image.OnChange = [&](TGraphic&) { ++changes; };
    image.LosslessTransform(loRotate90);
    EXPECT_EQ(image.DecodedBitmap(), nullptr);
    EXPECT_EQ(image.Width(), 32);  // the partial block row is dropped
    EXPECT_EQ(image.Height(), 50);
    EXPECT_GE(changes, 1);
    ASSERT_GE(stages.size(), 2u);
    EXPECT_EQ(stages.front(), std::make_pair(TProgressStage::psStarting, 0));
    // A transformation ends with 0 percent, unlike a decode, which ends with 100.
    EXPECT_EQ(stages.back(), std::make_pair(TProgressStage::psEnding, 0));
    const Bytes saved = Save(image);
    // The segments are compared byte for byte, so the EXIF orientation too must still be 6 after
    // the rotation.
    EXPECT_EQ(testing::ExtraSegments(saved), testing::ExtraSegments(source));

    // A failure leaves the data as they were and drops the bitmap.
    TJPEGImage tiny;
    // A 12x12 picture has no complete 16x16 block, so trimming for a half turn would leave nothing
    // and the transformation fails.
    Load(tiny, testing::MakeJpeg(dir, 12, 12, "-sample 2x2"));
    tiny.Bitmap();
    const TJPEGDataRef before = tiny.JPEGData();
    EXPECT_THROW(tiny.LosslessTransform(loRotate180), EJPEG);
    EXPECT_EQ(tiny.JPEGData(), before);
    EXPECT_EQ(tiny.DecodedBitmap(), nullptr);
    EXPECT_EQ(tiny.Width(), 12);
}

}  // namespace
}  // namespace vx
