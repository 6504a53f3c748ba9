// Saving image items: classes by extension, quality, TIFF tags, carried metadata and the faults that must
// leave the user's file as it was.
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "framework/settings_store.h"
#include "imaging/image_item.h"
#include "imaging/image_item_fixture.h"
#include "imaging/image_library.h"
#include "imaging/image_library_unit.h"
#include "metadata/tif.h"
#include "platform/graphics/graphic_registry.h"

namespace vx {
namespace {

using testing::Bytes;
using testing::Entries;
using testing::ImageItemTest;
using testing::NewItem;

// A failing command is recorded as a non-fatal failure and its output still comes back, so the
// caller's own comparison runs too. Callers put paths in single quotes because the whole string
// goes to a shell.
std::string Shell(const std::string& cmd) {
    int status = 0;
    std::string out = testing::RunCommand(cmd, &status);
    EXPECT_EQ(status, 0) << cmd;
    return out;
}

class ImageItemSaveTest : public ImageItemTest {
protected:
    // An item holding a loaded picture, to be saved as target.
    testing::ItemPtr Loaded(const std::string& target) {
        // The source is written once per test folder and reused by later calls. Its 40 x 30 size
        // is what the size checks below rely on, and its name is the one entry that folder
        // listings expect besides a target.
        const std::string source = File("source.jpg");
        if (!std::filesystem::exists(source)) testing::WriteJpeg(source, 40, 30);
        auto item = NewItem(source);
        item->LoadImageAutoRotate(false, false);
        // The name changes only after the load, so the pixels come from source.jpg while the save
        // goes to target, which need not exist yet.
        item->SetFileName(target);
        return item;
    }
};

TEST_F(ImageItemSaveTest, LoadOnlyFormatsAreRefusedBeforeAnythingIsWritten) {
    // The upper-case PSD shows that the refusal does not depend on the letter case of the
    // extension.
    for (const char* name : {"out.PSD", "out.dng", "out.jfif"}) {
        auto item = Loaded(File(name));
        try {
            item->SaveImageAs("", "", 90, false, false, false);
            // ADD_FAILURE lets the loop go on to the remaining names, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << name;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("Lumoria can not save this file type"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(File(name)));
    }
}

TEST_F(ImageItemSaveTest, UnknownExtensionFailsAfterEveryAttempt) {
    auto item = Loaded(File("out.xyz"));
    try {
        // This calls the writing step directly, without SaveImageAs and its checks. The 2 stands
        // in the place of the attempt limit, so the failure has to come out after the retries and
        // not from a check in front of them.
        SaveImageToFile(item.get(), *item->Picture(), "", File("out.xyz"), false, false, 90, 2, false, tcLZW);
        ADD_FAILURE();
    } catch (const Exception& e) {
        // rfind with position 0 is a starts-with test. Only the fixed heading and the blank line
        // are compared, so the reason that follows may be worded freely.
        EXPECT_EQ(std::string(e.what()).rfind("Error saving image to file " + File("out.xyz") + "\n\n", 0), 0u)
            << e.what();
    }
    // source.jpg comes from Loaded. A temporary file left by one of the attempts would appear here
    // as a second entry.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"source.jpg"});
}

TEST_F(ImageItemSaveTest, EachFormatGoesThroughItsClass) {
    if (!testing::HaveProgram("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    struct Case {
        const char* name;
        const char* magick;
    } cases[] = {{"a.gif", "GIF"}, {"a.png", "PNG"}, {"a.bmp", "BMP"}, {"a.tif", "TIFF"}, {"a.jpg", "JPEG"}};
    for (const Case& c : cases) {
        auto item = Loaded(File(c.name));
        EXPECT_TRUE(item->SaveImageAs("", "", 90, false, false, false)) << c.name;
        // The output has the form "PNG 40x30": the class, one space, then the size. The two checks
        // below split it at that space.
        const std::string seen = Shell("identify -format '%m %wx%h' '" + File(c.name) + "'");
        // Only as many letters as the expected name has are compared, so a class reported with a
        // suffix, such as BMP3 for BMP, still passes.
        EXPECT_EQ(seen.substr(0, std::strlen(c.magick)), c.magick) << seen;
        EXPECT_EQ(seen.substr(seen.find(' ')), " 40x30");
    }
}

TEST_F(ImageItemSaveTest, QualityBelowOneMeansNinety) {
    if (!testing::HaveProgram("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    auto item = Loaded(File("q0.jpg"));
    // Zero goes in through SaveImageAs and -1 straight into SaveImageToFile below, so both ways in
    // have to replace a quality under 1 by 90.
    ASSERT_TRUE(item->SaveImageAs("", "", 0, false, false, false));
    EXPECT_EQ(Shell("identify -format %Q '" + File("q0.jpg") + "'"), "90");
    SaveImageToFile(item.get(), *item->Picture(), "", File("qm1.jpg"), false, false, -1, 3, false, tcLZW);
    EXPECT_EQ(Shell("identify -format %Q '" + File("qm1.jpg") + "'"), "90");
    // 55 is the counter-check: a quality inside the range has to reach the encoder unchanged, so a
    // save that wrote 90 regardless would fail here.
    auto item2 = Loaded(File("q55.jpg"));
    ASSERT_TRUE(item2->SaveImageAs("", "", 55, false, false, false));
    EXPECT_EQ(Shell("identify -format %Q '" + File("q55.jpg") + "'"), "55");
}

TEST_F(ImageItemSaveTest, TiffCarriesTheSoftwareTextAndCompression) {
    if (!testing::HaveProgram("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
    auto item = Loaded(File("t.tif"));
    ASSERT_TRUE(item->SaveImageAs("", "", 90, false, false, false, tcPackbits));
    const std::string info = Shell("tiffinfo '" + File("t.tif") + "'");
    // The space before the line break belongs to the stored tag text, since tiffinfo adds only the
    // line break. Trimming the text on its way into the tag would fail this check.
    EXPECT_NE(info.find("Software: Lumoria - Professional Image Manager \n"), std::string::npos) << info;
    EXPECT_NE(info.find("PackBits"), std::string::npos) << info;
}

TEST_F(ImageItemSaveTest, KeepExifTakesTheThmCompanionsExif) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string source = File("cam.jpg"), thm = File("cam.THM");
    testing::WriteJpeg(source);
    testing::WriteJpeg(thm, 16, 12);
    // Model and date differ between the two files and Artist is set only in the companion. The
    // result therefore shows which file each value was taken from.
    Shell("exiftool -q -overwrite_original -Model=FromPicture -DateTimeOriginal='2001:01:01 01:01:01' '" + source +
          "'");
    Shell("exiftool -q -overwrite_original -Model=FromThm -Artist=Ann -DateTimeOriginal='2002:02:02 02:02:02' '" + thm +
          "'");
    auto item = NewItem(source);
    item->LoadImageAutoRotate(false, false);
    item->SetFileName(File("out.jpg"));
    // Only cam.jpg is named as the metadata source. The save has to find cam.THM beside it by
    // itself and prefer its Exif.
    ASSERT_TRUE(item->SaveImageAs(source, "", 90, true, false, false));
    // With -s3 exiftool prints bare values, one per line, in the order the tags are asked for.
    EXPECT_EQ(Shell("exiftool -s3 -Model -Artist -DateTimeOriginal '" + File("out.jpg") + "'"),
              "FromThm\nAnn\n2002:02:02 02:02:02\n");
    // The companion is 16 x 12, so 40x30 proves that only its metadata was taken and the pixels
    // are still those of the loaded picture.
    EXPECT_EQ(Shell("identify -format '%wx%h' '" + File("out.jpg") + "'"), "40x30");
}

TEST_F(ImageItemSaveTest, SaveCopyLendsThePictureAndKeepsIt) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string source = File("cam.jpg");
    testing::WriteJpeg(source);
    Shell("exiftool -q -overwrite_original -Artist=Bob -DateTimeOriginal='2003:03:03 03:03:03' '" + source + "'");
    auto item = NewItem(source);
    item->LoadImageAutoRotate(false, false);
    // The pointer is kept so that the check after the copies can compare identity. An equal
    // picture in a new object would not pass, because the item must get back the very object it
    // lent.
    TDibGraphic* picture = item->Picture();
    EXPECT_TRUE(item->SaveCopyAs(File("copy.png"), false, "", 90, true, false));
    EXPECT_TRUE(item->SaveCopyAs(File("copy.jpg"), false, "", 90, true, false));
    // An extension without a class makes SaveCopyAs return false, whereas SaveImageToFile throws
    // for one. Callers have to handle both, since SaveCopyAs does throw for a placeholder.
    EXPECT_FALSE(item->SaveCopyAs(File("copy.unknown"), false, "", 90, true, false));
    EXPECT_EQ(item->Picture(), picture);
    EXPECT_EQ(item->Picture()->Width(), 40);
    EXPECT_EQ(Shell("exiftool -s3 -Artist '" + File("copy.jpg") + "'"), "Bob\n");
    // Three copies under other names, one of them failed, must leave the item pointing at its own
    // file.
    EXPECT_EQ(item->FileName(), source);
    // Without a loaded picture the copy loads one and lets it go again.
    item->UnloadImage();
    EXPECT_TRUE(item->SaveCopyAs(File("copy2.jpg"), false, "", 90, false, false));
    EXPECT_FALSE(item->IsPictureLoaded());
}

// ---- faults that must leave the user's file byte for byte

TEST_F(ImageItemSaveTest, PlaceholderIsNeverSavedOverThePhoto) {
    const std::string photo = File("photo.jpg");
    testing::WriteJpeg(photo);
    const std::vector<uint8_t> before = Bytes(photo);
    auto item = NewItem(File("damaged.jpg"));  // missing: the load gives the placeholder
    item->LoadImageAutoRotate(false, false);
    ASSERT_TRUE(item->IsPlaceholder());
    // The name moves to a good photo after the placeholder was loaded. The refusal must therefore
    // follow the mark on the picture, because the file now named exists and is readable.
    item->SetFileName(photo);
    EXPECT_THROW(item->SaveToOwnFile(90, "", false, false, false), Exception);
    // A copy borrows the picture with its mark.
    EXPECT_THROW(item->SaveCopyAs(File("copy.jpg"), false, "", 90, false, false), Exception);
    EXPECT_EQ(Bytes(photo), before);
    // Neither copy.jpg nor a temporary file may appear, so both refusals have to come before the
    // first write.
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"photo.jpg"});
    // Unloading clears the mark; a good load replaces the placeholder.
    item->UnloadImage();
    EXPECT_FALSE(item->IsPlaceholder());
    // The name still points at photo.jpg from the step above, so this load finds a real picture.
    item->LoadImageAutoRotate(false, false);
    EXPECT_FALSE(item->IsPlaceholder());
}

// A placeholder save is refused before it asks about a read-only file, clears its flag or makes folders.
TEST_F(ImageItemSaveTest, PlaceholderSaveTouchesNothingAroundTheFile) {
    const std::string photo = File("ro.jpg");
    testing::WriteJpeg(photo);
    ::chmod(photo.c_str(), 0444);
    int asked = 0;
    // The answer is yes on purpose: if the question were asked too early, the save would go on to
    // clear the read-only flag, and the mode check below would show it as well.
    SetSaveReadOnlyQuestion([&](const std::string&, const std::string&) {
        ++asked;
        return mrYes;
    });
    auto item = NewItem(File("missing.jpg"));
    item->LoadImageAutoRotate(false, false);
    ASSERT_TRUE(item->IsPlaceholder());
    item->SetFileName(photo);
    EXPECT_THROW(item->SaveToOwnFile(90, "", false, false, false), Exception);
    EXPECT_EQ(asked, 0);
    struct stat st {};
    ::stat(photo.c_str(), &st);
    // The mask keeps the permission bits only, as st_mode also carries the file type.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // Neither new nor new/sub exists, so a save that prepared its folder before looking at the
    // placeholder mark would leave one behind.
    item->SetFileName(File("new/sub/out.jpg"));
    EXPECT_THROW(item->SaveToOwnFile(90, "", false, false, false), Exception);
    EXPECT_FALSE(std::filesystem::exists(File("new")));
}

TEST_F(ImageItemSaveTest, SaveIntoReadOnlyFolderLeavesItUntouched) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string folder = File("locked");
    std::filesystem::create_directory(folder);
    const std::string photo = folder + "/photo.jpg";
    testing::WriteJpeg(photo);
    const std::vector<uint8_t> before = Bytes(photo);
    ::chmod(folder.c_str(), 0555);
    // Loaded writes source.jpg into the parent folder, which is still writable, so only the save
    // itself meets the locked one.
    auto item = Loaded(photo);
    // EXPECT_THROW lets the test run on after a failure. The next line has to be reached, because
    // files cannot be removed from a folder left at 0555.
    EXPECT_THROW(item->SaveImageAs("", "", 90, false, false, false), Exception);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(Bytes(photo), before);
    // The listing covers the temporary file too, which must not stay beside the photo when the
    // save fails.
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"photo.jpg"});
}

TEST_F(ImageItemSaveTest, ReadOnlyTargetAsksFirst) {
    const std::string photo = File("ro.jpg");
    // At 10 x 10 this file differs from the 40 x 30 picture to be saved, so a completed save is
    // bound to change its bytes.
    testing::WriteJpeg(photo, 10, 10);
    const std::vector<uint8_t> before = Bytes(photo);
    ::chmod(photo.c_str(), 0444);
    std::vector<std::string> asked;
    int answer = mrNo;
    // The answer is captured by reference, so setting it to mrYes further down changes the reply
    // without installing the question again.
    SetSaveReadOnlyQuestion([&](const std::string& key, const std::string&) {
        asked.push_back(key);
        return answer;
    });
    auto item = Loaded(photo);
    // A refusal by the user is reported as false and not as an exception. That sets it apart from
    // a save that was tried and failed.
    EXPECT_FALSE(item->SaveImageAs("", "", 90, false, false, false));
    EXPECT_EQ(asked, std::vector<std::string>{"saveReadOnly"});
    EXPECT_EQ(Bytes(photo), before);

    answer = mrYes;
    EXPECT_TRUE(item->SaveImageAs("", "", 90, false, false, false));
    EXPECT_NE(Bytes(photo), before);
    struct stat st {};
    ::stat(photo.c_str(), &st);
    // After a yes the file is replaced and its owner can write to it, so the 0444 mode does not
    // survive the save.
    EXPECT_TRUE(st.st_mode & S_IWUSR);
}

// An 8 x 8 RGB TIFF whose Exif directory holds a DateTimeOriginal and a maker note of an unknown make:
// such a note cannot be moved without breaking what it points at.
std::vector<uint8_t> TiffWithUnknownMakerNote() {
    std::vector<uint8_t> out;
    // Values go out low byte first, as the II mark in the header promises: 0x1234 becomes 34 12.
    // u32 sends its low half first for the same reason.
    auto u16 = [&](unsigned v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    // The explicit lengths keep the closing zero byte, which the entry counts 5 and 20 include.
    // Without them the string would end before it.
    const std::string make("Acme\0", 5), date("2005:03:07 01:02:03\0", 20);
    // A directory takes 2 bytes for its count, 12 per entry and 4 for the link to the next one. So
    // the Exif directory starts at 8 + 2 + 120 + 4 = 134 and the data at 134 + 2 + 24 + 4 = 164.
    const uint32_t ifd0 = 8, exif = ifd0 + 2 + 12 * 10 + 4, data = exif + 2 + 12 * 2 + 4;
    // Each offset is the one before plus the length of its block: make 164, date 169, note 189,
    // bit depths 229, pixels 235. Changing the length of a block or the number of entries moves
    // everything after it.
    const uint32_t makeAt = data, dateAt = makeAt + 5, noteAt = dateAt + 20, bitsAt = noteAt + 40, pixelsAt = bitsAt + 6;
    out.insert(out.end(), {'I', 'I', 42, 0});
    u32(ifd0);
    // An entry has four bytes for its value. A single 16-bit number sits in the first two and the
    // rest is filled with zero; otherwise the field holds a 32-bit number or the offset of the
    // data.
    auto entry = [&](unsigned tag, unsigned type, uint32_t count, uint32_t value) {
        u16(tag), u16(type), u32(count);
        if (type == 3 && count == 1)
            u16(value), u16(0);
        else
            u32(value);
    };
    // This count must match both the entries below and the 12 * 10 used for the offsets. TIFF also
    // wants the entries in ascending tag order.
    u16(10);
    entry(256, 3, 1, 8), entry(257, 3, 1, 8), entry(258, 3, 3, bitsAt), entry(259, 3, 1, 1), entry(262, 3, 1, 2);
    entry(271, 2, 5, makeAt), entry(273, 4, 1, pixelsAt), entry(277, 3, 1, 3), entry(279, 4, 1, 8 * 8 * 3);
    entry(34665, 4, 1, exif);
    u32(0);
    u16(2);
    entry(36867, 2, 20, dateAt), entry(37500, 7, 40, noteAt);
    u32(0);
    // The blocks are appended in the order in which their offsets were worked out: make, date,
    // note, bit depths, pixels. Swapping two of them would leave the entries pointing at the wrong
    // bytes.
    out.insert(out.end(), make.begin(), make.end());
    out.insert(out.end(), date.begin(), date.end());
    for (int i = 0; i < 40; ++i) out.push_back(uint8_t(i));
    u16(8), u16(8), u16(8);
    for (int i = 0; i < 8 * 8 * 3; ++i) out.push_back(uint8_t(i * 7));
    return out;
}

// A rewrite of a TIFF over itself that would have to leave its maker note out keeps the file as it was.
TEST_F(ImageItemSaveTest, OwnTiffRewriteThatWouldLoseTheMakerNoteKeepsItsBytes) {
    const std::string photo = File("note.tif");
    const std::vector<uint8_t> before = TiffWithUnknownMakerNote();
    WriteFileAtomic(photo, before);
    auto item = NewItem(photo);
    item->LoadImageAutoRotate(false, false);
    ASSERT_FALSE(item->IsPlaceholder());
    // Source and target are the same file here, so dropping the note would destroy the only copy.
    // The save has to throw instead.
    EXPECT_THROW(item->SaveToOwnFile(90, "", true, true, false), Exception);
    EXPECT_EQ(Bytes(photo), before);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"note.tif"});
    // Into another file the picture goes with what can be carried.
    item->SetFileName(File("copy.tif"));
    EXPECT_TRUE(item->SaveImageAs(photo, "", 90, true, true, false));
    auto copy = NewItem(File("copy.tif"));
    // A fresh item reads the date from copy.tif itself, so a value still held by the first item
    // cannot satisfy the check.
    EXPECT_EQ(copy->GetExifValue("DateTimeOriginal", 63), "2005:03:07 01:02:03");
}

TEST_F(ImageItemSaveTest, FailingMetadataRewriteOfTheSourceKeepsItsBytes) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string photo = File("own.jpg");
    testing::WriteJpeg(photo, 40, 30);
    Shell("exiftool -q -overwrite_original -Artist=Carl -DateTimeOriginal='2004:04:04 04:04:04' '" + photo + "'");
    const std::vector<uint8_t> before = Bytes(photo);
    auto item = NewItem(photo);
    // The picture is loaded while the file is still good. The failure below therefore comes from
    // reading the metadata during the save and not from a placeholder.
    item->LoadImageAutoRotate(false, false);
    // A document that could not be read whole must not replace the file.
    std::vector<uint8_t> cut = before;
    auto it = std::search(cut.begin(), cut.end(), std::begin("Exif"), std::end("Exif") - 1);
    ASSERT_NE(it, cut.end());
    // Four letters and two zero bytes precede the TIFF block, so the byte-order mark is at 6 and
    // 7. Changing one of its two equal letters is enough.
    it[7] = 'X';  // break the TIFF byte-order mark: the Exif block is unreadable
    WriteFileAtomic(photo, cut);
    EXPECT_THROW(item->SaveToOwnFile(90, "", true, false, false), Exception);
    EXPECT_EQ(Bytes(photo), cut);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"own.jpg"});
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(ImageItemSaveTest, FolderThatCannotBeMadeIsReportedAndNothingWritten) {
    // A plain file stands where a folder is needed, so plain.txt/sub cannot be created. The
    // unnamed stream closes at the end of the statement, which puts the text on disk.
    std::ofstream(File("plain.txt")) << "x";
    auto item = Loaded(File("plain.txt/sub/out.jpg"));
    EXPECT_FALSE(item->SaveImageAs("", "", 90, false, false, false));
    // This check has to stop the test on failure, because the next one reads the first request.
    ASSERT_EQ(messages.Requests.size(), 1u);
    EXPECT_EQ(
        messages.Requests[0].Text,
        "Failed to access or create the specified folder. The image can not be saved to the specified file name.");
    // The extra parentheses keep the preprocessor from splitting the list at its comma into two
    // macro arguments.
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"plain.txt", "source.jpg"}));
}

TEST_F(ImageItemSaveTest, FailedAttemptsLeaveNoTemporaryBehind) {
    std::filesystem::create_directory(File("taken.jpg"));  // a folder where the file would go
    auto item = Loaded(File("taken.jpg"));
    EXPECT_THROW(item->SaveImageAs("", "", 90, false, false, false), Exception);
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"source.jpg", "taken.jpg"}));
    // The folder must also stay empty, in case an attempt wrote inside it instead of beside it.
    EXPECT_TRUE(std::filesystem::is_empty(File("taken.jpg")));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A minimal ICC profile: a 128-byte header ("acsp" at byte 36) and an empty tag table.
std::vector<uint8_t> TinyProfile() {
    std::vector<uint8_t> p(132, 0);
    // ICC numbers are stored high byte first, so the total size 132 fits into the last of the four
    // size bytes. The 4 bytes after the header are the tag count, left at zero.
    p[3] = 132;
    std::memcpy(&p[12], "mntr", 4);
    std::memcpy(&p[16], "RGB ", 4);
    std::memcpy(&p[20], "XYZ ", 4);
    std::memcpy(&p[36], "acsp", 4);
    return p;
}

TEST_F(ImageItemSaveTest, ColourSpaceAfterTheSaveAndOnlyRealProfilesEmbedded) {
    if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    const std::string source = File("cam.jpg");
    testing::WriteJpeg(source);
    Shell("exiftool -q -overwrite_original -DateTimeOriginal='2005:03:07 10:00:00' '" + source + "'");
    WriteFileAtomic(File("adobe.icc"), TinyProfile());
    std::ofstream(File("fake.icc")) << "not a profile, just text long enough to pass a size test........";
    // Both names have to be in the settings before InitImageLibrary, which reads them at its
    // start.
    WriteRegistryValue("ICM", "AdobeFileName", Variant(File("adobe.icc")));
    WriteRegistryValue("ICM", "sRGBFileName", Variant(File("srgb.icc")));
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    InitImageLibrary();
    ASSERT_EQ(AdobeRgbProfileName(), File("adobe.icc"));
    // The real profile set as the Adobe one is embedded and marks the picture Uncalibrated.
    // fake.icc exists but holds plain text, and srgb.icc was never created; both leave sRGB and no
    // embedded profile.
    struct Case {
        const char* profile;
        const char* colourSpace;
        bool embedded;
    } cases[] = {{"adobe.icc", "Uncalibrated", true}, {"fake.icc", "sRGB", false}, {"srgb.icc", "sRGB", false}};
    for (const Case& c : cases) {
        auto item = NewItem(source);
        item->LoadImageAutoRotate(false, false);
        const std::string out = File(std::string("out-") + c.profile + ".jpg");
        item->SetFileName(out);
        ASSERT_TRUE(item->SaveImageAs(source, File(c.profile), 90, true, false, false)) << c.profile;
        EXPECT_EQ(Shell("exiftool -s3 -ColorSpace -DateTimeOriginal '" + out + "'"),
                  std::string(c.colourSpace) + "\n2005:03:07 10:00:00\n")
            << c.profile;
        TTif saved;
        saved.FileName = out;
        saved.LoadFromFile(false, false);
        EXPECT_EQ(saved.GetIccProfile() == TinyProfile(), c.embedded) << c.profile;
        // The comparison above would also be false if some other profile had been embedded, so
        // this check makes sure that there is none.
        EXPECT_EQ(saved.HasIccProfile(), c.embedded) << c.profile;
    }
    DoneImageLibrary();
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A format whose writer always fails, counting its tries.
int gFailingSaves = 0;
// The format's factory makes the objects inside the save, out of the test's reach, so the tries
// are counted in a global. It has to be set to zero before the save.
struct TFailingGraphic : TDibGraphic {
    void SaveToStream(TStream&) override {
        ++gFailingSaves;
        throw EWriteError("disk full");
    }
};

TEST_F(ImageItemSaveTest, EverySaveAttemptIsMadeAndTheLastReasonReported) {
    RegisterGraphicFormat("FAIL", "Failing", [] { return std::make_unique<TFailingGraphic>(); });
    auto item = Loaded(File("x.fail"));
    gFailingSaves = 0;
    try {
        SaveImageToFile(item.get(), *item->Picture(), "", File("x.fail"), false, false, 90, 3, false, tcLZW);
        ADD_FAILURE();
    } catch (const Exception& e) {
        // The reason in the writer's own exception must come through word for word after the
        // heading, not be replaced by a general text.
        EXPECT_EQ(std::string(e.what()), "Error saving image to file " + File("x.fail") + "\n\ndisk full");
    }
    EXPECT_EQ(gFailingSaves, 4);  // MaxAttempts + 1
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"source.jpg"});
    // The registry outlives this test, so the failing format is taken out again before others look
    // up extensions.
    UnregisterGraphicFormat("FAIL");
}

}  // namespace
}  // namespace vx
