// The batch effect engine: results mirrored into the output folder, and the faults that must not reach a
// user's files.
#include "imaging/batch_effects.h"

#include <filesystem>
#include <fstream>

#include "imaging/effect_objects.h"
#include "imaging/image_collections.h"
#include "imaging/image_item_fixture.h"
#include "imaging/settings_enums.h"

namespace vx {
namespace {

using testing::Bytes;
using testing::Entries;
using testing::ImageItemTest;
namespace fs = std::filesystem;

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
    EXPECT_EQ(results.Count(), 2);
    EXPECT_FALSE(batch->Collection->Items()->GetItem(0)->IsPictureLoaded());  // nothing was loaded
}

TEST_F(BatchTest, TurnedImagesAreSavedIntoMirroredSubFolders) {
    fs::create_directories(File("src"));
    Add(*batch->Collection, File("src/top.jpg"), 40, 30);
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
    EXPECT_EQ(turned.Width(), 30);
    EXPECT_EQ(Bytes(File("src/top.jpg")), source);  // the source stays as it was
    EXPECT_TRUE(fs::exists(File("out/SubFolder2/in2.jpg")));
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
    ASSERT_EQ(batch->Errors().size(), 1u);
    EXPECT_EQ(batch->Errors()[0].rfind(File("bad.jpg") + ": ", 0), 0u) << batch->Errors()[0];
    EXPECT_EQ(Entries(File("out")), std::vector<std::string>{"good.jpg"});
}

TEST_F(BatchTest, OutputFolderComparesWholeComponents) {
    batch->OutputFolder = File("out");
    auto item = testing::NewItem(File("outtakes/a.jpg"));
    EXPECT_FALSE(batch->IsInOutputFolder(*item));
    item->SetFileName(File("out/a.jpg"));
    EXPECT_TRUE(batch->IsInOutputFolder(*item));
    item->SetFileName(File("out/deeper/a.jpg"));
    EXPECT_TRUE(batch->IsInOutputFolder(*item));
}

TEST_F(BatchTest, AnOutputFolderThatCannotBeMadeStopsTheRun) {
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
