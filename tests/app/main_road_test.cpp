// Photos made by ImageMagick with metadata added by exiftool, through the batch as the user runs it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/jpeg_size_search.h"
#include "app/vendrix_controller.h"
#include "framework/settings_store.h"
#include "metadata/tif.h"
#include "platform/codecs/format_table.h"
#include "platform/rtl/stream.h"
#include "scripted_view.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::RunCommand;

// Three -s options make exiftool print the bare value. The tag text goes in right after a dash, so
// "n -Orientation" becomes "-n -Orientation" and yields the number instead of the words.
std::string Exif(const std::string& tag, const std::string& file) {
    std::string out = RunCommand("exiftool -s -s -s -" + tag + " '" + file + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Runs the controller on real files in a temporary folder, with a scripted view in place of the
// window. Exiftool reads the results back, so the metadata is judged by a separate program.
class MainRoad : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        if (!testing::HaveProgram("exiftool") || !testing::HaveProgram("convert")) GTEST_SKIP() << "judges missing";
        testing::EnsureQApplication();
        RegisterBuiltinGraphicFormats();
        c.Settings.OutputFolder = dir.file("out");
        c.Settings.FTPAfter = false;
        c.Settings.KeepMeta = true;
    }
    // A camera-like photo with Exif, IPTC and XMP.
    std::string Photo(const std::string& name, const std::string& size, int seed, const std::string& extra = "") {
        const std::string path = dir.file(name);
        int status = -1;
        RunCommand("convert -seed " + std::to_string(seed) + " -size " + size + " plasma:fractal -quality 93 '" + path +
                       "' 2>&1",
                   &status);
        EXPECT_EQ(status, 0);
        // The # after Orientation writes the raw number 6, which says the picture needs a quarter
        // turn to stand upright. The stored pixels stay unturned.
        RunCommand(
            "exiftool -q -overwrite_original -Make=Fujifilm -Model='X-T5' "
            "'-DateTimeOriginal=2024:05:06 07:08:09' -Orientation#=6 -Keywords=harbour -Keywords=boats "
            "-XMP-dc:Subject=harbour " +
                extra + " '" + path + "' 2>&1",
            &status);
        EXPECT_EQ(status, 0);
        return path;
    }
    testing::TempDir dir;
    testing::ScriptedView view;
    TLibraryPictureSteps steps;
    // The controller is built on the view and the steps, so it is declared after them: they exist
    // before it and are destroyed after it.
    TVendrixController c{view, steps};
};

TEST_F(MainRoad, BatchFilesFitCarryTheMetadataAndNoHigherQualityFits) {
    // The size is in units of 1024 bytes, so 60 allows 61440 bytes for the whole file.
    c.Settings.SaveSize = 60;
    c.AddBatchFiles({Photo("one.jpg", "1800x1200", 1), Photo("two.jpg", "1200x1800", 2)}, true);
    c.ApplyBatch();
    for (const char* name : {"one", "two"}) {
        const std::string out = dir.file(std::string("out/sized_") + name + ".JPG");
        ASSERT_TRUE(fs::exists(out)) << out;
        EXPECT_LE(fs::file_size(out), 60u * 1024);
        EXPECT_EQ(Exif("Make", out), "Fujifilm");
        EXPECT_EQ(Exif("Model", out), "X-T5");
        EXPECT_EQ(Exif("DateTimeOriginal", out), "2024:05:06 07:08:09");
        EXPECT_EQ(Exif("Keywords", out), "harbour, boats");
        EXPECT_EQ(Exif("XMP-dc:Subject", out), "harbour");
    }
    // The last file stays loaded: every quality above the one written fails the budget or the limit.
    const int chosen = std::stoi(view.Qualities.back().substr(1));
    const std::vector<uint8_t> written = ReadFileBytes(dir.file("out/sized_two.JPG"));
    // The metadata is taken off twice: with 5000 bytes of it, the encoding may use 61440 - 10000 =
    // 51440 bytes.
    const int64_t limit = 60 * 1024, budget = limit - 2 * MetadataBlockSize(c.Document());
    // Rebuilding the file at the reported quality must give the bytes on disk, which proves that
    // the loop below starts from the quality really written.
    EXPECT_EQ(CarryMetadataIntoJpeg(c.Document(), EncodeJpegAtQuality(*c.Picture(), chosen), false), written);
    for (int q = chosen + 1; q <= 100; ++q) {
        const std::vector<uint8_t> e = EncodeJpegAtQuality(*c.Picture(), q);
        // A quality is accepted when the bare encoding meets the budget and the file with its
        // metadata meets the limit, so failing either one rules it out.
        const bool fits = budget >= static_cast<int64_t>(e.size()) &&
                          static_cast<int64_t>(CarryMetadataIntoJpeg(c.Document(), e, false).size()) <= limit;
        EXPECT_FALSE(fits) << q;
    }
}

TEST_F(MainRoad, MetadataOverHalfTheBudgetFitsNowhere) {
    // The description alone uses up the budget: 40 * 1024 = 40960, less twice 24000, is -7040
    // before the other tags count.
    const std::string big(24000, 'w');
    c.Settings.SaveSize = 40;
    c.AddBatchFiles({Photo("wordy.jpg", "600x400", 3, "'-XMP-dc:Description=" + big + "'")}, true);
    c.ApplyBatch();
    EXPECT_FALSE(fs::exists(dir.file("out/sized_wordy.JPG")));
    // A negative budget does not cut the search short: all qualities from 100 to 20 are reported
    // and no file is written.
    EXPECT_EQ(view.Qualities.size(), 81u);
    EXPECT_LT(40 * 1024 - 2 * MetadataBlockSize(c.Document()), 0);
}

TEST_F(MainRoad, AnUprightedPictureCarriesOrientationOne) {
    const std::string src = Photo("turned.jpg", "300x200", 4);
    TTif doc;
    doc.FileName = src;
    doc.LoadFromFile(true, false);
    // Encoded once and used for each file below, so the outputs can differ only through the
    // metadata step.
    const std::vector<uint8_t> encoded = EncodeJpegAtQuality(*steps.Load(src).Picture, 80);
    // The upright case comes last on purpose: the check after the loop then shows whether it
    // changed the document.
    for (bool uprighted : {false, true}) {
        const std::string out = dir.file(uprighted ? "upright.jpg" : "as_is.jpg");
        WriteFileAtomic(out, CarryMetadataIntoJpeg(doc, encoded, uprighted));
        EXPECT_EQ(Exif("n -Orientation", out), uprighted ? "1" : "6");
        EXPECT_EQ(Exif("Make", out), "Fujifilm");
    }
    // Tag 274 is Orientation.
    EXPECT_EQ(doc.GetTagValueByNumber(274).empty(), false);
    const std::string again = dir.file("again.jpg");
    WriteFileAtomic(again, CarryMetadataIntoJpeg(doc, encoded, false));
    EXPECT_EQ(Exif("n -Orientation", again), "6");  // the document kept its own value
}

TEST_F(MainRoad, PicturesTurnedUprightOnLoadAreSavedWithOrientationOne) {
    testing::SettingsSandbox sandbox;
    const std::vector<std::string> files = {Photo("t1.jpg", "900x600", 5), Photo("t2.jpg", "900x600", 6)};
    c.Settings.SaveSize = 60;
    c.Settings.NoFrame = true;  // the frame would change the sizes compared below
    c.Settings.FrameModel1 = false;
    // The list is filled once and survives each run, so the same two pictures go through all three
    // cases.
    c.AddBatchFiles(files, true);
    // The longer side becomes 800, so 900x600 gives 800x533. Turned upright it is 600x900 and
    // gives 533x800. The orientation must match: 1 once the pixels are turned, 6 while they are as
    // stored.
    struct Case {
        int setting;
        bool ahead;
        const char* folder;
        std::string orientation;
        int w, h;
    } cases[] = {{1, true, "turned_ahead", "1", 533, 800},
                 {1, false, "turned_serial", "1", 533, 800},
                 {0, true, "as_stored", "6", 800, 533}};
    for (const Case& k : cases) {
        // The controller already exists here, so the setting has to be read when a picture is
        // loaded and not once at construction.
        WriteRegistryValue("", "AutoRotateOnOpen", Variant(k.setting));
        c.DecodeAhead = k.ahead;
        c.Settings.OutputFolder = dir.file(k.folder);
        c.ApplyBatch();
        for (const char* n : {"t1", "t2"}) {
            const std::string out = dir.file(std::string(k.folder) + "/sized_" + n + ".JPG");
            ASSERT_TRUE(fs::exists(out)) << out;
            EXPECT_EQ(Exif("n -Orientation", out), k.orientation) << out;
            EXPECT_EQ(Exif("ImageSize", out), std::to_string(k.w) + "x" + std::to_string(k.h)) << out;
        }
    }
    // Decoding ahead may change the timing but not the result. The second file is compared because
    // it can be decoded while the first is still in work.
    EXPECT_EQ(ReadFileBytes(dir.file("turned_ahead/sized_t2.JPG")),
              ReadFileBytes(dir.file("turned_serial/sized_t2.JPG")));
}

}  // namespace
}  // namespace vx
