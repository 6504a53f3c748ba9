/*
 * Tests the list of files meant for an FTP upload, from adding files through saving and sorting to
 * deciding what must be sent again. AddUploadFile records sizes, stamps and names in the model;
 * saving then adds the manifest's own record, which SortForUpload puts last. An earlier manifest
 * comes in through LoadPreviousManifest, which enforces size caps, and NeedsUpload compares its
 * records with the current ones. Tests that work on files share a fixture that gives each of them
 * its own temporary folder and empty model.
 */
#include "imaging/ftp_file_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/file_functions.h"
#include "imaging/image_item.h"
#include "metadata/owned_object.h"
#include "platform/persist/zlib_stream.h"
#include "testing/temp_dir.h"

namespace vx::testing {
namespace {

void WriteFile(const std::string& path, size_t size) {
    // The stream is a temporary, closed at the end of the statement, so the full size is on disk
    // before a caller reads it.
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

std::vector<uint8_t> Saved(TFTPFileModel& model, bool compressed) {
    TMemoryStream out;
    model.SaveModelToStream(out, compressed);
    return out.Bytes();
}

// The key is the length in characters plus 1000 for each slash or backslash: abcd/abcd has 9
// characters and one separator, giving 1009. The manifest's name gives 99999999 even inside a
// folder.
TEST(FTPFileItem, SortLengthPutsShallowAndShortNamesFirstAndTheManifestLast) {
    const std::pair<const char*, int> cases[] = {
        {"abcde", 5}, {"abcd/abcd", 1009}, {"ab\\cd\\efg", 2009}, {"photos/qvb_ftpmodel.qvbftp", 99999999},
        {"", 0},      {"é/ü", 1003},  // characters, not bytes
    };
    auto item = MakeObject<TFTPFileItem>();
    EXPECT_EQ(item->ImageItemDimensions(), "0x0");
    EXPECT_EQ(item->ThumbItemDimensions(), "0x0");
    for (const auto& [name, key] : cases) {
        item->SetFTPFileName(name);
        EXPECT_EQ(item->SortLength(), key) << name;
    }
}

struct Manifest : ::testing::Test {
    TempDir dir;
    std::shared_ptr<TFTPFileModel> model = MakeObject<TFTPFileModel>();
    std::string File(const std::string& name, size_t size = 3) {
        const std::string path = dir.file(name);
        // An output stream does not create folders, so a name such as sub/deep.jpg needs its
        // parent made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        WriteFile(path, size);
        return path;
    }
};

TEST_F(Manifest, AddingTakesTheFileAndComparesLocalNamesExactly) {
    const std::string upper = File("IMG.jpg", 10);
    const std::string lower = File("img.JPG", 20);
    // The boolean permits a second record for the same local file: the repeat with false returns
    // null, the one with true is added. The list then holds upper twice and lower once.
    TFTPFileItem* a = AddUploadFile(model.get(), upper, nullptr, nullptr, nullptr, false, "640x480", "");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ImageItemFileSize(), 10u);
    EXPECT_EQ(a->ImageItemFileStamp(), GetFileDateTime(upper));
    EXPECT_NE(a->ImageItemFileStamp(), 0);
    EXPECT_EQ(a->ImageItemDimensions(), "640x480");
    EXPECT_EQ(a->FTPFileName(), upper);  // no LocalRoot: the whole name
    EXPECT_EQ(AddUploadFile(model.get(), upper, nullptr, nullptr, nullptr, false, "", ""), nullptr);
    EXPECT_NE(AddUploadFile(model.get(), lower, nullptr, nullptr, nullptr, false, "", ""), nullptr);
    EXPECT_NE(AddUploadFile(model.get(), upper, nullptr, nullptr, nullptr, true, "", ""), nullptr);
    EXPECT_EQ(model->FTPItems->Count(), 3);
    EXPECT_EQ(FindByLocalFileName(model->FTPItems, lower)->ImageItemFileSize(), 20u);
    EXPECT_EQ(FindByLocalFileName(model->FTPItems, dir.file("Img.jpg")), nullptr);

    // The root is the folder of the name passed in, so list.txt need not exist; the remote name is
    // the path below that folder.
    model->FTPItems->SetLocalRoot(dir.file("list.txt"));
    auto gallery = MakeObject<TXOMObject>();
    TFTPFileItem* deep =
        AddUploadFile(model.get(), File("sub/deep.jpg"), gallery.get(), nullptr, nullptr, false, "", "");
    EXPECT_EQ(deep->FTPFileName(), "sub/deep.jpg");
    EXPECT_EQ(deep->ImageItemGalleryGUID(), gallery->GUID());
    EXPECT_EQ(deep->ImageItemCollectionGUID(), "");
    EXPECT_EQ(FindByFtpFileName(model->FTPItems, "SUB/Deep.JPG"), deep);  // remote names ignore case
}

TEST_F(Manifest, AnImageItemGivesItsOwnStampSizeAndName) {
    const std::string path = File("saved.jpg", 50);
    auto item = MakeObject<TImageItem>();
    item->SetFileName("/photos/original.tif");
    item->SetFileSize(123456);
    item->SetFileStamp(45000.25);
    auto collection = MakeObject<TXOMObject>();
    // The file on disk has 50 bytes, but the record takes 123456 and the other details from the
    // image item, so a converted copy is still tracked by its original.
    TFTPFileItem* r = AddUploadFile(model.get(), path, nullptr, collection.get(), item.get(), false, "1x2", "3x4");
    EXPECT_EQ(r->ImageItemGUID(), item->GUID());
    EXPECT_EQ(r->ImageItemCollectionGUID(), collection->GUID());
    EXPECT_EQ(r->ImageItemFileSize(), 123456u);
    EXPECT_EQ(r->ImageItemFileStamp(), 45000.25);
    EXPECT_EQ(r->ImageItemFileName(), "/photos/original.tif");
    EXPECT_EQ(r->ThumbItemDimensions(), "3x4");
}

TEST_F(Manifest, SavingListsItsOwnFileLastButNotInTheFile) {
    model->FTPItems->SetLocalRoot(dir.file("x"));
    AddUploadFile(model.get(), File("b/two.jpg"), nullptr, nullptr, nullptr, false, "", "");
    AddUploadFile(model.get(), File("zz.jpg"), nullptr, nullptr, nullptr, false, "", "");
    AddUploadFile(model.get(), File("a.jpg"), nullptr, nullptr, nullptr, false, "", "");
    const std::string saved = dir.file(kFTPModelFileName);
    model->SaveModelToFile(saved, true);
    ASSERT_EQ(model->FTPItems->Count(), 4);
    // The keys are 5 for a.jpg, 6 for zz.jpg and 1009 for b/two.jpg, so files in the root come
    // before those in folders although b sorts before z.
    SortForUpload(model.get());
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) order.push_back(model->FTPItems->GetItem(i)->FTPFileName());
    EXPECT_EQ(order, (std::vector<std::string>{"a.jpg", "zz.jpg", "b/two.jpg", kFTPModelFileName}));
    EXPECT_EQ(model->FTPItems->GetItem(3)->SortLength(), 99999999);

    auto back = MakeObject<TFTPFileModel>();
    back->LoadModelFromFile(saved, true);
    EXPECT_EQ(back->FTPItems->Count(), 3);

    // A failed save still adds the record; the list in memory has it.
    auto failed = MakeObject<TFTPFileModel>();
    failed->SaveModelToFile(dir.file("missing/folder/m"), false);
    // The model stays modified after the failed write, so the unsaved state is not lost.
    EXPECT_TRUE(failed->Modified());
    EXPECT_EQ(failed->FTPItems->Count(), 1);
}

// A record is matched by remote name without regard to case, then size and stamp must both be
// equal. Stamps count in days, so 1.0 / 86400 is one second, and even that difference asks for an
// upload.
TEST_F(Manifest, AFileNeedsUploadWhenItsSizeOrStampChangedOrItIsNew) {
    auto previous = MakeObject<TFTPFileModel>();
    TFTPFileItem* last = previous->FTPItems->AddObject();
    last->SetFTPFileName("Photos/A.jpg");
    last->SetImageItemFileSize(1000);
    last->SetImageItemFileStamp(46000.5);
    auto now = MakeObject<TFTPFileItem>();
    struct Case {
        const char* name;
        uint32_t size;
        double stamp;
        bool needs;
    };
    const Case cases[] = {
        {"photos/a.JPG", 1000, 46000.5, false},
        {"Photos/A.jpg", 1001, 46000.5, true},
        {"Photos/A.jpg", 1000, 46000.5 + 1.0 / 86400, true},
        {"Photos/B.jpg", 1000, 46000.5, true},
    };
    for (const Case& c : cases) {
        now->SetFTPFileName(c.name);
        now->SetImageItemFileSize(c.size);
        now->SetImageItemFileStamp(c.stamp);
        EXPECT_EQ(NeedsUpload(previous->FTPItems, now.get()), c.needs) << c.name;
    }
    // Without a previous list there is nothing to compare with, so the file counts as new.
    EXPECT_TRUE(NeedsUpload(nullptr, now.get()));
}

TEST_F(Manifest, TotalSizeSumsSixtyFourBitsAndSkipsMissingFiles) {
    // 5 GiB does not fit in 32 bits: a sum kept in that width would wrap to 1 GiB plus 7. The file
    // must exist before it can be resized.
    const std::string big = dir.file("big.bin");
    { std::ofstream create(big); }
    std::error_code ec;
    std::filesystem::resize_file(big, (uint64_t{5} << 30), ec);  // sparse: no real disk space
    if (ec) GTEST_SKIP() << "no sparse files here";
    AddUploadFile(model.get(), big, nullptr, nullptr, nullptr, false, "", "");
    AddUploadFile(model.get(), File("small", 7), nullptr, nullptr, nullptr, false, "", "");
    AddUploadFile(model.get(), dir.file("missing"), nullptr, nullptr, nullptr, false, "", "");
    EXPECT_EQ(model->FTPItems->GetItem(2)->ImageItemFileSize(), 0u);
    EXPECT_EQ(GetTotalFileSize(model->FTPItems), (int64_t{5} << 30) + 7);
    EXPECT_EQ(GetTotalFileSize(nullptr), 0);
}

TEST(PreviousManifest, ReadsBothFormsUnderTheCaps) {
    auto source = MakeObject<TFTPFileModel>();
    TFTPFileItem* item = source->FTPItems->AddObject();
    item->SetFTPFileName("a.jpg");
    auto previous = MakeObject<TFTPFileModel>();
    // Both rounds load into the same model and still find one item, so a load replaces the old
    // list instead of adding to it.
    for (bool compressed : {true, false}) {
        ASSERT_TRUE(LoadPreviousManifest(*previous, Saved(*source, compressed)));
        EXPECT_EQ(previous->FTPItems->Count(), 1);
        EXPECT_EQ(previous->FTPItems->GetItem(0)->FTPFileName(), "a.jpg");
    }
    EXPECT_EQ(previous->MaxInflatedSize, kMaxInflatedModelSize);  // local files keep the default

    // Just over 2 MiB of model: refused as received, accepted deflated (it inflates under 4 MiB).
    item->SetImageItemFileName(std::string(kMaxReceivedManifestSize, 'a'));
    EXPECT_FALSE(LoadPreviousManifest(*previous, Saved(*source, false)));
    EXPECT_EQ(previous->FTPItems->Count(), 0);
    EXPECT_TRUE(LoadPreviousManifest(*previous, Saved(*source, true)));
    EXPECT_EQ(previous->FTPItems->Count(), 1);

    // The name alone is as long as the inflated cap, and the rest of the model takes it over. The
    // repeated letter deflates well, so here the inflated size is what gets it refused.
    item->SetImageItemFileName(std::string(kMaxInflatedManifestSize, 'a'));
    EXPECT_FALSE(LoadPreviousManifest(*previous, Saved(*source, true)));
    EXPECT_EQ(previous->FTPItems->Count(), 0);
}

TEST(PreviousManifest, BombsAndGarbageGiveNoPreviousManifest) {
    auto previous = MakeObject<TFTPFileModel>();
    const std::vector<uint8_t> bomb = DeflateFastest(std::vector<uint8_t>(size_t{64} << 20, 0));
    // The bomb must be small enough to pass the cap on received bytes; otherwise the inflation cap
    // would not be tested.
    ASSERT_LT(bomb.size(), size_t{1} << 20);
    const std::vector<std::vector<uint8_t>> inputs = {bomb, {}, {'T', 'P', 'F', '0', 1, 2, 3}, {0x78, 0x01}};
    for (const auto& bytes : inputs) {
        // An item is put in first, so the count of 0 proves that a failed load empties the list
        // and leaves no stale records to compare with.
        previous->FTPItems->AddObject();
        EXPECT_FALSE(LoadPreviousManifest(*previous, bytes));
        EXPECT_EQ(previous->FTPItems->Count(), 0);
    }
}

}  // namespace
}  // namespace vx::testing
