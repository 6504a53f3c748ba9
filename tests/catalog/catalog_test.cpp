/*
 * Runs the catalogue against a temporary folder: the global lists and reference ID, thumbnail file
 * names, copying fields between image and catalogue items, and then cataloguing, versions,
 * promotion, renaming and thumbnail storage. The manager tests share a fixture that stores the
 * CatalogDir setting, starts the units again and then creates the manager on a database file in
 * that folder. Photos are copies of one small generated JPEG, so items are told apart by file name
 * and GUID. Results are mostly checked through later lookups, SQL or the files on disk, not by
 * return values alone.
 */
#include "catalog/catalog.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <fstream>

#include "framework/common_strings.h"
#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "framework/volume_info.h"
#include "imaging/catalog_user.h"
#include "imaging/image_item.h"
#include "platform/rtl/stream.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Lets unique_ptr release the item through FreeObject, matching the Construct call in NewImage,
// instead of a plain delete.
struct ItemFree {
    void operator()(TImageItem* item) const { FreeObject(item); }
};
using TItemPtr = std::unique_ptr<TImageItem, ItemFree>;

TItemPtr NewImage(const std::string& fileName) {
    TItemPtr item(Construct<TImageItem>());
    item->SetFileName(fileName);
    return item;
}

std::vector<uint8_t> FileBytes(const std::string& name) {
    TMemoryStream s;
    s.LoadFromFile(name);
    return s.Bytes();
}

TEST(CatalogGlobals, ReferenceIdIsMadeOnceAndEndsTheListNames) {
    testing::SettingsSandbox sandbox;
    InitCatalogUnit();
    const std::string first = ReferenceID();
    // A GUID in text form has 32 hex digits and 4 hyphens; with the two braces that makes 38
    // characters.
    EXPECT_EQ(first.size(), 38u);
    EXPECT_EQ(InclSearchListName(), "incl_search" + first);
    EXPECT_EQ(ImpCameraListName(), "imp_camera" + first);
    ASSERT_EQ(Ratings().size(), 6u);
    // The index is the rating itself: entry 3 has the GUID {3} and the caption for three stars,
    // and six entries cover 0 to 5.
    EXPECT_EQ(Ratings()[3].GUID, "{3}");
    EXPECT_EQ(Ratings()[3].Caption, "Three Stars");
    EXPECT_EQ(Ratings()[3].PhotoCount, -1);
    ASSERT_EQ(PlaceHolderCaptions().size(), 6u);
    EXPECT_EQ(PlaceHolderCaptions()[phtEmail], "e-mailing");
    DoneCatalogUnit();
    // A second start in the same sandbox has to find the stored ID and keep it. A fresh one would
    // change the list names that end in it.
    InitCatalogUnit();
    EXPECT_EQ(ReferenceID(), first);
    EXPECT_EQ(ReadRegistryString("", "ReferenceID", ""), first);
    DoneCatalogUnit();
}

TEST(CatalogThumbs, FileNamesFromBracedGuidsOnly) {
    const std::string guid = "{A1B2C3D4-0000-1111-2222-333344445555}";
    // The level is the number of leading GUID characters, brace included, that name a subfolder.
    // Level 3 gives {A1, zero or less gives no subfolder, and 99 exceeds the 38 characters, so the
    // whole GUID becomes the folder. Text that is not a full braced GUID gives an empty path.
    struct Case {
        std::string kind, guid;
        int level;
        std::string expected;
    } cases[] = {{"Thumbs", guid, 3, "/cat/Thumbs/{A1/" + guid + ".thm"},
                 {"Small", guid, 3, "/cat/Small/{A1/" + guid + ".thm"},
                 {"Thumbs", guid, 0, "/cat/Thumbs/" + guid + ".thm"},
                 {"Thumbs", guid, -4, "/cat/Thumbs/" + guid + ".thm"},
                 {"Thumbs", guid, 99, "/cat/Thumbs/" + guid + "/" + guid + ".thm"},
                 {"Thumbs", "../../x", 3, ""},
                 {"Thumbs", "{0}", 3, ""}};
    for (const Case& c : cases) EXPECT_EQ(ThumbFileName("/cat", c.kind, c.guid, c.level), c.expected) << c.guid;
}

TEST(CatalogFields, ImageSizeAndUserFieldsThereAndBack) {
    TItemPtr image = NewImage("/p/a.jpg");
    image->SetImageSize("640x480");
    // User fields move up by one slot in the catalogue item, because the image size occupies UDF2:
    // the image's UDF2 arrives in UDF3. The image's UDF5 does not survive the round trip.
    image->SetUDF(2, "abc");
    image->SetUDF(5, "not kept");
    image->SetFileSize(777);
    image->SetGUID("{11111111-2222-3333-4444-555555555555}");
    TOwned<TCatalogItem> cOwner;
    TCatalogItem& c = *cOwner;
    AssignImageItem(c, *image, false);
    EXPECT_EQ(c.UDF2, "640x480");
    EXPECT_EQ(c.UDF3, "abc");
    EXPECT_EQ(c.FileSize, 777u);
    EXPECT_NE(c.GUID(), image->GUID());  // the GUID goes to the image item only

    c.SetGUID("{99999999-2222-3333-4444-555555555555}");
    c.HotItem = -1;
    TItemPtr back = NewImage("");
    // Starting with a size of its own shows both rules: 640x480 replaces it in the first
    // assignment, and the emptied UDF2 leaves 640x480 alone in the second.
    back->SetImageSize("keep me");
    AssignToImageItem(c, *back, false);
    EXPECT_EQ(back->ImageSize(), "640x480");
    EXPECT_EQ(back->UDF2(), "abc");
    EXPECT_EQ(back->UDF5(), "");
    EXPECT_EQ(back->GUID(), c.GUID());
    c.UDF2.clear();
    AssignToImageItem(c, *back, false);
    EXPECT_EQ(back->ImageSize(), "640x480");  // an empty size is not copied back
}

// A catalog in a temporary file, thumbnails in a temporary CatalogDir, and a user who may edit.
class CatalogManager : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt refers to argc and argv for as long as the application object lives, so they are
        // static. One application serves the whole process; later tests find it through
        // instance().
        static int argc = 1;
        static char name[] = "vx-test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
        fs::create_directories(sandbox.dir().path() / "cat");
        InitPublic();  // the settings keys the catalog folder is read under
        WriteRegistryValue("", "CatalogDir", Variant((sandbox.dir().path() / "cat").string()));
        DonePublic();
        // This second start runs with CatalogDir already stored, which was not yet so for the
        // first.
        InitPublic();
        InitZqDataModule();
        InitCatalogUnit();
        // Level 200 is enough to catalogue. The first manager test lowers it to 100 and is then
        // refused.
        CurrentCatalogUser()->Authorization->Catalog->SetLevel(200);
        manager = std::make_unique<TCatalogManager>(sandbox.dir().file("photos.lmrcat"));
        jpeg = sandbox.dir().file("red.jpg");
        // Without the convert program no file appears under this name, and Photo has nothing to
        // copy.
        if (testing::HaveProgram("convert")) testing::RunCommand("convert -size 8x8 xc:red '" + jpeg + "'");
    }
    void TearDown() override {
        // The manager goes first, while the units it was created under are still running.
        manager.reset();
        DoneCatalogUnit();
        DonePublic();
    }
    // Copies have the same bytes whatever their name, so a test that needs distinct pictures must
    // replace one itself.
    std::string Photo(const std::string& name) {
        const std::string file = sandbox.dir().file(name);
        fs::copy_file(jpeg, file, fs::copy_options::overwrite_existing);
        return file;
    }
    TItemPtr Image(const std::string& file) {
        TItemPtr image = NewImage(file);
        image->RefreshFileInfo(true);
        // The thumbnail data comes from the shared JPEG and not from the given file, so a stored
        // thumbnail can be compared with jpeg byte for byte.
        image->ThumbData().LoadFromFile(jpeg);
        return image;
    }
    // Declared first and therefore destroyed last, since the manager's database file lies inside
    // the sandbox folder.
    testing::SettingsSandbox sandbox;
    std::unique_ptr<TCatalogManager> manager;
    std::string jpeg;
};

TEST_F(CatalogManager, CataloguesOnceAndWritesTheThumbnail) {
    ASSERT_TRUE(fs::exists(jpeg));
    TItemPtr image = Image(Photo("a.jpg"));
    TOwned<TCatalogItem> cOwner;
    TCatalogItem& c = *cOwner;
    ASSERT_TRUE(manager->CatalogImageItem(*image, c, false));
    const std::string thumb = GetThumbFileName(c);
    // Calling rfind with position 0 tests for a prefix. The folder is named after the first three
    // GUID characters, as with level 3 in the file name table.
    EXPECT_EQ(thumb.rfind((sandbox.dir().path() / "cat/Thumbs" / c.GUID().substr(0, 3)).string(), 0), 0u);
    EXPECT_EQ(FileBytes(thumb), FileBytes(jpeg));
    TOwned<TCatalogItem> againOwner;
    TCatalogItem& again = *againOwner;
    // The same file again yields the item already stored, so the GUID matches the first one.
    ASSERT_TRUE(manager->CatalogImageItem(*image, again, true));
    EXPECT_EQ(again.GUID(), c.GUID());

    CurrentCatalogUser()->Authorization->Catalog->SetLevel(100);
    // A file not catalogued before is used here, so the refusal concerns a new entry and not the
    // lookup of an existing one.
    TItemPtr other = Image(Photo("b.jpg"));
    EXPECT_FALSE(manager->CatalogImageItem(*other, again, true));
}

TEST_F(CatalogManager, AutoCatalogFolderMarksTheItemUncataloged) {
    // The whole sandbox folder is listed, so a photo placed directly in it falls under automatic
    // cataloguing.
    manager->DataModule().AutoCatalogFolders = {sandbox.dir().path().string()};
    TItemPtr image = Image(Photo("a.jpg"));
    TOwned<TCatalogItem> cOwner;
    TCatalogItem& c = *cOwner;
    ASSERT_TRUE(manager->CatalogImageItem(*image, c, true));
    manager->DataModule().LoadItemDefinitions(c);
    ASSERT_EQ(c.Definition().size(), 1u);
    EXPECT_EQ(c.Definition()[0].GUID(), kUncatalogedPropGuid);
    // The flag is read straight from the table. Only one photo was catalogued, so the first row is
    // the right one.
    TSqlQuery q(manager->DataModule().Conn(), "SELECT AutoCataloged FROM zqCatalogItem");
    ASSERT_TRUE(q->Step());
    EXPECT_EQ(q->Int("AutoCataloged"), 1);
}

TEST_F(CatalogManager, VersionsOfAFileAndTheirRemoval) {
    const std::string mainFile = Photo("main.jpg"), versionFile = Photo("small.jpg");
    TItemPtr mainImage = Image(mainFile), versionImage = Image(versionFile);
    // An image cannot be a version of itself.
    EXPECT_FALSE(manager->AddVersionOfImage(*mainImage, *mainImage, PlaceHolderBit(phtNone)));
    // Neither file was catalogued by the test beforehand, yet the main file is found as an item
    // below: adding a version enters its main image too.
    ASSERT_TRUE(manager->AddVersionOfImage(*mainImage, *versionImage, PlaceHolderBit(phtEmail)));

    TOwned<TCatalogItem> cOwner;
    TCatalogItem& c = *cOwner;
    EXPECT_FALSE(manager->CatalogImageItem(*versionImage, c, true));  // a known version is no item
    TOwned<TCatalogItem> mainItemOwner;
    TCatalogItem& mainItem = *mainItemOwner;
    ASSERT_TRUE(manager->FindCatalogItemByFile(mainFile, mainImage->MediumType(), true, mainItem,
                                               mainImage->MediumSerial(), mainImage->MediumName()));
    ASSERT_EQ(mainItem.Definition().size(), 1u);
    EXPECT_EQ(mainItem.Definition()[0].GUID(), kMainVersionsPropGuid);
    TOwned<TCatalogItems> versionsOwner;
    TCatalogItems& versions = *versionsOwner;
    manager->LoadVersions(mainItem, versions);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_TRUE(fs::exists(GetThumbFileName(versions[0])));

    // Removing the main file: the version takes its place, and the removed file has no entry left.
    ASSERT_TRUE(manager->RemoveCatalogEntry(*mainImage, true));
    TOwned<TCatalogItem> entryOwner;
    TCatalogItem& entry = *entryOwner;
    EXPECT_FALSE(manager->FindFileEntry(mainFile, mainImage->MediumType(), phtNone, false, entry,
                                        mainImage->MediumSerial(), mainImage->MediumName()));
    ASSERT_TRUE(manager->FindCatalogItemByFile(versionFile, versionImage->MediumType(), false, entry,
                                               versionImage->MediumSerial(), versionImage->MediumName()));
    // The item keeps its GUID and now refers to small.jpg, so the identity belongs to the item and
    // not to the file.
    EXPECT_EQ(entry.GUID(), mainItem.GUID());
    EXPECT_TRUE(fs::exists(GetThumbFileName(entry)));  // the promoted file keeps its thumbnail
    // Emptied first, so that the version loaded earlier cannot be counted again.
    versions.Clear();
    manager->LoadVersions(entry, versions);
    EXPECT_TRUE(versions.empty());
    // The first removal left no entry for this file, so a second one reports failure.
    EXPECT_FALSE(manager->RemoveCatalogEntry(*mainImage, true));
}

TEST_F(CatalogManager, PromotionSwapsFilesAndThumbnailsOrNothing) {
    const std::string mainFile = Photo("main.jpg"), versionFile = Photo("v.jpg");
    TItemPtr mainImage = Image(mainFile), versionImage = Image(versionFile);
    ASSERT_TRUE(manager->AddVersionOfImage(*mainImage, *versionImage, PlaceHolderBit(phtNone)));
    TOwned<TCatalogItem> mainItemOwner;
    TCatalogItem& mainItem = *mainItemOwner;
    // The direct lookups in this test take the temporary folder to be on a fixed disk, with serial
    // 0 and no medium name.
    ASSERT_TRUE(manager->FindCatalogItemByFile(mainFile, mtFixed, false, mainItem, 0, ""));
    TOwned<TCatalogItems> versionsOwner;
    TCatalogItems& versions = *versionsOwner;
    manager->LoadVersions(mainItem, versions);
    ASSERT_EQ(versions.size(), 1u);
    TOwned<TCatalogItem> versionOwner;
    TCatalogItem& version = *versionOwner;
    version.AssignFrom(&versions[0]);
    // Two thumbnails that tell apart: the version's is a different (blue) picture.
    const std::string blue = sandbox.dir().file("blue.jpg");
    testing::RunCommand("convert -size 8x8 xc:blue '" + blue + "'");
    fs::copy_file(blue, GetThumbFileName(version), fs::copy_options::overwrite_existing);
    const std::vector<uint8_t> mainThumb = FileBytes(GetThumbFileName(mainItem)), versionThumb = FileBytes(blue);
    ASSERT_NE(mainThumb, versionThumb);

    // Promotion refuses an item given as its own version, and a null main item.
    EXPECT_FALSE(manager->PromoteVersion(&mainItem, &mainItem));
    EXPECT_FALSE(manager->PromoteVersion(nullptr, &version));

    // The failing attempt works on copies, so mainItem and version are still untouched for the
    // successful run further down.
    TOwned<TCatalogItem> m1Owner, v1Owner;
    TCatalogItem &m1 = *m1Owner, &v1 = *v1Owner;
    m1.AssignFrom(&mainItem);
    v1.AssignFrom(&version);
    // The SQLite trigger aborts updates of zqImageVersion, which makes promotion fail at that
    // step. Afterwards the object in memory, the stored main item and its thumbnail must all be as
    // they were.
    manager->DataModule().Conn().Exec(
        "CREATE TRIGGER inject BEFORE UPDATE ON zqImageVersion BEGIN SELECT RAISE(ABORT, 'injected'); END");
    EXPECT_FALSE(manager->PromoteVersion(&m1, &v1));
    EXPECT_EQ(m1.FileName, mainFile);
    TOwned<TCatalogItem> foundOwner;
    TCatalogItem& found = *foundOwner;
    ASSERT_TRUE(manager->FindCatalogItemByFile(mainFile, mtFixed, false, found, 0, ""));
    EXPECT_EQ(FileBytes(GetThumbFileName(mainItem)), mainThumb);
    manager->DataModule().Conn().Exec("DROP TRIGGER inject");

    // On success each GUID keeps its role while files and thumbnails change places: the main GUID
    // now finds v.jpg with the blue picture, and the version GUID finds main.jpg with the red one.
    ASSERT_TRUE(manager->PromoteVersion(&mainItem, &version));
    ASSERT_TRUE(manager->FindCatalogItemByFile(versionFile, mtFixed, false, found, 0, ""));
    EXPECT_EQ(found.GUID(), mainItem.GUID());
    ASSERT_TRUE(manager->FindVersionByFile(mainFile, mtFixed, found, 0, ""));
    EXPECT_EQ(found.GUID(), version.GUID());
    EXPECT_EQ(FileBytes(GetThumbFileName(mainItem)), versionThumb);
    EXPECT_EQ(FileBytes(GetThumbFileName(version)), mainThumb);
}

TEST_F(CatalogManager, RenamedFileIsFollowedAndOthersOfTheNewNameGo) {
    const std::string oldFile = Photo("old.jpg"), taken = Photo("new.jpg"), master = Photo("master.jpg");
    TItemPtr oldImage = Image(oldFile), takenImage = Image(taken), masterImage = Image(master);
    TOwned<TCatalogItem> cOwner;
    TCatalogItem& c = *cOwner;
    TOwned<TCatalogItem> tOwner;
    TCatalogItem& t = *tOwner;
    ASSERT_TRUE(manager->CatalogImageItem(*oldImage, c, true));
    ASSERT_TRUE(manager->CatalogImageItem(*takenImage, t, true));
    // The new name is also a version of another picture.
    ASSERT_TRUE(manager->AddVersionOfImage(*masterImage, *takenImage, PlaceHolderBit(phtNone)));
    // The file is moved on disk before the catalogue is told, and the old new.jpg has to make way
    // first.
    fs::remove(taken);
    fs::rename(oldFile, taken);
    // The call goes through TEffectCatalog, whose form takes just the two names. The form with
    // medium type, serial and name is called at the end of the test.
    static_cast<TEffectCatalog&>(*manager).RenameCatalogFile(oldFile, taken);
    TOwned<TCatalogItem> foundOwner;
    TCatalogItem& found = *foundOwner;
    EXPECT_FALSE(manager->FindCatalogItemByFile(oldFile, mtFixed, false, found, 0, ""));
    ASSERT_TRUE(manager->FindCatalogItemByFile(taken, mtFixed, false, found, 0, ""));
    // Both c and t could claim the new name. The item that followed its file wins, so the GUID
    // must be that of c and not of t.
    EXPECT_EQ(found.GUID(), c.GUID());
    EXPECT_EQ(found.ImageName, "new.jpg");
    EXPECT_FALSE(manager->FindVersionByFile(taken, mtFixed, found, 0, ""));
    // A file the catalogue does not know gives false.
    EXPECT_FALSE(manager->RenameCatalogFile("/nowhere/x.jpg", mtFixed, "/nowhere/y.jpg", 0, ""));
}

TEST_F(CatalogManager, ThumbnailsNeverLeaveTheirFolderNorTakeAPlaceholder) {
    TOwned<TCatalogItem> hostileOwner;
    TCatalogItem& hostile = *hostileOwner;
    // Joined to cat/Thumbs as it stands, this name would end up as x.thm in the sandbox root,
    // which is where the check looks. As it is no braced GUID, nothing is saved or loaded.
    hostile.SetGUID("../../x");
    const std::vector<uint8_t> bytes = FileBytes(jpeg);
    SaveThumbStream(hostile, &bytes);
    EXPECT_FALSE(fs::exists(sandbox.dir().path() / "x.thm"));
    EXPECT_FALSE(LoadThumbFromFile(hostile));

    TOwned<TCatalogItem> cOwner;
    TCatalogItem& c = *cOwner;
    c.SetGUID(NewGuidString());
    // A hundred equal letters are no picture. They are saved as given, but loading rejects them
    // and leaves ThumbStream empty.
    const std::vector<uint8_t> junk(100, 'j');
    SaveThumbStream(c, &junk);
    ASSERT_TRUE(fs::exists(GetThumbFileName(c)));
    EXPECT_FALSE(LoadThumbFromFile(c));
    EXPECT_TRUE(c.ThumbStream.empty());

    // A real JPEG under the same GUID replaces the junk, and loading then returns exactly its
    // bytes.
    SaveThumbStream(c, &bytes);
    ASSERT_TRUE(LoadThumbFromFile(c));
    EXPECT_EQ(c.ThumbStream, bytes);
    // Same size: left alone (only sizes are compared).
    std::vector<uint8_t> sameSize(bytes.size(), 'z');
    EXPECT_FALSE(WriteThumbIfChanged(c, sameSize, GetThumbFileName(c)));
    EXPECT_EQ(FileBytes(GetThumbFileName(c)), bytes);
    DeleteThumbFile(c);
    EXPECT_FALSE(fs::exists(GetThumbFileName(c)));
}

// A memory card mounted as vfat with its udev links and sysfs entries, as the volume probes see it.
TEST_F(CatalogManager, ThumbnailOfACardPhotoCarriesItsMetadataWithoutTheEmbeddedThumbnail) {
    if (!testing::HaveProgram("exiftool") || !testing::HaveProgram("convert")) GTEST_SKIP() << "needs exiftool";
    const fs::path root = sandbox.dir().path();
    const std::string card = (root / "media/CARD").string();
    fs::create_directories(card);
    fs::create_directories(root / "dev/disk/by-uuid");
    fs::create_directories(root / "dev/disk/by-label");
    std::ofstream(root / "dev/sdz1").flush();
    // The link is relative to its own folder: two levels up from dev/disk/by-uuid is dev, so it
    // leads to dev/sdz1.
    fs::create_symlink("../../sdz1", root / "dev/disk/by-uuid/ABCD-1234");
    fs::create_symlink("../../sdz1", root / "dev/disk/by-label/CARD");
    const fs::path usb = root / "sys/devices/usb2/2-1/block/sdz";
    fs::create_directories(usb / "sdz1");
    // In sysfs the removable flag belongs to the disk, here sdz, while the device link made below
    // points to its partition sdz1. It is found one level up from there.
    std::ofstream(usb / "removable") << "1\n";
    fs::create_directories(root / "sys/dev/block");
    // The link name is the major:minor number and has to match the 8:17 in the card's mount line.
    fs::create_symlink(usb / "sdz1", root / "sys/dev/block/8:17");
    const std::string mountInfo = (root / "mountinfo").string();
    // Writes a mount table with or without the card. The temporary stream closes at the end of its
    // statement, so the table is complete on disk before the probes are pointed at it.
    auto mount = [&](bool cardIn) {
        std::ofstream(mountInfo) << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                 << (cardIn ? "41 21 8:17 / " + card + " rw,nosuid - vfat /dev/sdz1 rw\n" : "");
        SetVolumeProbeRoots({mountInfo, (root / "dev").string(), (root / "sys").string()});
    };
    // The destructor resets the probe roots however the test ends, including the early return of a
    // failed ASSERT, so later tests do not look at this tree.
    struct Restore {
        ~Restore() { SetVolumeProbeRoots({"", "", ""}); }
    } restore;

    const std::string photo = card + "/p.jpg", small = sandbox.dir().file("small.jpg");
    testing::RunCommand("convert -size 16x16 xc:green '" + small + "'");
    fs::copy_file(jpeg, photo);
    int status = 0;
    // With <= exiftool takes the tag's value from a file, which embeds the green picture as the
    // photo's own thumbnail.
    testing::RunCommand("exiftool -q -overwrite_original -Model=OnTheCard '-DateTimeOriginal=2020:01:02 03:04:05' '-ThumbnailImage<=" + small + "' '" + photo +
                            "'",
                        &status);
    ASSERT_EQ(status, 0);
    // The -s3 option prints the bare value, and an absent tag prints no value, so an empty result
    // means that the tag is not there.
    auto tag = [](const std::string& file, const std::string& name) {
        std::string v = testing::RunCommand("exiftool -s3 -" + name + " '" + file + "'");
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
        return v;
    };
    ASSERT_EQ(tag(photo, "Model"), "OnTheCard");

    // The photo stays readable on disk in all three cases. What varies is the recorded medium type
    // and the mount table, and the model is expected only when the medium is swapable and the card
    // is mounted.
    const struct {
        const char* name;
        bool swapable, cardIn;
        std::string model;
    } cases[] = {{"card in the slot", true, true, "OnTheCard"},
                 {"card taken out", true, false, ""},
                 {"fixed disk", false, true, ""}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The card has to be mounted while the image is read, so that the item records the card's
        // medium. The state under test is set just before saving.
        mount(true);
        TItemPtr image = Image(photo);
        ASSERT_EQ(image->MediumType(), mtSwapable);
        TOwned<TCatalogItem> c;
        AssignImageItem(*c, *image, false);
        c->SetGUID(NewGuidString());
        if (!k.swapable) c->MediumType = mtFixed;
        mount(k.cardIn);
        const std::string thumb = sandbox.dir().file("t.thm");
        // Removes the previous case's result, so the existence check proves that this case wrote a
        // file. In the first round there is none, which remove accepts.
        fs::remove(thumb);
        SaveThumbToFile(*c, FileBytes(jpeg), thumb);
        ASSERT_TRUE(fs::exists(thumb));
        EXPECT_EQ(tag(thumb, "Model"), k.model);
        // Holds in all cases, but says most in the first: the model is carried over there while
        // the embedded green thumbnail is left out.
        EXPECT_EQ(tag(thumb, "ThumbnailLength"), "");
    }
}

}  // namespace
}  // namespace vx
