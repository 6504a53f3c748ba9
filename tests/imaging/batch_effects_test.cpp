// The batch effect engine: results mirrored into the output folder, and the faults that must not reach a
// user's files.
#include "imaging/batch_effects.h"

#include <filesystem>
#include <fstream>

#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/image_collections.h"
#include "imaging/image_detail.h"
#include "imaging/image_item_fixture.h"
#include "imaging/settings_enums.h"
#include "imaging/settings_objects.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/file_names.h"

namespace vx {
namespace {

using testing::Bytes;
using testing::Entries;
using testing::ImageItemTest;
namespace fs = std::filesystem;

// Sets things up in nested order, first the image fixture, then the effect processor, then the
// batch, and takes them down in reverse, so the batch is gone before the processor it was made
// under is shut down.
class BatchTest : public ImageItemTest {
protected:
    void SetUp() override {
        ImageItemTest::SetUp();
        InitEffectProcessor();
        batch.reset(Construct<TBatchEffectProcessor>());
    }
    void TearDown() override {
        batch.reset();
        DoneEffectProcessor();
        ImageItemTest::TearDown();
    }
    TImageItem* Add(TImageCollection& c, const std::string& path, int w = 40, int h = 30) {
        // A file already on disk is kept, so a test can plant a damaged picture under the path
        // first and then add it. Otherwise a JPEG of the given size is written.
        if (!fs::exists(path)) testing::WriteJpeg(path, w, h);
        TImageItem* item = c.Items()->AddObject();
        item->SetFileName(path);
        return item;
    }
    std::unique_ptr<TBatchEffectProcessor, TFreeObject> batch;
};

TEST_F(BatchTest, WithoutEffectsImagesAreCopiedOrMovedInsideTheOutputFolder) {
    fs::create_directories(File("out"));
    Add(*batch->Collection, File("a.jpg"));
    Add(*batch->Collection, File("out/b.jpg"));
    batch->OutputFolder = File("out");
    TStringList results;
    batch->Execute(&results, true);
    EXPECT_TRUE(batch->Errors().empty());
    EXPECT_TRUE(fs::exists(File("a.jpg")));  // outside: copied
    EXPECT_TRUE(fs::exists(File("out/a.jpg")));
    EXPECT_TRUE(fs::exists(File("out/b.jpg")));  // already inside: stays where it is
    // The image that stayed where it was is listed as a result too.
    EXPECT_EQ(results.Count(), 2);
    EXPECT_FALSE(batch->Collection->Items()->GetItem(0)->IsPictureLoaded());  // nothing was loaded
}

TEST_F(BatchTest, TurnedImagesAreSavedIntoMirroredSubFolders) {
    fs::create_directories(File("src"));
    Add(*batch->Collection, File("src/top.jpg"), 40, 30);
    // None of these names can serve as a folder, so each collection falls back to SubFolder and a
    // number, here 1 to 3. The images are named in1 to in3 because the count is read after the new
    // collection was added.
    for (const char* name : {"", "", ".."}) {
        TImageCollection* sub = batch->Collection->SubFolders()->AddObject();
        sub->CollectionName = name;
        Add(*sub, File("src/in") + std::to_string(batch->Collection->SubFolders()->Count()) + ".jpg", 40, 30);
    }
    TEffectObject* turn = batch->Effects->AddObject();
    turn->SetEffect(efRotateRight);
    batch->OutputFolder = File("out");
    const std::vector<uint8_t> source = Bytes(File("src/top.jpg"));
    batch->Execute(nullptr, true);
    EXPECT_TRUE(batch->Errors().empty()) << (batch->Errors().empty() ? "" : batch->Errors()[0]);
    EXPECT_EQ(Entries(File("out")), (std::vector<std::string>{"SubFolder1", "SubFolder2", "SubFolder3", "top.jpg"}));
    TJpegGraphic turned;
    turned.LoadFromFile(File("out/top.jpg"));
    // A quarter turn swaps the sides, so a picture of 40 by 30 becomes 30 wide.
    EXPECT_EQ(turned.Width(), 30);
    EXPECT_EQ(Bytes(File("src/top.jpg")), source);  // the source stays as it was
    EXPECT_TRUE(fs::exists(File("out/SubFolder2/in2.jpg")));
    // The source item carries no picture because the turn ran on a working item of its own.
    EXPECT_FALSE(batch->Collection->Items()->GetItem(0)->IsPictureLoaded());
    EXPECT_EQ(batch->Collection->Items()->Count(), 1);  // the working item left again
}

TEST_F(BatchTest, ADamagedPhotoIsReportedAndNothingWritten) {
    fs::create_directories(File("out"));
    std::ofstream(File("bad.jpg")) << "not a picture";
    Add(*batch->Collection, File("bad.jpg"));
    Add(*batch->Collection, File("good.jpg"));
    batch->Effects->AddObject()->SetEffect(efRotateRight);
    batch->OutputFolder = File("out");
    batch->Execute(nullptr, true);
    // One failed image does not end the run: the good one after it is still saved. The size is
    // asserted first because the next line reads entry 0, and rfind from position 0 checks that
    // the error begins with the file's path.
    ASSERT_EQ(batch->Errors().size(), 1u);
    EXPECT_EQ(batch->Errors()[0].rfind(File("bad.jpg") + ": ", 0), 0u) << batch->Errors()[0];
    EXPECT_EQ(Entries(File("out")), std::vector<std::string>{"good.jpg"});
}

TEST_F(BatchTest, OutputFolderComparesWholeComponents) {
    batch->OutputFolder = File("out");
    // The name "outtakes" begins with "out", so comparing plain text prefixes would take this file
    // as inside. Folders further down, such as out/deeper, do count as inside.
    auto item = testing::NewItem(File("outtakes/a.jpg"));
    EXPECT_FALSE(batch->IsInOutputFolder(*item));
    item->SetFileName(File("out/a.jpg"));
    EXPECT_TRUE(batch->IsInOutputFolder(*item));
    item->SetFileName(File("out/deeper/a.jpg"));
    EXPECT_TRUE(batch->IsInOutputFolder(*item));
}

TEST_F(BatchTest, AnOutputFolderThatCannotBeMadeStopsTheRun) {
    // A plain file stands where a parent folder is needed, so "file/out" cannot be made whatever
    // the permissions are. The run reports this once as a message, not image by image.
    std::ofstream(File("file")) << "x";
    Add(*batch->Collection, File("a.jpg"));
    batch->OutputFolder = File("file/out");
    batch->Execute(nullptr, true);
    ASSERT_EQ(messages.Requests.size(), 1u);
    EXPECT_EQ(messages.Requests[0].Text, "Can not create output folder " + File("file/out"));
}

TEST_F(BatchTest, ABatchSavedWithoutImagesKeepsTheCurrentOnesOnLoad) {
    Add(*batch->Collection, File("a.jpg"));
    batch->Effects->AddObject()->SetEffect(efRotateRight);
    batch->OutputFolder = "/somewhere";
    // SaveImages is left as it was constructed, and the file then carries the effects and the
    // output folder but no images. Loading it replaces those two and leaves the loader's own
    // "mine.jpg" in place.
    batch->SaveToFile(File("batch.qvbbatch"));
    EXPECT_EQ(batch->Collection->Items()->Count(), 1);  // back after the save

    std::unique_ptr<TBatchEffectProcessor, TFreeObject> other(Construct<TBatchEffectProcessor>());
    Add(*other->Collection, File("mine.jpg"));
    other->LoadFromFile(File("batch.qvbbatch"));
    EXPECT_EQ(other->OutputFolder, "/somewhere");
    ASSERT_EQ(other->Effects->Count(), 1);
    EXPECT_EQ(other->Effects->GetItem(0)->Effect(), efRotateRight);
    ASSERT_EQ(other->Collection->Items()->Count(), 1);
    EXPECT_EQ(other->Collection->Items()->GetItem(0)->FileName(), File("mine.jpg"));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

struct CancelAfterFirst : IBatchProgress {
    int position = 0;
    void SetMaximum(int) override {}
    void SetPosition(int p) override { position = p; }
    void SetText(const std::string&) override {}
    // Turns true once a position above 1 was reported. The first image is thus worked through to
    // its saved file, and the second is stopped before OnImage is called for it.
    bool Cancelled() override { return position > 1; }
};

TEST_F(BatchTest, CancellingStopsBeforeTheNextImage) {
    fs::create_directories(File("out"));
    Add(*batch->Collection, File("a.jpg"));
    Add(*batch->Collection, File("b.jpg"));
    batch->Effects->AddObject()->SetEffect(efRotateRight);
    batch->OutputFolder = File("out");
    CancelAfterFirst progress;
    batch->Progress = &progress;
    std::vector<std::string> seen;
    batch->OnImage = [&](TImageItem* i) { seen.push_back(i->FileName()); };
    batch->Execute(nullptr, true);
    EXPECT_TRUE(batch->Cancelled);
    EXPECT_EQ(seen, std::vector<std::string>{File("a.jpg")});
    EXPECT_EQ(Entries(File("out")), std::vector<std::string>{"a.jpg"});
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Runs a shell command and strips the line ends from its output, so the answer compares directly
// with a plain string. Callers put paths in single quotes, so a path must not contain one.
std::string Judge(const std::string& command) {
    std::string out = testing::RunCommand(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Gives width and height in the form "40x30", as read by ImageMagick, so the answer does not
// depend on the imaging code being tested.
std::string Size(const std::string& file) {
    return Judge("identify -format '%wx%h' '" + file + "'");
}

// Stands in for the catalog and notes each call as one line of text: a word for the call, the file
// paths and, for a moved file, the medium name. A test can then compare the whole list, which also
// proves that no further call was made.
struct RecordingCatalog : TEffectCatalog {
    std::vector<std::string> calls;
    void RenameCatalogFile(const std::string& from, const std::string& to) override {
        calls.push_back("rename " + from + " " + to);
    }
    void CatalogImageItem(TImageItem& item, TXMP&) override { calls.push_back("catalog " + item.FileName()); }
    void AddVersion(const TImageItem& source, const std::string& file) override {
        calls.push_back("version " + source.FileName() + " " + file);
    }
    void CatalogMovedFile(const TImageItem& source, const std::string& file) override {
        calls.push_back("moved " + source.FileName() + " " + file + " " + source.MediumName());
    }
};

// Gives each test one 40 by 30 image in src, with its bytes kept in original to prove later that
// the source was not changed. The output folder is set but not created, so the run has to make it.
// Without identify or exiftool SetUp returns early through the skip, and the test body does not
// run.
class BatchFileEffectsTest : public BatchTest {
protected:
    void SetUp() override {
        BatchTest::SetUp();
        if (!testing::HaveProgram("identify") || !testing::HaveProgram("exiftool"))
            GTEST_SKIP() << "ImageMagick and exiftool judge these files";
        fs::create_directories(File("src"));
        source = File("src/a.jpg");
        Add(*batch->Collection, source, 40, 30);
        original = Bytes(source);
        batch->OutputFolder = File("out");
    }
    TEffectObject* Effect(TEffect kind) {
        TEffectObject* e = batch->Effects->AddObject();
        e->SetEffect(kind);
        return e;
    }
    // Empty when nothing failed, so comparing it with "" prints the actual error when a test
    // breaks.
    std::string FirstError() const { return batch->Errors().empty() ? "" : batch->Errors()[0]; }
    std::string source;
    std::vector<uint8_t> original;
};

TEST_F(BatchFileEffectsTest, ATrailingSaveIsTheOnlySave) {
    Effect(efRotateRight);
    // A run that changed a picture saves it at its end; a save effect in last place takes over
    // that save, so the one result is the turned picture of 30 by 40.
    Effect(efSave);
    TStringList results;
    batch->Execute(&results, true);
    EXPECT_EQ(FirstError(), "");
    ASSERT_EQ(results.Count(), 1);  // a second entry would be a second save
    EXPECT_EQ(results[0], File("out/a.jpg"));
    EXPECT_EQ(Size(File("out/a.jpg")), "30x40");
    EXPECT_EQ(Bytes(source), original);
}

// The save effect ends on the source's name; the final save must still go to the output folder.
TEST_F(BatchFileEffectsTest, ASaveInTheMiddleLeavesTheSourceAlone) {
    // The mask puts this copy into a subfolder of the output folder and builds its name from the
    // source's parts, giving copies/a.jpg. The save happens at its place among the effects, so the
    // copy is still 40x30 while the final file is 30x40, and the results are listed in that order.
    Effect(efSave)->RenameSettings->Mask = "copies/%FileName.%FileExtension";
    Effect(efRotateRight);
    TStringList results;
    batch->Execute(&results, true);
    EXPECT_EQ(FirstError(), "");
    EXPECT_EQ(Bytes(source), original);
    EXPECT_EQ(Size(File("out/copies/a.jpg")), "40x30");  // saved before the turn
    EXPECT_EQ(Size(File("out/a.jpg")), "30x40");
    ASSERT_EQ(results.Count(), 2);
    EXPECT_EQ(results[0], File("out/copies/a.jpg"));
    EXPECT_EQ(results[1], File("out/a.jpg"));
}

TEST_F(BatchFileEffectsTest, MetaPropertiesAreWrittenIntoTheSavedFile) {
    TEffectObject* meta = Effect(efIPTC);
    meta->Properties->XMP = {"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">",
                             "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">",
                             "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
                             "xmp:Label=\"Blue\"/>",
                             "</rdf:RDF>", "</x:xmpmeta>"};
    // Only the width is set and the height follows the proportions: 40 by 30 at width 20 gives
    // 20x15. The resize also comes after the tag effect, so the label has to last until the file
    // is saved.
    Effect(efResize)->ResizeSettings->Width = 20;
    batch->Execute(nullptr, true);
    EXPECT_EQ(FirstError(), "");
    EXPECT_EQ(Judge("exiftool -s3 -XMP:Label '" + File("out/a.jpg") + "'"), "Blue");
    EXPECT_EQ(Size(File("out/a.jpg")), "20x15");
    EXPECT_EQ(Bytes(source), original);
}

TEST_F(BatchFileEffectsTest, ExifIsRemovedFromTheResultOnly) {
    ASSERT_EQ(Judge("exiftool -q -overwrite_original -Make=Gull '" + source + "' && echo ok"), "ok");
    // Adding the tag rewrote the source, so the bytes taken in SetUp no longer match and must be
    // read again before the run.
    original = Bytes(source);
    Effect(efRemoveExif);
    Effect(efRotateRight);
    batch->Execute(nullptr, true);
    EXPECT_EQ(FirstError(), "");
    EXPECT_EQ(Size(File("out/a.jpg")), "30x40");
    EXPECT_EQ(Judge("exiftool -s3 -EXIF:Make '" + File("out/a.jpg") + "'"), "");
    EXPECT_EQ(Judge("exiftool -s3 -EXIF:Make '" + source + "'"), "Gull");
    EXPECT_EQ(Bytes(source), original);
}

TEST_F(BatchFileEffectsTest, TheLastRedateWinsAndRunsOnTheResult) {
    for (int year : {2001, 2011}) {
        // Both effects change the file date alone, leaving the EXIF date as it is and not taking
        // it as the source. The date has to be set after the final save, since writing the file
        // gives it a new modification time; of the two, 2011 must remain.
        TEffectObject* e = Effect(efRedate);
        e->RedateSettings->ChangeExifDate = false;
        e->RedateSettings->FileDateAsExif = false;
        e->RedateSettings->FileDate = EncodeDate(year, 2, 3);
        e->RedateSettings->FileTimeAlso = true;
        e->RedateSettings->FileTime = EncodeTime(4, 5, 6, 0);
    }
    Effect(efRotateRight);
    batch->Execute(nullptr, true);
    EXPECT_EQ(FirstError(), "");
    EXPECT_EQ(Judge("exiftool -s3 -d '%Y-%m-%d %H:%M:%S' -FileModifyDate '" + File("out/a.jpg") + "'"),
              "2011-02-03 04:05:06");
    EXPECT_EQ(Bytes(source), original);
}

TEST_F(BatchFileEffectsTest, ConvertFileChangesTheSavesOfTheRestOfTheRun) {
    Add(*batch->Collection, File("src/b.jpg"), 40, 30);
    TEffectObject* convert = Effect(efConvertFile);
    convert->SaveSettings->JPGSaveQuality = 40;
    Effect(efRotateRight);
    // The final save takes the convert effect's settings, as they are when it runs for each image.
    batch->OnImage = [&](TImageItem* item) {
        // By now a.jpg is already saved with quality 40, so the change reaches b.jpg only. This
        // works because OnImage is called before the convert effect runs on that image.
        if (item->FileName() == File("src/b.jpg")) convert->SaveSettings->JPGSaveQuality = 95;
    };
    batch->Execute(nullptr, true);
    EXPECT_EQ(FirstError(), "");
    EXPECT_EQ(Judge("identify -format '%Q' '" + File("out/a.jpg") + "'"), "40");
    EXPECT_EQ(Judge("identify -format '%Q' '" + File("out/b.jpg") + "'"), "95");
}

TEST_F(BatchFileEffectsTest, ARenameInPlaceIsFollowedByTheImage) {
    // Without an output folder the rename acts on the source itself. The mask names no extension,
    // yet the file keeps its "jpg"; the item's file name and image name both follow, and the old
    // file name is gone from the folder.
    batch->OutputFolder = "";
    TImageItem* item = batch->Collection->Items()->GetItem(0);
    item->SetImageName("a.jpg");
    Effect(efRename)->RenameSettings->Mask = "renamed";
    batch->Execute(nullptr, true);
    EXPECT_EQ(FirstError(), "");
    EXPECT_EQ(item->FileName(), File("src/renamed.jpg"));
    EXPECT_EQ(item->ImageName(), "renamed.jpg");
    EXPECT_EQ(Entries(File("src")), std::vector<std::string>{"renamed.jpg"});
}

// In the output folder but not at its result path, the rename finds no result to rename yet: the image keeps
// its own file instead of taking the result's name.
TEST_F(BatchFileEffectsTest, ARenameThatDidNotHappenLeavesTheImagesFile) {
    fs::create_directories(File("out/deeper"));
    TImageItem* item = batch->Collection->Items()->GetItem(0);
    testing::WriteJpeg(File("out/deeper/a.jpg"), 40, 30);
    // The item now points one level below the output folder, while its result path is out/a.jpg.
    // The deeper file must keep its name and its 40x30 picture, and the turned one lands at
    // out/a.jpg.
    item->SetFileName(File("out/deeper/a.jpg"));
    Effect(efRename)->RenameSettings->Mask = "renamed";
    Effect(efRotateRight);
    batch->Execute(nullptr, true);
    EXPECT_EQ(FirstError(), "");
    EXPECT_EQ(item->FileName(), File("out/deeper/a.jpg"));
    EXPECT_EQ(Size(File("out/deeper/a.jpg")), "40x30");
    EXPECT_EQ(Size(File("out/a.jpg")), "30x40");
}

TEST_F(BatchFileEffectsTest, ResultsAreRegisteredWithTheCatalog) {
    // An empty call means that the catalog must hear nothing. Saved and copied results are
    // announced only with StoreResultsAsVersion, whereas a moved file is announced without it,
    // since its old path no longer holds it.
    struct Case {
        bool turn;         // an effect that changes the picture
        bool inside;       // the source lies in the output folder
        bool asVersion;    // StoreResultsAsVersion
        const char* call;  // what the catalog hears, with {src} and {out} for the two paths
    } cases[] = {
        {true, false, true, "version {src} {out}"},   // saved
        {true, false, false, ""},                     // saved, not a version
        {false, false, true, "version {src} {out}"},  // copied
        {false, false, false, ""},                    // copied, not a version
        {false, true, false, "moved {src} {out} card"},
    };
    for (const Case& c : cases) {
        // Each round starts with an empty output folder, image list and effect list, so an
        // out/a.jpg from the round before cannot satisfy the check at the end.
        fs::remove_all(File("out"));
        fs::create_directories(File("out/deeper"));
        batch->Collection->Items()->Clear();
        batch->Effects->Clear();
        const std::string from = c.inside ? File("out/deeper/a.jpg") : source;
        TImageItem* item = Add(*batch->Collection, from, 40, 30);
        item->SetMediumName("card");
        if (c.turn) Effect(efRotateRight);
        batch->StoreResultsAsVersion = c.asVersion;
        RecordingCatalog catalog;
        batch->SetCatalog(&catalog);
        batch->Execute(nullptr, true);
        // The catalog goes out of scope with this round, so it is detached first; otherwise the
        // batch would keep a pointer to a dead object.
        batch->SetCatalog(nullptr);
        EXPECT_EQ(FirstError(), "");
        std::string expected = c.call;
        // Both placeholders are five characters long, which the fixed length in replace relies on.
        // The first becomes the path the item was added with, the second the file directly in the
        // output folder.
        for (auto [key, value] : {std::pair{"{src}", from}, std::pair{"{out}", File("out/a.jpg")}})
            if (size_t at = expected.find(key); at != std::string::npos) expected.replace(at, 5, value);
        EXPECT_EQ(catalog.calls, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
            << c.turn << c.inside << c.asVersion;
        EXPECT_TRUE(fs::exists(File("out/a.jpg")));
    }
}

// The output folder goes away during the run: it is made again, and where that fails the image fails
// without touching its source.
TEST_F(BatchFileEffectsTest, AVanishedOutputFolderIsMadeAgainOrTheImageFails) {
    Add(*batch->Collection, File("src/b.jpg"), 40, 30);
    Add(*batch->Collection, File("src/c.jpg"), 40, 30);
    const std::vector<uint8_t> c = Bytes(File("src/c.jpg"));
    Effect(efRotateRight);
    Effect(efRedate)->RedateSettings->FileDate = EncodeDate(2001, 2, 3);
    batch->OnImage = [&](TImageItem* item) {
        // For b the folder is merely removed, and the run makes it again. For c a plain file then
        // takes the folder's name, so creating it fails and c is the one image with an error.
        if (item->FileName() == File("src/b.jpg")) fs::remove_all(File("out"));
        if (item->FileName() == File("src/c.jpg")) {
            fs::remove_all(File("out"));
            std::ofstream(File("out")) << "x";  // now nothing can make it
        }
    };
    batch->Execute(nullptr, true);
    ASSERT_EQ(batch->Errors().size(), 1u);
    EXPECT_EQ(batch->Errors()[0], File("src/c.jpg") + ": Can not create output folder " + File("out") + " (0)");
    EXPECT_EQ(Bytes(File("src/c.jpg")), c);
    EXPECT_EQ(Bytes(source), original);
    fs::remove(File("out"));
}

TEST_F(BatchTest, TheModelIsTheInnerProcessorsAndSurvivesALoad) {
    std::unique_ptr<TImageModel, TFreeObject> model(Construct<TImageModel>());
    batch->SetModel(model.get());
    const TPropInfo* prop = TBatchEffectProcessor::StaticClass().Find("Model");
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->getObj(*batch), model.get());
    batch->SaveToFile(File("batch.qvbbatch"));
    // The batch loads its own file back, and the load must not drop or replace the model it was
    // given.
    batch->LoadFromFile(File("batch.qvbbatch"));
    EXPECT_EQ(batch->Model(), model.get());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Stopped during an image, the earlier result in the output folder is not re-dated or re-tagged.
TEST_F(BatchTest, ACancelledImageLeavesAnEarlierResultAlone) {
    fs::create_directories(File("out"));
    Add(*batch->Collection, File("a.jpg"));
    testing::WriteJpeg(File("out/a.jpg"), 20, 10);
    const std::vector<uint8_t> earlier = Bytes(File("out/a.jpg"));
    const auto stamp = fs::last_write_time(File("out/a.jpg"));
    batch->Effects->AddObject()->SetEffect(efRotateRight);
    TEffectObject* redate = batch->Effects->AddObject();
    redate->SetEffect(efRedate);
    redate->RedateSettings->FileDate = EncodeDate(2001, 2, 3);
    // Cancelled is set when the re-date's turn comes, after the rotation but before anything was
    // saved. Work put off until after the save must then be dropped as well, or it would hit the
    // older file. The write time is compared besides the bytes, because a changed file date does
    // not show in the content.
    batch->OnEffect = [&](TObject* effect) {
        if (effect == redate) batch->Cancelled = true;
    };
    batch->OutputFolder = File("out");
    batch->Execute(nullptr, true);
    EXPECT_EQ(Bytes(File("out/a.jpg")), earlier);
    EXPECT_EQ(fs::last_write_time(File("out/a.jpg")), stamp);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The user keeps a read-only result: no result is listed, the image has its error line, and the deferred
// re-date does not touch the kept file.
TEST_F(BatchTest, AResultTheUserKeepsIsNoResult) {
    fs::create_directories(File("out"));
    Add(*batch->Collection, File("a.jpg"));
    testing::WriteJpeg(File("out/a.jpg"), 20, 10);
    // Without write permission on the target the save asks before replacing it, and the handler
    // set below answers No in the user's place.
    fs::permissions(File("out/a.jpg"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::vector<uint8_t> kept = Bytes(File("out/a.jpg"));
    const auto stamp = fs::last_write_time(File("out/a.jpg"));
    SetSaveReadOnlyQuestion([](const std::string&, const std::string&) { return int(mrNo); });
    batch->Effects->AddObject()->SetEffect(efRotateRight);
    TEffectObject* redate = batch->Effects->AddObject();
    redate->SetEffect(efRedate);
    redate->RedateSettings->FileDate = EncodeDate(2001, 2, 3);
    batch->OutputFolder = File("out");
    TStringList results;
    batch->Execute(&results, true);
    EXPECT_EQ(results.Count(), 0);
    ASSERT_EQ(batch->Errors().size(), 1u);
    EXPECT_EQ(batch->Errors()[0], File("a.jpg") + ": The image was not saved to " + File("out/a.jpg") + " (0)");
    EXPECT_EQ(Bytes(File("out/a.jpg")), kept);
    EXPECT_EQ(fs::last_write_time(File("out/a.jpg")), stamp);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A damaged or missing batch file loads nothing and never loses the images the batch holds.
TEST_F(BatchTest, ABatchFileThatDoesNotLoadKeepsTheImages) {
    Add(*batch->Collection, File("mine.jpg"));
    std::ofstream(File("bad.qvbbatch")) << "TPF0 damaged";
    // Makes four loads, each file with SaveImages off and on. An exception is accepted; what
    // counts is that the one image is still there afterwards, whether the load threw or returned.
    // The count is asserted because the next line reads item 0.
    for (bool saveImages : {false, true}) {
        batch->SaveImages = saveImages;
        for (const std::string& name : {File("bad.qvbbatch"), File("missing.qvbbatch")}) {
            try {
                batch->LoadFromFile(name);
            } catch (const std::exception&) {
            }
            ASSERT_EQ(batch->Collection->Items()->Count(), 1) << name << saveImages;
            EXPECT_EQ(batch->Collection->Items()->GetItem(0)->FileName(), File("mine.jpg"));
        }
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Collection names come from stored batches: each becomes one folder directly below the output folder.
TEST_F(BatchTest, SubCollectionNamesStayOneFolderBelowTheOutput) {
    fs::create_directories(File("src"));
    fs::create_directories(File("out"));
    // Joined as it stands, "p.q/../../r" would go from out/p.q back to out, on to its parent and
    // end beside the output folder. The other names try single dots, blanks around dots,
    // backslashes and a dot before a slash.
    const char* names[] = {"a.b/c", "x./../y", "..", ".", " .. ", "up\\..\\z", "p.q/../../r"};
    int n = 0;
    for (const char* name : names) {
        TImageCollection* sub = batch->Collection->SubFolders()->AddObject();
        sub->CollectionName = name;
        Add(*sub, File("src/i") + std::to_string(++n) + ".jpg");
    }
    batch->OutputFolder = File("out");
    TStringList results;
    batch->Execute(&results, true);
    EXPECT_TRUE(batch->Errors().empty()) << (batch->Errors().empty() ? "" : batch->Errors()[0]);
    ASSERT_EQ(results.Count(), n);
    for (int i = 0; i < results.Count(); ++i) {
        // Normalising resolves any ".." left in the path, so a name that climbed out shows its
        // real folder. The file's grandparent must be the output folder itself, which means
        // exactly one folder lies between them.
        const fs::path written = fs::path(results[i]).lexically_normal();
        EXPECT_EQ(written.parent_path().parent_path(), fs::path(File("out")).lexically_normal()) << results[i];
        EXPECT_TRUE(fs::exists(written)) << results[i];
    }
    EXPECT_EQ(Entries(File("src")).size(), size_t(n));  // nothing written beside the sources
    // The root holds just these two folders, so nothing was created beside the output folder
    // either.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"out", "src"}));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// While an image is worked on, its working copy stands in its place in the collection, and it leaves again
// also when the image fails.
TEST_F(BatchTest, TheWorkingCopyStandsInTheImagesPlaceAndLeaves) {
    fs::create_directories(File("out"));
    Add(*batch->Collection, File("a.jpg"));
    Add(*batch->Collection, File("b.jpg"));
    TEffectObject* reload = batch->Effects->AddObject();
    reload->SetEffect(efLoad);
    batch->Effects->AddObject()->SetEffect(efRotateRight);
    batch->OutputFolder = File("out");
    std::vector<std::vector<std::string>> seen;
    // The load effect comes first, so this takes one snapshot per image before the rotation. The
    // working copy, already under its target name, stands directly before its original: at index 0
    // for a, at index 1 for b, when a's copy has left again.
    batch->OnEffect = [&](TObject* effect) {
        if (effect != reload) return;
        TImageItems* items = batch->Collection->Items();
        std::vector<std::string> names;
        for (int i = 0; i < items->Count(); ++i) names.push_back(items->GetItem(i)->FileName());
        seen.push_back(names);
        // This also runs during a's turn, which reads its own file and still succeeds. For b it
        // makes the load effect fail, and the checks below show that the copy left the collection
        // in that case too.
        std::ofstream(File("b.jpg")) << "damaged";  // b's reload fails
    };
    batch->Execute(nullptr, true);
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{File("out/a.jpg"), File("a.jpg"), File("b.jpg")},
                                                           {File("a.jpg"), File("out/b.jpg"), File("b.jpg")}}));
    ASSERT_EQ(batch->Errors().size(), 1u);
    ASSERT_EQ(batch->Collection->Items()->Count(), 2);
    EXPECT_EQ(batch->Collection->Items()->GetItem(0)->FileName(), File("a.jpg"));
    EXPECT_EQ(batch->Collection->Items()->GetItem(1)->FileName(), File("b.jpg"));
}

}  // namespace
}  // namespace vx
