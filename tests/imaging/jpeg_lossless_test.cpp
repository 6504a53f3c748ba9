/*
 * Checks LosslessTransformJpeg from two sides: against the jpegtran program, and against sizes and
 * identities worked out by hand. The tests create a JPEG in a temporary folder, transform it in
 * memory and then look at the frame size, the pixels decoded by djpeg or the extra segments. The
 * later tests cover bad input, an excess of scans, and exceptions thrown from a progress report,
 * which must reach the caller with their own type.
 */
#include "imaging/jpeg_lossless.h"

#include <gtest/gtest.h>

#include "imaging/jpeg_errors.h"
#include "imaging/jpeg_progress.h"
#include "jpeg_fixtures.h"

namespace vx {
namespace {

using testing::Bytes;

// There is no default label, so a compiler can warn when an enumerator is added without a switch
// here. The return at the end serves a value outside the listed cases.
const char* JpegtranSwitch(TLosslessOperation op) {
    switch (op) {
        case loFlipHorizontal:
            return "-flip horizontal";
        case loFlipVertical:
            return "-flip vertical";
        case loTranspose:
            return "-transpose";
        case loTransverse:
            return "-transverse";
        case loRotate90:
            return "-rotate 90";
        case loRotate180:
            return "-rotate 180";
        case loRotate270:
            return "-rotate 270";
    }
    return "";
}

// The reference result. "-copy all" keeps the extra segments, and "-trim" drops edge blocks that
// cannot be moved, which is what the transform under test does too. The file names are fixed, so a
// call overwrites the files of the one before; the result is read into memory before that can
// happen.
Bytes Jpegtran(const testing::TempDir& dir, const Bytes& jpeg, TLosslessOperation op) {
    const std::string in = dir.file("jt-in.jpg"), out = dir.file("jt-out.jpg");
    testing::WriteAll(in, jpeg);
    int status = 0;
    testing::RunCommand(std::string("jpegtran -copy all -trim ") + JpegtranSwitch(op) + " -outfile " + out + " " + in,
                        &status);
    EXPECT_EQ(status, 0);
    return testing::ReadAll(out);
}

Bytes Transform(const Bytes& jpeg, TLosslessOperation op) {
    return LosslessTransformJpeg(jpeg.data(), jpeg.size(), op);
}

// One kind of source picture: cjpeg holds the encoder switches, and name appears in failure
// messages.
struct Layout {
    const char* name;
    const char* cjpeg;
    int width, height;
};

// Odd sizes everywhere, so that every operation meets partial blocks on both edges.
const Layout kLayouts[] = {
    {"420", "-sample 2x2", 101, 77},
    {"422", "-sample 2x1", 93, 61},
    {"444", "-sample 1x1", 45, 83},
    {"grey", "-grayscale", 67, 35},
    {"progressive420", "-progressive -sample 2x2", 99, 71},
    {"restart411", "-sample 4x1 -restart 1", 75, 42},
};

TEST(JpegLossless, MatchesJpegtranOnEveryLayoutAndOperation) {
    testing::TempDir dir;
    for (const Layout& layout : kLayouts) {
        const Bytes source =
            testing::WithExtraSegments(testing::MakeJpeg(dir, layout.width, layout.height, layout.cjpeg));
        const std::vector<Bytes> segments = testing::ExtraSegments(source);
        // Without this stop, a source that lost its segments would let the comparisons below pass
        // on empty lists.
        ASSERT_EQ(segments.size(), 5u) << layout.name;  // JFIF, EXIF, ICC, APP13, comment
        // Counts through the enumerators, so they must stay consecutive, with loFlipHorizontal
        // first and loRotate270 last.
        for (int op = loFlipHorizontal; op <= loRotate270; ++op) {
            const auto operation = static_cast<TLosslessOperation>(op);
            SCOPED_TRACE(std::string(layout.name) + " " + JpegtranSwitch(operation));
            const Bytes ours = Transform(source, operation);
            const Bytes judge = Jpegtran(dir, source, operation);
            EXPECT_EQ(testing::FrameSize(ours), testing::FrameSize(judge));
            const Bytes pixels = testing::DecodeWithDjpeg(dir, ours);
            // Two empty decodes would compare equal, so an empty one ends the test here.
            ASSERT_FALSE(pixels.empty());
            EXPECT_TRUE(pixels == testing::DecodeWithDjpeg(dir, judge)) << "decoded pixels differ from jpegtran's";
            EXPECT_EQ(testing::ExtraSegments(ours), segments);
            EXPECT_EQ(testing::ExtraSegments(ours), testing::ExtraSegments(judge));
        }
    }
}

// Composing operations must agree with the geometry: four quarter turns and two flips are the identity on a
// picture of whole iMCUs, and a transpose undoes itself.
TEST(JpegLossless, CompositionsGiveBackTheSourcePixels) {
    testing::TempDir dir;
    // With 2x1 sampling an iMCU is 16 x 8: 64 = 4 * 16 and 48 = 6 * 8. After a quarter turn it is
    // 8 x 16 on a 48 x 64 picture, again whole, so no step trims anything.
    const Bytes source = testing::MakeJpeg(dir, 64, 48, "-sample 2x1");
    const Bytes pixels = testing::DecodeWithDjpeg(dir, source);
    Bytes turned = source;
    for (int i = 0; i < 4; ++i) turned = Transform(turned, loRotate90);
    EXPECT_TRUE(testing::DecodeWithDjpeg(dir, turned) == pixels);
    EXPECT_TRUE(testing::DecodeWithDjpeg(dir, Transform(Transform(source, loTranspose), loTranspose)) == pixels);
    EXPECT_TRUE(testing::DecodeWithDjpeg(dir, Transform(Transform(source, loFlipHorizontal), loFlipHorizontal)) ==
                pixels);
    EXPECT_TRUE(testing::DecodeWithDjpeg(dir, Transform(Transform(source, loRotate90), loRotate270)) == pixels);
}

TEST(JpegLossless, QuarterTurnDropsThePartialBlockRow) {
    testing::TempDir dir;
    struct Case {
        const char* cjpeg;
        int width, height;
        TLosslessOperation op;
        std::pair<int, int> size;
    };
    // The expected pair is output width, then height. The grey half turn has 8-pixel blocks and
    // trims both edges, 50 -> 48 and 37 -> 32. The transpose moves no partial block to the left or
    // top, so it keeps both sizes and just swaps them.
    for (const Case& c :
         {Case{"-sample 2x2", 50, 37, loRotate90, {32, 50}},   // 16-pixel iMCU rows: 37 -> 32
          Case{"-sample 2x1", 50, 37, loRotate90, {32, 50}},   // 8-pixel rows: 37 -> 32
          Case{"-sample 2x1", 50, 37, loRotate270, {37, 48}},  // 16-pixel columns: 50 -> 48
          Case{"-grayscale", 50, 37, loRotate180, {48, 32}}, Case{"-sample 2x2", 50, 37, loTranspose, {37, 50}}}) {
        const Bytes out = Transform(testing::MakeJpeg(dir, c.width, c.height, c.cjpeg), c.op);
        EXPECT_EQ(testing::FrameSize(out), c.size) << c.cjpeg << " op " << c.op;
    }
}

TEST(JpegLossless, RefusesATrimThatLeavesNothing) {
    testing::TempDir dir;
    const Bytes narrow = testing::MakeJpeg(dir, 12, 40, "-sample 2x2");  // less than one 16-pixel iMCU wide
    EXPECT_THROW(Transform(narrow, loFlipHorizontal), EJPEG);
    EXPECT_THROW(Transform(narrow, loRotate270), EJPEG);
    // A quarter turn trims the source height, 40 -> 32, and that becomes the output width. The
    // source width of 12 becomes the output height untouched.
    EXPECT_EQ(testing::FrameSize(Transform(narrow, loRotate90)), std::make_pair(32, 12));  // height is kept
    try {
        Transform(narrow, loRotate180);
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        FAIL();
    } catch (const EJPEG& e) {
        EXPECT_NE(e.Message().find("too small"), std::string::npos) << e.Message();
    }
}

TEST(JpegLossless, LibraryErrorsBecomeEJpegWithTheMessageNumber) {
    testing::TempDir dir;
    const Bytes good = testing::MakeJpeg(dir, 32, 32, "");
    const Bytes empty;
    const Bytes garbage(100, 0x55);
    // Starts like a JPEG, but 20 bytes have no room for the tables and a scan.
    const Bytes headerOnly(good.begin(), good.begin() + 20);
    for (const Bytes* input : {&empty, &garbage, &headerOnly}) {
        try {
            LosslessTransformJpeg(input->data(), input->size(), loRotate90);
            ADD_FAILURE() << "no error for input of " << input->size() << " bytes";
        } catch (const EJPEG& e) {
            // Searching backwards from position 0 can match at the very start alone, so this is a
            // "begins with" test.
            EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u) << e.Message();
        }
    }
}

TEST(JpegLossless, TruncatedScanDataIsTransformedAsFarAsItGoes) {
    testing::TempDir dir;
    const Bytes good = testing::MakeJpeg(dir, 64, 64, "");
    // The half that is kept must still hold the headers, or the call would fail as in the test
    // above. 64 is a multiple of 8 and 16, so the half turn trims nothing.
    const Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    EXPECT_EQ(testing::FrameSize(Transform(cut, loRotate180)), std::make_pair(64, 64));
}

// A progressive file whose last scan is repeated over a thousand times: the library only warns about the
// repeated progression, so without a cap it would decode every one of them.
TEST(JpegLossless, RefusesAFileWithTooManyScans) {
    testing::TempDir dir;
    const Bytes progressive = testing::MakeJpeg(dir, 16, 16, "-progressive");
    size_t last = 0;
    // FF DA opens a scan. Coded data follows an FF with a stuffed 00, so the last match is the
    // last scan's header and not picture data.
    for (size_t i = 0; i + 1 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) last = i;
    ASSERT_GT(last, 0u);
    Bytes many(progressive.begin(), progressive.begin() + static_cast<long>(last));
    // Leaves off the final two bytes, the end marker, so that the copies follow one another as
    // scans; one end marker is added after the loop.
    for (int i = 0; i < 1100; ++i)
        many.insert(many.end(), progressive.begin() + static_cast<long>(last), progressive.end() - 2);
    many.insert(many.end(), {0xFF, 0xD9});
    try {
        Transform(many, loFlipVertical);
        FAIL();
    } catch (const EJPEG& e) {
        EXPECT_NE(e.Message().find("scans"), std::string::npos) << e.Message();
    }
    // A twentieth of the repeated part is 1100 / 20 = 55 copies. Together with the refusal above,
    // this places the limit between the two counts.
    const Bytes fewer(many.begin(), many.begin() + static_cast<long>(last + (many.size() - last) / 20));
    EXPECT_NO_THROW(Transform(fewer, loFlipVertical));  // about 55 scans, then the data ends
}

TEST(JpegLossless, ProgressReportMayCancel) {
    testing::TempDir dir;
    const Bytes source = testing::MakeJpeg(dir, 200, 200, "-progressive");
    int64_t now = 0;
    int reports = 0;
    // The clock gains 1000 ms per reading, so no report is held back for coming too early. The
    // three monitors share it, and it never runs backwards.
    TJpegProgressMonitor cancelling(
        [&](int, bool, const JpegProgressBand&) {
            ++reports;
            throw EAbort("stop");
        },
        [&] { return now += 1000; });
    EXPECT_THROW(LosslessTransformJpeg(source.data(), source.size(), loRotate90, &cancelling), EAbort);
    // After the exception the callback must not be called again.
    EXPECT_EQ(reports, 1);

    // Derives from no exception class, so it can arrive only if exceptions of arbitrary type are
    // carried through.
    struct Odd {};
    TJpegProgressMonitor raising([&](int, bool, const JpegProgressBand&) { throw Odd{}; }, [&] { return now += 1000; });
    EXPECT_THROW(LosslessTransformJpeg(source.data(), source.size(), loRotate90, &raising), Odd);

    std::vector<int> percents;
    TJpegProgressMonitor watching([&](int percent, bool, const JpegProgressBand&) { percents.push_back(percent); },
                                  [&] { return now += 1000; });
    EXPECT_FALSE(LosslessTransformJpeg(source.data(), source.size(), loRotate90, &watching).empty());
    EXPECT_FALSE(percents.empty());
    for (int p : percents) EXPECT_TRUE(p >= 0 && p <= 100) << p;
}

}  // namespace
}  // namespace vx
