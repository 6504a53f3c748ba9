// Loading and decoding of TJPEGImage: what a load leaves, the bitmap formats, and the pixels against djpeg,
// ImageMagick and GraphicsMagick.
#include <gtest/gtest.h>

#include <set>

#include "imaging/jpeg_image.h"
#include "imaging/jpeg_progress.h"
#include "jpeg_fixtures.h"

namespace vx {
namespace {

using testing::Bytes;

void Load(TJPEGImage& image, const Bytes& bytes) {
    testing::LoadBytes(image, bytes);
}

using testing::MaxDifference;

TEST(JpegImageDecode, LoadReadsTheHeaderOnlyAndDecodesOnFirstUse) {
    testing::TempDir dir;
    struct Case {
        const char* cjpeg;
        bool progressive;
    };
    for (const Case& c : {Case{"-sample 2x2", false}, Case{"-progressive", true}, Case{"-sample 1x1", false}}) {
        SCOPED_TRACE(c.cjpeg);
        // Neither side is a multiple of 8 or 16, so the right and bottom edges hold partial blocks
        // and the comparison covers their cropping too.
        const Bytes bytes = testing::MakeJpeg(dir, 61, 43, c.cjpeg);
        TJPEGImage image;
        // Starts with the opposite of what the file holds, so the later check passes only if the
        // load itself set the property.
        image.Progressive = !c.progressive;
        int changes = 0;
        image.OnChange = [&](TGraphic&) { ++changes; };
        Load(image, bytes);
        // One load gives one change notification, and the bitmap is still absent afterwards: size,
        // progressive flag and colour kind must be known without decoding.
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(image.DecodedBitmap(), nullptr);
        EXPECT_EQ(image.Width(), 61);
        EXPECT_EQ(image.Height(), 43);
        EXPECT_EQ(image.Progressive, c.progressive);
        EXPECT_FALSE(image.Empty());
        EXPECT_FALSE(image.JPEGData()->IsGrayscale);
        EXPECT_TRUE(image.JPEGData()->Data->Bytes() == bytes);

        const TBitmap& bitmap = image.Bitmap();
        EXPECT_EQ(bitmap.ImageFormat(), ifTrueColor);
        EXPECT_EQ(MaxDifference(bitmap, testing::ParsePnm(testing::DecodeWithDjpeg(dir, bytes))), 0);
        EXPECT_EQ(&image.Bitmap(), &bitmap);  // kept
    }
}

TEST(JpegImageDecode, LoadingTheRestOfAStreamFromItsPosition) {
    testing::TempDir dir;
    const Bytes jpeg = testing::MakeJpeg(dir, 20, 10, "");
    Bytes withPrefix{1, 2, 3};
    withPrefix.insert(withPrefix.end(), jpeg.begin(), jpeg.end());
    TMemoryStream stream(withPrefix);
    // Offset 3 is the first byte of the JPEG. The load must keep just the bytes from there on and
    // leave the stream at its end, so the three prefix bytes never reach the data.
    stream.SetPosition(3);
    TJPEGImage image;
    image.LoadFromStream(stream);
    EXPECT_TRUE(image.JPEGData()->Data->Bytes() == jpeg);
    EXPECT_EQ(stream.Position(), stream.Size());
}

// A cut file still decodes as far as it goes and says so; the mark follows each decode.
TEST(JpegImageDecode, DataEndingBeforeTheEndOfImageIsMarked) {
    testing::TempDir dir;
    const Bytes whole = testing::MakeJpeg(dir, 64, 48, "");
    TJPEGImage image;
    // Half of the bytes still hold the complete header, so the size is known and only scan data is
    // missing. The second picture, loaded whole, shows that the mark is not simply set on every
    // decode.
    Load(image, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
    EXPECT_EQ(image.Bitmap().Width(), 64);
    EXPECT_TRUE(image.PrematureEnd());
    TJPEGImage other;
    Load(other, whole);
    other.Bitmap();
    EXPECT_FALSE(other.PrematureEnd());
}

TEST(JpegImageDecode, ZeroByteStreamLoadsButFailsToDecode) {
    TJPEGImage image;
    TMemoryStream empty;
    image.LoadFromStream(empty);
    // The data object exists but holds no bytes, which is different from having none: that is why
    // the picture does not count as empty although both its sides are 0.
    ASSERT_NE(image.JPEGData()->Data, nullptr);
    EXPECT_FALSE(image.Empty());
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    std::vector<TProgressStage> stages;
    std::vector<int> percents;
    image.OnProgress = [&](TGraphic&, TProgressStage stage, int percent, bool, const TRect&, const std::string&) {
        stages.push_back(stage);
        percents.push_back(percent);
    };
    try {
        image.Bitmap();
        FAIL() << "decoded nothing";
    } catch (const EJPEG& e) {
        // A result of 0 from rfind with start 0 means that the message begins with this text; the
        // number after it is left open.
        EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u) << e.Message();
    }
    EXPECT_THROW(image.Bitmap(), EJPEG);  // a failed decode is not cached
    EXPECT_EQ(image.DecodedBitmap(), nullptr);
    TBitmap target;
    // Assigning to a bitmap needs the decoded pixels, so the same error comes out through this
    // path.
    EXPECT_THROW(target.Assign(image), EJPEG);
}

TEST(JpegImageDecode, GarbageFailsAtLoadWithTheLibraryMessageNumber) {
    // These bytes do not start with an SOI marker, so reading the header already fails. The
    // zero-byte stream above is different: it loads and fails only when decoded.
    const Bytes garbage(64, 0x42);
    TJPEGImage image;
    try {
        Load(image, garbage);
        FAIL();
    } catch (const EJPEG& e) {
        EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u) << e.Message();
    }
}

TEST(JpegImageDecode, GreyDecodesToAtMost236GreyLevelsWhateverPaletteDecodingSays) {
    testing::TempDir dir;
    const Bytes grey = testing::MakeJpeg(dir, 70, 50, "-grayscale");
    // djpeg quantises with the same library defaults: one pass over grey, Floyd-Steinberg dithering.
    const testing::Pnm judge = testing::ParsePnm(testing::DecodeWithDjpeg(dir, grey, "-colors 236"));
    // Both settings must give the same result, because a grey JPEG becomes an 8-bit palette bitmap
    // either way.
    for (bool paletteDecoding : {false, true}) {
        TJPEGImage image;
        image.PaletteDecoding = paletteDecoding;
        Load(image, grey);
        EXPECT_TRUE(image.JPEGData()->IsGrayscale);
        const TBitmap& bitmap = image.Bitmap();
        EXPECT_EQ(BitsPerPixel(bitmap.ImageFormat()), 8);
        // Collects the indices that pixels really use, not the entries the palette has. The set is
        // ordered, so its last element is the highest index, and the bound on it shows that
        // indices 236 to 255 stay unused.
        std::set<int> used;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x) used.insert(bitmap.PixelIndex(x, y));
        EXPECT_LE(used.size(), 236u);
        EXPECT_LT(*used.rbegin(), 236);
        for (int i : used) {
            const TPaletteEntry& e = bitmap.Palette()[i];
            EXPECT_TRUE(e.peRed == e.peGreen && e.peGreen == e.peBlue) << i;
        }
        EXPECT_EQ(MaxDifference(bitmap, judge), 0);
        // The picture hands out the palette its decoded bitmap uses, so a caller that asks either
        // one gets the same entries.
        ASSERT_NE(image.Palette(), nullptr);
        EXPECT_EQ(*image.Palette(), bitmap.Palette());
    }
}

TEST(JpegImageDecode, PaletteDecodingMapsColourToAtMost236Colours) {
    testing::TempDir dir;
    const Bytes colour = testing::MakeJpeg(dir, 40, 30, "");
    TJPEGImage image;
    image.PaletteDecoding = true;
    Load(image, colour);
    const TBitmap& bitmap = image.Bitmap();
    EXPECT_EQ(bitmap.ImageFormat(), ifColor256);
    EXPECT_EQ(MaxDifference(bitmap, testing::ParsePnm(testing::DecodeWithDjpeg(dir, colour, "-colors 236"))), 0);

    // With a palette of its own the decoder maps to it, and the bitmap gets a copy of it.
    const TPaletteHandle own = std::make_shared<const TLogPalette>(DefaultPalette(ifColor16));
    image.SetPalette(own);
    EXPECT_EQ(image.DecodedBitmap(), nullptr);  // its palette differed: dropped
    const TBitmap& mapped = image.Bitmap();
    for (int y = 0; y < mapped.Height(); ++y)
        for (int x = 0; x < mapped.Width(); ++x) ASSERT_LT(mapped.PixelIndex(x, y), 16);
    // Compares only as many entries as the own palette has; the bitmap's palette may be longer.
    EXPECT_TRUE(std::equal(own->begin(), own->end(), mapped.Palette().begin()));

    // Without PaletteDecoding the own palette is given up at the next decode.
    image.PaletteDecoding = false;
    image.SetPalette(nullptr);
    // Puts the own palette in place again before the load, so that the null found at the end comes
    // from the decode and not from the call above.
    image.SetPalette(own);
    Load(image, colour);
    EXPECT_EQ(image.Bitmap().ImageFormat(), ifTrueColor);
    EXPECT_EQ(image.Palette(), nullptr);
}

// The Part's conversion is red = max(C + K - 255, 0) on the stored (inverted) samples. ImageMagick multiplies
// instead, so the two agree where the black ink is 0 or full: the fixture keeps to such colours.
TEST(JpegImageDecode, CmykAndYcckDecodeToTheColoursImageMagickDecodes) {
    testing::TempDir dir;
    const std::string ppm = dir.file("patches.ppm");
    int status = 0;
    // Draws seven patches of 16x16 on white, the eighth being the untouched corner at 48,16. Each
    // patch fills whole 16x16 units, so colours do not mix across edges even with halved chroma.
    // Apart from black, each colour has a channel at 255, which makes its black ink 0: #ff8000 has
    // red at 255, for example.
    testing::RunCommand(
        "convert -size 64x32 xc:white -fill red -draw 'rectangle 0,0 15,15' -fill '#00ff00' "
        "-draw 'rectangle 16,0 31,15' -fill blue -draw 'rectangle 32,0 47,15' -fill black "
        "-draw 'rectangle 48,0 63,15' -fill cyan -draw 'rectangle 0,16 15,31' -fill '#ff8000' "
        "-draw 'rectangle 16,16 31,31' -fill '#40ff80' -draw 'rectangle 32,16 47,31' ppm:" +
            ppm,
        &status);
    ASSERT_EQ(status, 0);
    struct Case {
        const char* name;
        std::string command;
        int transform;
    };
    for (const Case& c : {Case{"YCCK by ImageMagick", "convert " + ppm + " -colorspace CMYK -quality 100 ", 2},
                          Case{"CMYK by GraphicsMagick", "gm convert " + ppm + " -colorspace CMYK -quality 100 ", 0}}) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file("four.jpg");
        testing::RunCommand(c.command + out, &status);
        ASSERT_EQ(status, 0);
        const Bytes bytes = testing::ReadAll(out);
        // The transform byte of the Adobe APP14 segment follows the five letters, a two-byte
        // version and two two-byte flag fields: 5 + 2 + 2 + 2 = 11. The value 2 means YCCK and 0
        // means plain CMYK, so this confirms that each tool wrote the variant its case is meant to
        // cover.
        const size_t adobe = std::string(bytes.begin(), bytes.end()).find("Adobe");
        ASSERT_NE(adobe, std::string::npos);
        EXPECT_EQ(bytes[adobe + 11], c.transform);

        TJPEGImage image;
        Load(image, bytes);
        EXPECT_TRUE(image.IsCmyk());
        const TBitmap& bitmap = image.Bitmap();
        EXPECT_EQ(bitmap.ImageFormat(), ifTrueColor32);
        EXPECT_EQ(MaxDifference(bitmap, testing::DecodeWithImageMagick(dir, bytes)), 0);
        EXPECT_EQ(bitmap.PixelColor(56, 8), 0x000000u);   // full black ink
        EXPECT_EQ(bitmap.PixelColor(56, 24), 0xFFFFFFu);  // no ink
        EXPECT_EQ(bitmap.ScanLine(24)[56 * 4 + 3], 255);  // the fourth byte keeps K (stored inverted: no ink)

        // A palette of colours cannot show four-component output: PaletteDecoding leaves these in colour.
        TJPEGImage paletted;
        paletted.PaletteDecoding = true;
        Load(paletted, bytes);
        EXPECT_EQ(paletted.Bitmap().ImageFormat(), ifTrueColor32);
        // The point 8,8 lies in the red patch, so the comparison is made on a real colour and not
        // on white or black.
        EXPECT_EQ(paletted.Bitmap().PixelColor(8, 8), bitmap.PixelColor(8, 8));
    }
}

TEST(JpegImageDecode, ProgressOfAShortDecodeIsStartAndEndOnly) {
    testing::TempDir dir;
    const Bytes bytes = testing::MakeJpeg(dir, 64, 64, "-progressive");
    TJPEGImage image;
    Load(image, bytes);
    struct Seen {
        TProgressStage stage;
        int percent;
        bool redraw;
        TRect rect;
        std::string message;
    };
    std::vector<Seen> seen;
    image.OnProgress = [&](TGraphic& sender, TProgressStage stage, int percent, bool redraw, const TRect& rect,
                           const std::string& message) {
        EXPECT_EQ(&sender, &image);
        seen.push_back({stage, percent, redraw, rect, message});
    };
    image.Bitmap();
    // Exactly two events means that no psRunning came between them, even though a progressive file
    // is read in several scans.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].stage, TProgressStage::psStarting);
    EXPECT_EQ(seen[0].percent, 0);
    EXPECT_EQ(seen[1].stage, TProgressStage::psEnding);
    EXPECT_EQ(seen[1].percent, 100);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.rect.IsEmpty());
        EXPECT_TRUE(s.message.empty());
    }
}

TEST(JpegImageDecode, CancelAtTheStartLeavesAnEmptyBitmapQuietly) {
    testing::TempDir dir;
    TJPEGImage image;
    Load(image, testing::MakeJpeg(dir, 32, 32, ""));
    std::vector<TProgressStage> stages;
    image.OnProgress = [&](TGraphic&, TProgressStage stage, int, bool, const TRect&, const std::string&) {
        stages.push_back(stage);
        // An EAbort thrown by the handler is the way to cancel. It does not reach the caller of
        // Bitmap, and psEnding is still reported after it.
        if (stage == TProgressStage::psStarting) throw EAbort("cancel");
    };
    EXPECT_NO_THROW(image.Bitmap());
    // A cancelled decode leaves a bitmap object behind, though an empty one, whereas a failed
    // decode leaves none.
    ASSERT_NE(image.DecodedBitmap(), nullptr);
    EXPECT_TRUE(image.DecodedBitmap()->Empty());
    EXPECT_EQ(stages, (std::vector<TProgressStage>{TProgressStage::psStarting, TProgressStage::psEnding}));
}

// Time runs a second per library call, so every call may report.
class SteppingClock {
public:
    SteppingClock() {
        // The clock is a default shared by all monitors and the lambda holds this object's
        // address, so the object must outlive each decode that uses it. The first reading is 1000,
        // the next 2000.
        TJpegProgressMonitor::SetDefaultClock([this] { return now_ += 1000; });
    }
    // Takes the lambda out before the counter it refers to is gone, so later tests do not call
    // into a dead object.
    ~SteppingClock() { TJpegProgressMonitor::SetDefaultClock({}); }

private:
    int64_t now_ = 0;
};

TEST(JpegImageDecode, RunningProgressGivesTheNewRowsAndMayCancelMidway) {
    testing::TempDir dir;
    const Bytes bytes = testing::MakeJpeg(dir, 200, 160, "-sample 2x2");
    const testing::Pnm judge = testing::ParsePnm(testing::DecodeWithDjpeg(dir, bytes));
    // Stays in scope for both decodes below; without it a picture this small could finish before
    // any running report was due.
    SteppingClock clock;

    TJPEGImage watched;
    Load(watched, bytes);
    std::vector<TRect> bands;
    std::vector<int> percents;
    watched.OnProgress = [&](TGraphic&, TProgressStage stage, int percent, bool redraw, const TRect& rect,
                             const std::string&) {
        // The start and end events describe no rows, so only running reports go into the list.
        if (stage != TProgressStage::psRunning) return;
        bands.push_back(rect);
        percents.push_back(percent);
        // A redraw is asked for only when the band has at least four rows; thinner bands are still
        // reported.
        EXPECT_EQ(redraw, rect.Height() >= 4);
    };
    watched.Bitmap();
    // Three bands give at least two neighbouring pairs, so the checks on order and continuity
    // really run.
    ASSERT_GE(bands.size(), 3u);
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].Left, 0);
        EXPECT_EQ(bands[i].Right, 200);
        if (i > 0) {
            EXPECT_EQ(bands[i].Top, bands[i - 1].Bottom);  // each band starts where the previous one ended
            EXPECT_GT(percents[i], percents[i - 1]);
        }
    }

    TJPEGImage cancelled;
    Load(cancelled, bytes);
    int cancelRow = -1;
    cancelled.OnProgress = [&](TGraphic&, TProgressStage stage, int, bool, const TRect& rect, const std::string&) {
        if (stage != TProgressStage::psRunning) return;
        // Bottom is exclusive, as the bands above show: the next one starts at the same number. A
        // value of 48 would mean that rows 0 to 47 are done.
        cancelRow = rect.Bottom;
        throw EAbort("cancel");
    };
    EXPECT_NO_THROW(cancelled.Bitmap());
    const TBitmap* partial = cancelled.DecodedBitmap();
    ASSERT_NE(partial, nullptr);
    ASSERT_EQ(partial->Width(), 200);
    // The cancel must fall strictly inside the picture. Only then is row 0 certain to be decoded
    // and row 159 certain to be untouched, which the loop below relies on.
    ASSERT_GT(cancelRow, 0);
    ASSERT_LT(cancelRow, 160);
    for (int x = 0; x < 200; ++x) {
        ASSERT_EQ(partial->PixelColor(x, 0), judge.Packed(x, 0));
        ASSERT_EQ(partial->PixelColor(x, 159), 0u);  // never decoded
    }
}

TEST(JpegImageDecode, SizeCannotBeChanged) {
    TJPEGImage image;
    // Both setters have the same signature, so one loop covers them through member pointers. The
    // picture holds no data here, and the size is refused all the same.
    for (auto set : {&TJPEGImage::SetWidth, &TJPEGImage::SetHeight}) {
        try {
            (image.*set)(10);
            FAIL();
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message(), "Cannot change the size of a JPEG image");
        }
    }
}

}  // namespace
}  // namespace vx
