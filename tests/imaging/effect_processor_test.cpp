// The effect processor: resize with its special sizes and rules, sharpen, flips, crop, rotation (lossless
// for JPEG files), the undo history and the automatic colour.
#include "imaging/effect_processor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "framework/message_dialogs.h"
#include "imaging/effect_objects.h"
#include "imaging/image_item.h"
#include "jpeg_fixtures.h"
#include "metadata/tif_tag.h"
#include "platform/codecs/png_graphic.h"
#include "processor_fixture.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using Item = testing::ProcessorItem;
using testing::Busy;

// Fills the item with the test pattern. Busy(x, y) gives the colour expected at a coordinate, so a
// test can tell where a pixel came from after a flip, crop or turn.
void Give(TImageItem* item, int w, int h) {
    testing::GiveBusyPicture(item, w, h);
}

// Owns one settings object: built by Construct, released by FreeObject when the scope ends. The
// pointer conversion lets it go straight into Resize, which may write to it. Do not copy it, as
// both copies would free the same object.
struct Settings {
    TResizeSettings* p = Construct<TResizeSettings>();
    ~Settings() { FreeObject(p); }
    TResizeSettings* operator->() const { return p; }
    operator TResizeSettings*() const { return p; }
};

// Counts the two events of a processor. The handlers capture this object's address, so it has to
// stay in place for as long as the processor may still fire them.
struct Counted {
    int applied = 0, changed = 0;
    void Watch(TEffectProcessor& ep) {
        ep.OnEffectApplied = [this](TImageItem*) { ++applied; };
        ep.OnChange = [this](TImageItem*) { ++changed; };
    }
};

// Gives each test an initialised effect unit and a message service that records requests, so a
// test can check whether a notice was raised and what it said.
class EffectProcessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitEffectProcessor();
        BuildEffectTable();
        SetMessageService(&messages);
    }
    void TearDown() override {
        // The service pointer is global while the recorder is a member of the fixture, so it is
        // cleared here before the recorder dies with the fixture.
        SetMessageService(nullptr);
        DoneEffectProcessor();
    }
    TRecordingMessageService messages;
};

// Runs Resize over a table and checks both outputs: the picture's new size and the settings
// object, into which the special sizes are written back resolved. For example, -1 on a 1000 x 500
// picture leaves 480 in both fields and gives 480 x 240.
TEST_F(EffectProcessorTest, ResizeSizesAndRules) {
    struct Case {
        const char* what;
        int pw, ph;
        // Changes a freshly constructed settings object, so whatever a row leaves out keeps its
        // default. The proportional rows depend on that.
        std::function<void(TResizeSettings&)> set;
        int settingsW, settingsH;  // after the call
        // In the enlarging row the long side takes 640 and the other follows the ratio: 640 * 200
        // / 300 = 426.67, rounded to 427.
        int w, h;                  // the picture after the call
        // Expected number of OnEffectApplied calls; 0 marks the rows where Resize returns without
        // announcing anything.
        int events;
    } cases[] = {
        {"0 x 0 does nothing", 1000, 500, [](TResizeSettings& s) { s.Width = 0, s.Height = 0; }, 0, 0, 1000, 500, 0},
        {"-1 stands for 480", 1000, 500, [](TResizeSettings& s) { s.Width = -1, s.Height = -1; }, 480, 480, 480, 240,
         1},
        {"-2 with proportional takes the width", 300, 200, [](TResizeSettings& s) { s.Width = -2, s.Height = 100; },
         300, 300, 300, 200, 1},
        {"-2 as height with proportional", 300, 200, [](TResizeSettings& s) { s.Width = 100, s.Height = -2; }, 200, 200,
         200, 133, 1},
        {"no enlarging stays silent", 300, 200,
         [](TResizeSettings& s) { s.Width = 640, s.Height = 640, s.EnlargeSmallImages = false; }, 640, 640, 300, 200,
         0},
        {"enlarging", 300, 200, [](TResizeSettings& s) { s.Width = 640, s.Height = 640; }, 640, 640, 640, 427, 1},
        {"upright on the height", 500, 1000, [](TResizeSettings& s) { s.Width = 800, s.Height = 800; }, 800, 800, 400,
         800, 1},
        {"height fitted within the width", 1000, 500,
         [](TResizeSettings& s) {
             // Height 400 would need a width of 800, more than the 600 allowed, so with
             // MaintainRatio the width decides: 600 x 300. The next row leaves the flag off and
             // gets the full 800 x 400.
             s.ProportionalSetting = rsHeight, s.Width = 600, s.Height = 400, s.MaintainRatio = true;
         },
         600, 400, 600, 300, 1},
        {"height fitted alone", 1000, 500,
         [](TResizeSettings& s) { s.ProportionalSetting = rsHeight, s.Width = 600, s.Height = 400; }, 600, 400, 800,
         400, 1},
        {"width fitted within the height", 1000, 500,
         [](TResizeSettings& s) {
             // The mirror case: width 1000 would need a height of 500, above the 300 allowed, so
             // the height decides and the width becomes 300 * 2 = 600.
             s.ProportionalSetting = rsWidth, s.Width = 1000, s.Height = 300, s.MaintainRatio = true;
         },
         1000, 300, 600, 300, 1},
        {"not proportional", 1000, 500, [](TResizeSettings& s) { s.Proportional = false, s.Width = 50, s.Height = 70; },
         50, 70, 50, 70, 1},
        // The ratio keeping path of a non-proportional resize runs in a second processor, silently.
        {"maintained ratio without proportional", 1000, 500,
         [](TResizeSettings& s) { s.Proportional = false, s.MaintainRatio = true, s.Width = 600, s.Height = 200; }, 600,
         200, 400, 200, 0},
        // Halves round to even: 333 * 3 / 2 = 499.5.
        {"halves to even", 2, 3, [](TResizeSettings& s) { s.Width = 333, s.Height = 333; }, 333, 333, 222, 333, 1},
        {"halves to even upward", 3, 2, [](TResizeSettings& s) { s.Width = 5, s.Height = 5; }, 5, 5, 5, 3, 1},
    };
    for (const Case& c : cases) {
        Item item;
        Give(item, c.pw, c.ph);
        Settings s;
        c.set(*s.p);
        TEffectProcessor ep;
        Counted n;
        n.Watch(ep);
        ep.Resize(item, s);
        EXPECT_EQ(s->Width, c.settingsW) << c.what;
        EXPECT_EQ(s->Height, c.settingsH) << c.what;
        EXPECT_EQ(item->Picture()->Width(), c.w) << c.what;
        EXPECT_EQ(item->Picture()->Height(), c.h) << c.what;
        EXPECT_EQ(n.applied, c.events) << c.what;
    }
    // The recorder is shared by all rows, so one check after the loop covers them all.
    EXPECT_TRUE(messages.Requests.empty());
}

TEST_F(EffectProcessorTest, ResizeIntoFewColoursWarnsFirst) {
    Item item;
    Give(item, 64, 48);
    Settings s;
    s->Width = 32, s->Height = 32;
    // The notice needs interpolation together with a format of few colours; the second half of the
    // test keeps the format and drops the interpolation.
    s->Interpolated = true;
    s->Format = ifColor256;
    TEffectProcessor ep;
    ep.Resize(item, s);
    // Has to stop the test on failure, since the next lines read the first request.
    ASSERT_EQ(messages.Requests.size(), 1u);
    EXPECT_EQ(messages.Requests[0].Text,
              "When converting to 16 or 256 colors it is\nrecommended to use the Format Conversion operation\nas the "
              "Resize operation will not perform color\nquantization.");
    EXPECT_EQ(messages.Requests[0].Kind, mtInformation);
    EXPECT_EQ(item->Picture()->ImageFormat(), ifColor256);
    // The palette is the stock one for 256 colours and not one fitted to the picture, which is
    // what the notice warns about.
    EXPECT_EQ(item->Picture()->Palette(), DefaultPalette(ifColor256));
    EXPECT_EQ(item->Picture()->Width(), 32);

    // Without interpolation the format never changes, and nothing is said.
    Give(item, 64, 48);
    s->Interpolated = false;
    // The sizes are set again because Resize may have changed them in the settings object during
    // the first call.
    s->Width = 32, s->Height = 32;
    ep.Resize(item, s);
    // Still the one request from the first resize; the count is not reset in between.
    EXPECT_EQ(messages.Requests.size(), 1u);
    EXPECT_EQ(item->Picture()->ImageFormat(), ifTrueColor);
}

// Each row must throw with the exact text and leave size, pixels and event count as they were. The
// 5000 x 2 row shows a side lost to rounding: 100 * 2 / 5000 = 0.04, which becomes 0.
TEST_F(EffectProcessorTest, ResizeRefusalsKeepThePicture) {
    struct Case {
        const char* what;
        int pw, ph;
        int w, h;
        bool interpolated;
        bool proportional;
        const char* message;  // nullptr: no exception
        // Tells whether the refusal comes before or after the undo step is saved. The interpolated
        // row fails late, so its step remains and HistoryIndex is 0; the others fail early and
        // leave -1.
        bool stepStored;
        bool maintainRatio = false;
    } cases[] = {
        {"a width of 0 on a landscape picture", 1000, 500, 0, 400, false, true, "Destination graphic too small", false},
        {"an extreme ratio rounds to 0", 5000, 2, 100, 100, false, true, "Destination graphic too small", false},
        {"a resampled side of 1", 100, 50, 1, 1, true, false, "Destination graphic too small", true},
        {"beyond what a picture may hold", 100, 100, 2000000, 2000000, false, false, "Destination graphic too large",
         false},
        // A tall sliver fitted to a huge square.
        {"an extreme ratio past the integers", 4, 100000, 2000000000, 2000000000, false, true,
         "Destination graphic too large", false},
        // The ratio kept without proportional fits the width of a landscape picture: a width of 0 is no picture.
        {"a kept ratio with a width of 0", 1000, 500, 0, 400, false, false, "Destination graphic too small", false,
         true},
        {"a kept ratio past what a picture may hold", 100, 50, 2000000, 1000000, false, false,
         "Destination graphic too large", false, true},
    };
    for (const Case& c : cases) {
        Item item;
        Give(item, c.pw, c.ph);
        Settings s;
        s->Width = c.w, s->Height = c.h, s->Interpolated = c.interpolated, s->Proportional = c.proportional;
        s->MaintainRatio = c.maintainRatio;
        // History is switched on so that the index can show whether a step was stored.
        TEffectProcessor ep(nullptr, true);
        Counted n;
        n.Watch(ep);
        try {
            ep.Resize(item, s);
            // Records the failure without leaving the loop, so the checks below and the remaining
            // rows still run.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const EEnvisionError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
        EXPECT_EQ(item->Picture()->Width(), c.pw) << c.what;
        // Pixel (3, 1) exists in every row's picture: the narrowest is 4 wide and the flattest is
        // 2 high. Keep that in mind when adding a smaller one.
        EXPECT_EQ(item->Picture()->PixelColor(3, 1), Busy(3, 1)) << c.what;
        EXPECT_EQ(n.applied, 0) << c.what;
        EXPECT_EQ(ep.HistoryIndex, c.stepStored ? 0 : -1) << c.what;
    }
    // An empty picture has no ratio: nothing happens.
    Item empty;
    Settings s;
    TEffectProcessor ep(nullptr, true);
    Counted n;
    n.Watch(ep);
    // Unlike the rows above, this call must return normally; an exception would fail the test.
    ep.Resize(empty, s);
    EXPECT_EQ(n.applied, 0);
    EXPECT_EQ(ep.HistoryIndex, -1);
    EXPECT_TRUE(empty->Picture()->Empty());
}

TEST_F(EffectProcessorTest, HistoryStepsArePrivateLzwFilesRemovedAtTheEnd) {
    Item item;
    Give(item, 40, 30);
    // Declared outside the block so that the names outlive the processor and the removal can be
    // checked afterwards.
    std::vector<std::string> files;
    {
        TEffectProcessor ep(nullptr, true);
        ep.Sharpen(item, 30);
        ep.Flip(item, true, true);
        // The index counts from 0, so two steps give index 1 and count 2. Both are asserted
        // because the loop below fetches the steps by number.
        ASSERT_EQ(ep.HistoryIndex, 1);
        ASSERT_EQ(ep.History()->Count(), 2);
        for (int i = 0; i < 2; ++i) {
            TImageItem* step = ep.History()->GetItem(i);
            EXPECT_EQ(step->FileName(), ep.TempFolder + ep.HistoryPrefix + std::to_string(i) + ".tif");
            files.push_back(step->FileName());
            struct stat st {};
            ASSERT_EQ(::stat(step->FileName().c_str(), &st), 0);
            // The mask keeps just the permission bits; 0600 lets the owner read and write and
            // gives group and others nothing.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        EXPECT_EQ(ep.History()->GetItem(0)->ImageName(), "Sharpen");
        EXPECT_EQ(ep.History()->GetItem(1)->ImageName(), "Flip Horizontal");
        // The first step holds the picture before the sharpening.
        TTiffGraphic first;
        first.LoadFromFile(files[0]);
        EXPECT_EQ(first.PixelColor(5, 7), Busy(5, 7));
        // The compression is checked by an outside tool, and the check is left out on machines
        // that lack it.
        if (testing::HaveProgram("tiffinfo")) {
            EXPECT_NE(testing::RunCommand("tiffinfo '" + files[0] + "'").find("LZW"), std::string::npos);
        }

        // A new step after an undo point discards the steps behind it.
        ep.HistoryIndex = 0;
        // With the index at 0, the flip stored as step 1 is dropped and the crop takes its place.
        // The count therefore stays at 2 instead of growing to 3.
        ep.Crop(item, Rect(0, 0, 10, 10));
        EXPECT_EQ(ep.HistoryIndex, 1);
        EXPECT_EQ(ep.History()->Count(), 2);
        EXPECT_EQ(ep.History()->GetItem(1)->ImageName(), "Crop");
    }
    // Leaving the block destroyed the processor, and that alone has to remove the files.
    for (const std::string& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;

    // Without history nothing is written.
    TEffectProcessor quiet;
    quiet.Sharpen(item, 30);
    EXPECT_EQ(quiet.HistoryIndex, -1);
    EXPECT_EQ(quiet.History()->Count(), 0);
}

struct TModel : TOptionsSource {
    TOptions* options = Construct<TOptions>();
    ~TModel() override { FreeObject(options); }
    TOptions* ModelOptions() override { return options; }
};

// Undo steps hold the user's pictures: a model's folder serves only when nobody else may write into it.
TEST_F(EffectProcessorTest, AModelsTemporaryFolderServesOnlyWhenPrivate) {
    testing::TempDir dir;
    const std::string mine = dir.file("mine"), shared = dir.file("shared");
    // The mode that create_directory gives depends on the process umask, so both modes are set
    // explicitly afterwards.
    std::filesystem::create_directory(mine);
    std::filesystem::create_directory(shared);
    ::chmod(mine.c_str(), 0700);
    ::chmod(shared.c_str(), 0777);
    // The fallback folder is asked from a processor without a model, so the test does not tie
    // itself to a fixed path.
    const std::string privateTemp = TEffectProcessor().TempFolder;
    struct Case {
        // The expected folder ends in exactly one slash whether or not the option had one, because
        // file names are appended to it directly. The shared, missing and empty locations all fall
        // back.
        std::string loc, expected;
    } cases[] = {{mine, mine + "/"},
                 {mine + "/", mine + "/"},
                 {shared, privateTemp},
                 {dir.file("missing"), privateTemp},
                 {"", privateTemp}};
    for (const Case& c : cases) {
        TModel model;
        // Set before the processor is built, since TempFolder is checked straight after
        // construction.
        model.options->TempLoc = c.loc;
        TEffectProcessor ep(&model, true);
        EXPECT_EQ(ep.TempFolder, c.expected) << c.loc;
        EXPECT_EQ(ep.GetOptions(), model.options);
    }
    TModel model;
    model.options->TempLoc = mine;
    Item item;
    Give(item, 8, 8);
    {
        TEffectProcessor ep(&model, true);
        ep.Negative(item);
        // rfind with start 0 can match only at the beginning, so a result of 0 means that the path
        // starts with the model's folder.
        EXPECT_EQ(ep.History()->GetItem(0)->FileName().rfind(mine + "/", 0), 0u);
    }
    // The processor clears away its own step files but leaves the model's folder itself in place.
    EXPECT_TRUE(std::filesystem::is_empty(mine));
}

TEST_F(EffectProcessorTest, FlipsBothWaysUnderTheHorizontalName) {
    Item item;
    Give(item, 5, 3);
    TEffectProcessor ep(nullptr, true);
    Counted n;
    n.Watch(ep);
    ep.Flip(item, true, true);
    // In a 5 x 3 picture turned over both ways, (x, y) comes from (4 - x, 2 - y), so (0, 0) shows
    // the old (4, 2).
    EXPECT_EQ(item->Picture()->PixelColor(0, 0), Busy(4, 2));
    EXPECT_EQ(item->Picture()->PixelColor(4, 1), Busy(0, 1));
    EXPECT_EQ(ep.History()->GetItem(0)->ImageName(), "Flip Horizontal");
    ep.Flip(item, false, true);
    // The second flip works on the already flipped picture. It undoes the vertical half and leaves
    // the horizontal one, hence (4, 0).
    EXPECT_EQ(item->Picture()->PixelColor(0, 0), Busy(4, 0));
    EXPECT_EQ(ep.History()->GetItem(1)->ImageName(), "Flip Vertical");
    EXPECT_EQ(n.applied, 2);
}

TEST_F(EffectProcessorTest, CropTakesTheRectangle) {
    Item item;
    Give(item, 20, 10);
    TEffectProcessor ep;
    // The right and bottom edges are exclusive: 12 - 2 = 10 columns and 8 - 3 = 5 rows, with the
    // old (2, 3) as the new origin.
    ep.Crop(item, Rect(2, 3, 12, 8));
    EXPECT_EQ(item->Picture()->Width(), 10);
    EXPECT_EQ(item->Picture()->Height(), 5);
    EXPECT_EQ(item->Picture()->PixelColor(0, 0), Busy(2, 3));
}

TEST_F(EffectProcessorTest, ProgressReachesTheCaller) {
    Item item;
    Give(item, 200, 100);
    TEffectProcessor ep;
    std::vector<std::string> senders;
    int last = -1;
    ep.OnProgress = [&](TImageTransform& sender, int percent) {
        // A name is added only when it differs from the last one, so many reports from one
        // transform make a single entry and the list shows the order of the transforms.
        if (senders.empty() || senders.back() != sender.ClassName()) senders.push_back(sender.ClassName());
        last = percent;
    };
    Settings s;
    s->Width = 100, s->Height = 100, s->Interpolated = true;
    ep.Resize(item, s);
    ep.Sharpen(item, 30);
    EXPECT_EQ(senders, (std::vector<std::string>{"TResizeTransform", "TSharpenTransform"}));
    // The sharpening ran last, so this is its final report; the starting value of -1 would remain
    // if nothing had been reported.
    EXPECT_EQ(last, 100);
}

// At namespace scope because CountBeep is a plain function with no object to count in. The value
// outlives a test, so SetUp resets it.
int beeps = 0;
void CountBeep() {
    ++beeps;
}

// Adds a beep counter and a temporary directory to the base fixture. The base is set up first and
// torn down last, so the handler is in place only while the effect unit is initialised.
class RotateTest : public EffectProcessorTest {
protected:
    void SetUp() override {
        EffectProcessorTest::SetUp();
        beeps = 0;
        SetMetadataBeepHandler(&CountBeep);
    }
    void TearDown() override {
        SetMetadataBeepHandler(nullptr);
        EffectProcessorTest::TearDown();
    }
    testing::TempDir dir;
};

TEST_F(RotateTest, LosslessQuarterTurnRewritesTheJpegFile) {
    const std::string file = dir.file("photo.jpg");
    // With 2 x 2 sampling a block covers 16 x 16 pixels. 64 x 48 is exactly 4 x 3 of them, so this
    // turn has nothing to trim.
    testing::WriteAll(file, testing::MakeJpeg(dir, 64, 48, "-sample 2x2"));
    const testing::Bytes original = testing::ReadAll(file);
    const std::string link = dir.file("link.jpg");
    // A hard link is a second name for the same stored bytes, so writing into the old file would
    // show through it.
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    const std::string judge = dir.file("judge.jpg");
    // jpegtran counts clockwise, so -90 here is its 270. It has to run before Rotate, which
    // replaces the input file.
    testing::RunCommand("jpegtran -rotate 270 -copy all -trim -outfile '" + judge + "' '" + file + "'");

    Item item;
    // Only the name is set and the picture stays unloaded, so the turn works on the file itself.
    item->SetFileName(file);
    TEffectProcessor ep(nullptr, true);
    Counted n;
    n.Watch(ep);
    ep.Rotate(item, true, -90.0, clWhite);
    EXPECT_EQ(n.changed, 1);
    EXPECT_EQ(n.applied, 1);
    // History is on, yet a turn of the file stores no undo step.
    EXPECT_EQ(ep.HistoryIndex, -1);
    EXPECT_EQ(beeps, 0);
    const testing::Bytes turned = testing::ReadAll(file);
    EXPECT_EQ(testing::FrameSize(turned), (std::pair<int, int>{48, 64}));
    // Decoded pixels are compared instead of file bytes, since two writers may lay out the same
    // image differently.
    EXPECT_EQ(testing::DecodeWithDjpeg(dir, turned), testing::DecodeWithDjpeg(dir, testing::ReadAll(judge)));
    // The file was replaced, not written through: another name of the old file keeps its bytes.
    EXPECT_EQ(testing::ReadAll(link), original);
    EXPECT_EQ(item->FileSize(), turned.size());
    EXPECT_TRUE(item->Picture()->Empty());
}

// Sizes that are no multiple of the blocks lose their partial edge blocks, as jpegtran -trim does, and every
// segment (EXIF, ICC, IPTC, comment) stays.
TEST_F(RotateTest, LosslessTurnsTrimAndKeepSegmentsAsJpegtran) {
    struct Case {
        double angle;
        // jpegtran takes only 90, 180 and 270, so negative angles are listed with their clockwise
        // equal: -270 + 360 = 90.
        const char* judgeAngle;
        // The sampling sets the block size. With 2x2 it is 16 x 16, and 70 = 4 * 16 + 6 and 45 = 2
        // * 16 + 13 leave partial blocks on both sides.
        const char* cjpeg;
    } cases[] = {{-90.0, "270", "-sample 2x2"}, {90.0, "90", "-sample 2x2"},  {180.0, "180", "-sample 2x1"},
                 {-270.0, "90", "-sample 1x1"}, {270.0, "270", "-grayscale"}, {-180.0, "180", "-progressive"}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = dir.file("odd" + std::to_string(n++) + ".jpg");
        testing::WriteAll(file, testing::WithExtraSegments(testing::MakeJpeg(dir, 70, 45, c.cjpeg)));
        const std::string judge = file + ".judge.jpg";
        testing::RunCommand(std::string("jpegtran -rotate ") + c.judgeAngle + " -copy all -trim -outfile '" + judge +
                            "' '" + file + "'");
        const testing::Bytes expected = testing::ReadAll(judge);
        // Guards against a jpegtran that did not run: without a judge file the comparisons below
        // would mean nothing.
        ASSERT_FALSE(expected.empty()) << c.cjpeg;
        Item item;
        item->SetFileName(file);
        TEffectProcessor ep;
        ep.Rotate(item, true, c.angle, clWhite);
        const testing::Bytes turned = testing::ReadAll(file);
        const std::string what = std::string(c.cjpeg) + " " + std::to_string(c.angle);
        EXPECT_EQ(testing::FrameSize(turned), testing::FrameSize(expected)) << what;
        EXPECT_EQ(testing::DecodeWithDjpeg(dir, turned), testing::DecodeWithDjpeg(dir, expected)) << what;
        EXPECT_EQ(testing::ExtraSegments(turned), testing::ExtraSegments(expected)) << what;
    }
}

TEST_F(RotateTest, AReadOnlyJpegBeepsAndIsRefused) {
    const std::string file = dir.file("locked.jpg");
    testing::WriteAll(file, testing::MakeJpeg(dir, 32, 32, ""));
    const testing::Bytes original = testing::ReadAll(file);
    ::chmod(file.c_str(), 0444);
    // An administrator may write any file but an immutable one.
    struct Immutable {
        std::string path;
        bool set = false;
        // Lifts the flag again, or the temporary directory could not be deleted. The directory
        // belongs to the fixture and outlives this local object, so the order is right even when
        // the test is skipped.
        ~Immutable() {
            if (set) testing::RunCommand("chattr -i '" + path + "' 2>/dev/null");
        }
    } immutable{file};
    if (::access(file.c_str(), W_OK) == 0) {
        int status = -1;
        testing::RunCommand("chattr +i '" + file + "' 2>/dev/null", &status);
        immutable.set = status == 0;
    }
    // Asks again instead of relying on the exit status, because the flag may not be available on
    // this file system or to this user.
    if (::access(file.c_str(), W_OK) == 0) GTEST_SKIP() << "no way to make a file the user may not write";
    Item item;
    item->SetFileName(file);
    TEffectProcessor ep;
    Counted n;
    n.Watch(ep);
    EXPECT_THROW(ep.Rotate(item, true, 90.0, clWhite), EFCreateError);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(n.applied, 0);
    EXPECT_EQ(testing::ReadAll(file), original);
}

TEST_F(RotateTest, OtherFilesAndAnglesTurnThePicture) {
    const std::string file = dir.file("picture.png");
    {
        TPngGraphic png;
        png.NewImage(6, 4, ifTrueColor);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) png.SetPixelColor(x, y, Busy(x, y));
        png.SaveToFile(file);
    }
    const testing::Bytes original = testing::ReadAll(file);
    Item item;
    item->SetFileName(file);
    TEffectProcessor ep(nullptr, true);
    Counted n;
    n.Watch(ep);
    // An unloaded item is loaded for the turn and unloaded after it.
    ep.Rotate(item, true, 90.0, clWhite);
    // Here the effect is applied without OnChange, and an undo step is stored; the lossless turn
    // of a JPEG file does the opposite on both counts.
    EXPECT_EQ(n.applied, 1);
    EXPECT_EQ(n.changed, 0);
    EXPECT_EQ(ep.HistoryIndex, 0);
    EXPECT_EQ(ep.History()->GetItem(0)->ImageName(), "Free Rotate");
    EXPECT_TRUE(item->Picture()->Empty());
    EXPECT_EQ(testing::ReadAll(file), original);

    // A loaded picture is turned in place; -270 is a quarter turn clockwise.
    Give(item, 6, 4);
    ep.Rotate(item, false, -270.0, clWhite);
    EXPECT_EQ(item->Picture()->Width(), 4);
    EXPECT_EQ(item->Picture()->Height(), 6);
    // A clockwise quarter turn makes 6 x 4 into 4 x 6 and carries the top left corner to the top
    // right, column 3.
    EXPECT_EQ(item->Picture()->PixelColor(3, 0), Busy(0, 0));
}

TEST_F(EffectProcessorTest, DominantColorRecordsNothing) {
    Item item;
    TDibGraphic flat;
    flat.NewImage(10, 10, ifTrueColor);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) flat.SetPixelColor(x, y, ColorToPacked(RGB(100, 150, 200)));
    TEffectProcessor ep(nullptr, true);
    Counted n;
    n.Watch(ep);
    // A flat picture comes back one higher in each channel: 100, 150, 200 gives 101, 151, 201.
    EXPECT_EQ(ep.DominantColor(flat), RGB(101, 151, 201));
    // The item was never given a picture, and an empty one answers black.
    EXPECT_EQ(ep.DominantColor(*item->Picture()), clBlack);
    EXPECT_EQ(n.applied, 0);
    EXPECT_EQ(ep.HistoryIndex, -1);
}

TEST_F(EffectProcessorTest, TheUnitKeepsDefaultResizeSettings) {
    ASSERT_NE(DefaultResizeSettings(), nullptr);
    EXPECT_EQ(DefaultResizeSettings()->Width, 640);
    // This pair nests inside the fixture's own Init and Done, so the inner Done must not release
    // the settings while the outer Init still holds them.
    InitEffectProcessor();
    DoneEffectProcessor();
    EXPECT_NE(DefaultResizeSettings(), nullptr);
}

}  // namespace
}  // namespace vx
