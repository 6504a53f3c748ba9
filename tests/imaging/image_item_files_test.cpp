// Image items on disk: companions travelling with the picture, removable media, the model file.
#include <filesystem>
#include <fstream>

#include "framework/public_unit.h"
#include "framework/volume_info.h"
#include "framework/xom_model.h"
#include "imaging/image_item.h"
#include "imaging/image_item_fixture.h"
#include "imaging/image_library.h"
#include "metadata/tif.h"
#include "platform/rtl/file_names.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::Entries;
using testing::ImageItemTest;
using testing::NewItem;

// Each test lays out small files in the temporary folder, points an item at one, lets the item or
// a free function act, then judges the result by folder listings and file contents. The card tests
// add a made-up mount table and device tree, so a volume can vanish while its files stay on disk.
// The last tests check which values survive a save and load, and which are copied without reading
// the picture file.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
// A file that can't be opened reads as an empty string, so comparing with non-empty text also
// proves the file is there.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Companions share the picture's name up to the extension. They follow it to the new name and keep
// their own spelling of the extension, so a.THM becomes b.THM.
TEST_F(ImageItemTest, MoveTakesCompanionsAndReplacesStaleOnes) {
    fs::create_directory(File("to"));
    const std::string photo = File("a.jpg"), target = File("to/b.jpg");
    Write(photo, "picture");
    Write(File("a.xmp"), "new xmp");
    Write(File("a.THM"), "thumb");
    Write(File("to/b.xmp"), "stale xmp");
    // On a case-sensitive file system this is a second file beside b.xmp. Both are stale and have
    // to go, or b.jpg would end up with two xmp companions.
    Write(File("to/b.XMP"), "stale other spelling");
    auto item = NewItem(photo);
    ASSERT_TRUE(MoveImageWithCompanions(*item, target));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"to"});
    EXPECT_EQ(Entries(File("to")), (std::vector<std::string>{"b.THM", "b.jpg", "b.xmp"}));
    EXPECT_EQ(Read(File("to/b.xmp")), "new xmp");
    EXPECT_EQ(item->FileName(), photo);  // the caller points the item at the new name

    // The same file: nothing happens and it counts as done; a case-only change is a real rename.
    item->SetFileName(target);
    EXPECT_TRUE(MoveImageWithCompanions(*item, target));
    EXPECT_TRUE(MoveImageWithCompanions(*item, File("to/B.jpg")));
    EXPECT_EQ(Entries(File("to")), (std::vector<std::string>{"B.THM", "B.jpg", "B.xmp"}));
}

// Unlike a stale companion, a picture already at the target stops the move, and the refusal leaves
// both files as they were.
TEST_F(ImageItemTest, MoveNeverReplacesAnotherPicture) {
    Write(File("a.jpg"), "a");
    Write(File("b.jpg"), "b");
    auto item = NewItem(File("a.jpg"));
    EXPECT_FALSE(MoveImageWithCompanions(*item, File("b.jpg")));
    EXPECT_EQ(Read(File("a.jpg")), "a");
    EXPECT_EQ(Read(File("b.jpg")), "b");
}

TEST_F(ImageItemTest, CopyTakesCompanionsAndNeverCopiesOntoItself) {
    Write(File("a.jpg"), "picture");
    Write(File("a.wav"), "sound");
    Write(File("c.WAV"), "stale");
    auto item = NewItem(File("a.jpg"));
    // Copying a picture onto itself is refused, whereas moving it onto itself counts as done.
    // Opening the target for writing would empty the source, so the contents are checked below as
    // well as the names.
    EXPECT_FALSE(CopyImageWithCompanions(*item, File("a.jpg"), true, false));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.jpg", "a.wav", "c.WAV"}));
    EXPECT_EQ(Read(File("a.wav")), "sound");

    // The stale c.WAV gives way to c.wav, which takes the spelling of the source's extension.
    ASSERT_TRUE(CopyImageWithCompanions(*item, File("c.jpg"), true, false));
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.jpg", "a.wav", "c.jpg", "c.wav"}));
    EXPECT_EQ(Read(File("c.wav")), "sound");
    item->CopyImageFile(File("d.jpg"));
    EXPECT_EQ(Read(File("d.wav")), "sound");
}

TEST_F(ImageItemTest, DeleteTakesCompanionsAndClearsTheMark) {
    Write(File("a.jpg"), "picture");
    Write(File("a.xml"), "xml");
    Write(File("a.EXIF"), "exif");
    Write(File("b.xml"), "other");
    auto item = NewItem(File("a.jpg"));
    item->DeleteImageFile(false);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"b.xml"});
    EXPECT_EQ(item->Remark(), "");
}

// a.jpg is never written here: relinking has to work for an item whose own file is gone.
TEST_F(ImageItemTest, RelinkPointsAtAnotherExistingPicture) {
    testing::WriteJpeg(File("b.jpg"), 12, 8);
    Write(File("notes.txt"), "text");
    auto item = NewItem(File("a.jpg"));
    EXPECT_FALSE(item->RelinkImageFile(File("missing.jpg"), false, 0, 0));
    EXPECT_FALSE(item->RelinkImageFile(File("notes.txt"), false, 0, 0));
    EXPECT_EQ(item->FileName(), File("a.jpg"));
    ASSERT_TRUE(item->RelinkImageFile(File("b.jpg"), true, 160, 0));
    EXPECT_EQ(item->FileName(), File("b.jpg"));
    EXPECT_EQ(item->FileSize(), fs::file_size(File("b.jpg")));
}

// A memory card mounted as vfat with its udev links and sysfs entries; Eject() takes it out of the table.
class RemovableMediumTest : public ImageItemTest {
protected:
    // The pieces are tied together by name and number: the mount table gives /dev/sdz1 and 8:17,
    // sdz1 leads to the UUID and label, and 8:17 leads to the sysfs entry. Changing one here means
    // changing it in Insert too.
    void SetUp() override {
        ImageItemTest::SetUp();
        card = File("media/CARD");
        fs::create_directories(card);
        fs::create_directories(dir.path() / "dev/disk/by-uuid");
        fs::create_directories(dir.path() / "dev/disk/by-label");
        Write(File("dev/sdz1"), "");
        // A relative target is resolved from the link's own folder: two levels up from
        // dev/disk/by-uuid is dev, which gives dev/sdz1.
        fs::create_symlink("../../sdz1", dir.path() / "dev/disk/by-uuid/ABCD-1234");
        fs::create_symlink("../../sdz1", dir.path() / "dev/disk/by-label/CARD");
        const fs::path usb = dir.path() / "sys/devices/usb2/2-1/block/sdz";
        fs::create_directories(usb / "sdz1");
        // The flag is put on the whole disk sdz. The partition sdz1 gets none of its own, so it
        // has to be found one folder up.
        Write((usb / "removable").string(), "1\n");
        fs::create_directories(dir.path() / "sys/dev/block");
        fs::create_symlink(usb / "sdz1", dir.path() / "sys/dev/block/8:17");
        Insert();
    }
    // The roots are set through a free function and outlive the fixture. Left alone, they would
    // point later tests at a deleted folder.
    void TearDown() override {
        SetVolumeProbeRoots({"", "", ""});
        ImageItemTest::TearDown();
    }
    // Rewrites the whole table with two mounts, the system disk at / and the card at its own
    // folder. The longer mount point has to win for files on the card, since / is a prefix of
    // their paths too.
    void Insert() {
        Write(File("mountinfo"),
              "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n41 21 8:17 / " + card + " rw,nosuid - vfat /dev/sdz1 rw\n");
        SetVolumeProbeRoots({File("mountinfo"), File("dev"), File("sys")});
    }
    // Only the mount line goes. The folder and its files stay on disk, so a test can tell code
    // that asks for the medium from code that merely looks for the file.
    void Eject() {
        Write(File("mountinfo"), "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
        SetVolumeProbeRoots({File("mountinfo"), File("dev"), File("sys")});
    }
    std::string card;
};

TEST_F(RemovableMediumTest, ItemRemembersItsCardAndKnowsWhenItIsGone) {
    const std::string photo = card + "/p.jpg";
    testing::WriteJpeg(photo, 10, 10);
    Write(card + "/p.xmp", "xmp");
    auto item = NewItem(photo);
    // The item must look at the file while the card is in: this records the type, name and serial
    // checked below, which it still needs once the card is out.
    item->RefreshFileInfo(true);
    EXPECT_EQ(item->MediumType(), mtSwapable);
    EXPECT_EQ(item->MediumName(), "CARD");
    // The UUID ABCD-1234 without its hyphen, read as hexadecimal. The serial is signed and this
    // value has the top bit of 32 set, so it is compared as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(item->MediumSerial()), 0xABCD1234u);
    EXPECT_TRUE(item->IsMediumAvailable());
    EXPECT_EQ(GetMediumName(photo), "CARD");

    Eject();
    EXPECT_FALSE(item->IsMediumAvailable());
    ::chmod(photo.c_str(), 0444);
    // The file's mode is 0444 now, but with the card out the answer is false; the same mode gives
    // true after Insert below.
    EXPECT_FALSE(item->IsFileReadOnly());
    // The picture is still on disk, so these refusals come from the missing medium and not from a
    // missing file.
    EXPECT_FALSE(CopyImageWithCompanions(*item, File("copy.jpg"), true, false));
    EXPECT_FALSE(MoveImageWithCompanions(*item, File("moved.jpg")));
    EXPECT_FALSE(DeleteImageWithCompanions(*item, false, false));
    EXPECT_FALSE(item->CanCarryExif());
    EXPECT_TRUE(fs::exists(photo));
    EXPECT_TRUE(fs::exists(card + "/p.xmp"));
    EXPECT_FALSE(fs::exists(File("copy.jpg")));

    Insert();
    EXPECT_TRUE(item->IsMediumAvailable());
    EXPECT_TRUE(item->IsFileReadOnly());
    item->SetMediumName("OTHER");  // another card in the slot
    EXPECT_FALSE(item->IsMediumAvailable());
}

TEST_F(RemovableMediumTest, AbsentCardReadsMetadataFromTheThumbnailCache) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string photo = card + "/p.jpg";
    testing::WriteJpeg(photo, 10, 10);
    auto item = NewItem(photo);
    item->RefreshFileInfo(true);
    item->SetGUID("{0123ABCD-0000-1111-2222-333344445555}");
    const std::string cache = item->GetThumbCacheFileName();
    const std::string expected = IncludeTrailingPathDelimiter(CatalogDir()) + "Thumbs/" +
                                 item->GUID().substr(0, CatalogThumbStorageLevel()) + "/" + item->GUID() + ".thm";
    EXPECT_EQ(cache, expected);
    fs::create_directories(fs::path(cache).parent_path());
    testing::WriteJpeg(cache, 8, 8);
    int status = 0;
    // Only the cached picture gets this Model, so reading Cached below shows which file was used.
    testing::RunCommand("exiftool -q -overwrite_original -Model=Cached '" + cache + "'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(item->GetMetadataSourceName(), photo);
    Eject();
    EXPECT_EQ(item->GetMetadataSourceName(), cache);
    EXPECT_EQ(item->GetExifValue("Model", 63), "Cached");
    fs::remove_all(IncludeTrailingPathDelimiter(CatalogDir()) + "Thumbs/" + item->GUID().substr(0, 1));

    // A GUID from a damaged model file never becomes part of a path.
    item->SetGUID("{../../../etc/passwd-0000-0000-000000000}");
    EXPECT_EQ(item->GetThumbCacheFileName(), "");
}

// ---- the model file

class TItemModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    TItemModel() : TXOMModel(nullptr) {}
    TImageItems* Items = nullptr;
    void AfterConstruction() override {
        TXOMModel::AfterConstruction();
        CreateClassOnce(Items, "Items", 0, this);
    }
};

// The class is registered once, on the first call, and later calls return the same entry.
const TClassInfo& TItemModel::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TItemModel>("TItemModel", &TXOMModel::StaticClass())
                                        .Obj<TImageItems>(
                                            "Items", [](const TItemModel& m) { return m.Items; }, nullptr, true)
                                        .Register();
    return info;
}

// Objects made by Construct are released with FreeObject, so the default deleter of unique_ptr
// won't do.
struct ModelDeleter {
    void operator()(TItemModel* m) const { FreeObject(m); }
};

TEST_F(ImageItemTest, StoredPropertiesRoundTripThroughTheModelFile) {
    std::unique_ptr<TItemModel, ModelDeleter> model(Construct<TItemModel>());
    TImageItem* a = model->Items->AddObject();
    a->SetFileName("/pictures/a.jpg");
    a->SetImageName("");
    a->ImageDescription().Add("first line");
    a->ImageDescription().Add("second line");
    // Above 2147483647, the largest signed 32-bit value, so a size narrowed to a signed integer on
    // the way would show.
    a->SetFileSize(4000000000u);
    a->SetFileStamp(45000.5);
    a->SetImageSize("640x480");
    a->SetRemark("remark");
    a->SetExpired(true);
    a->SetPhotoDate(44000.25);
    a->SetUDF(1, "one");
    a->SetUDF(5, "five");
    a->SetUserGUID("{00000000-0000-0000-0000-000000000001}");
    a->SetMediumType(mtSwapable);
    a->SetMediumName("CARD");
    a->SetMediumSerial(-5);
    a->SetEmbedsWav(true);
    a->ThumbData().WriteBytes(std::vector<uint8_t>{0xFF, 0xD8, 1, 2, 3});
    TImageItem* b = model->Items->AddObject();
    b->SetImageName("named");
    b->SetHotItem(true);
    a->SetHotItem(true);
    EXPECT_FALSE(b->HotItem());  // one hot item per collection

    for (bool compressed : {false, true}) {
        TMemoryStream stream;
        model->SaveModelToStream(stream, compressed);
        std::unique_ptr<TItemModel, ModelDeleter> copy(Construct<TItemModel>());
        stream.SetPosition(0);
        copy->LoadModelFromStream(stream, compressed);
        ASSERT_EQ(copy->Items->Count(), 2);
        TImageItem* r = copy->Items->GetItem(0);
        // This text was never set as the image name; it is the last part of /pictures/a.jpg.
        EXPECT_EQ(r->ImageName(), "a.jpg");
        EXPECT_EQ(r->ImageDescription().Strings(), (std::vector<std::string>{"first line", "second line"}));
        EXPECT_EQ(r->FileSize(), 4000000000u);
        EXPECT_EQ(r->FileStamp(), 45000.5);
        EXPECT_EQ(r->ImageSize(), "640x480");
        EXPECT_EQ(r->Remark(), "remark");
        EXPECT_TRUE(r->Expired());
        EXPECT_TRUE(r->HotItem());
        EXPECT_EQ(r->CleanExifPhotoDate(), 44000.25);
        EXPECT_EQ(r->UDF1(), "one");
        EXPECT_EQ(r->UDF5(), "five");
        EXPECT_EQ(r->MediumType(), mtSwapable);
        EXPECT_EQ(r->MediumName(), "CARD");
        EXPECT_EQ(r->MediumSerial(), -5);
        EXPECT_TRUE(r->EmbedsWav());
        EXPECT_EQ(r->ThumbData().Bytes(), (std::vector<uint8_t>{0xFF, 0xD8, 1, 2, 3}));
        EXPECT_EQ(copy->Items->GetItem(1)->ImageName(), "named");
        EXPECT_FALSE(copy->Items->GetItem(1)->HotItem());
    }
}

TEST_F(ImageItemTest, CopyingValuesReadsNoFileAndTakesTheThumbnail) {
    testing::WriteJpeg(File("a.jpg"));
    auto source = NewItem(File("a.jpg"));
    source->ThumbData().WriteBytes(std::vector<uint8_t>{1, 2, 3});
    auto copy = NewItem();
    copy->AssignFrom(source.get());
    EXPECT_EQ(copy->FileName(), File("a.jpg"));
    EXPECT_EQ(copy->CleanExifPhotoDate(), -1.0);  // PhotoDate was copied without reading the file
    EXPECT_EQ(source->CleanExifPhotoDate(), -1.0);
    EXPECT_EQ(copy->ThumbData().Bytes(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(MetadataReadsSuppressed());
    EXPECT_FALSE(copy->IsPictureLoaded());
    // Reading it now takes the file's time: the picture has no capture date.
    EXPECT_GT(copy->PhotoDate(), 0);
}

}  // namespace
}  // namespace vx
