// Captions and metadata accessors of real files (made by our encoder and exiftool).
#include <fstream>

#include "framework/file_functions.h"
#include "imaging/image_item_fixture.h"
#include "imaging/iptc_tags.h"
#include "imaging/options.h"
#include "metadata/macro_parser.h"
#include "metadata/tag_dictionary.h"
#include "metadata/xmp_schema_catalogue.h"

namespace vx {
namespace {

using testing::Bytes;
using testing::ImageItemTest;
using testing::NewItem;

// Fixture for tests on real files: each one is a small JPEG from our own encoder that exiftool has
// given its tags. The schema catalogue is set up after the base fixture and taken down before it.
// Without exiftool the tests are skipped.
class ImageItemCaptionTest : public ImageItemTest {
protected:
    void SetUp() override {
        ImageItemTest::SetUp();
        if (!testing::HaveProgram("exiftool")) GTEST_SKIP() << "exiftool is not installed";
        InitXmpSchemaCatalogue();
    }
    void TearDown() override {
        DoneXmpSchemaCatalogue();
        ImageItemTest::TearDown();
    }
    // The command goes through a shell. The file name is put in single quotes and so must not
    // contain one, while args is passed on as it stands and has to bring its own quotes.
    std::string Exiftool(const std::string& args, const std::string& file) {
        int status = 0;
        std::string out = testing::RunCommand("exiftool " + args + " '" + file + "'", &status);
        EXPECT_EQ(status, 0) << args;
        return out;
    }
    // Makes a 40 by 30 JPEG in the test's folder and lets exiftool write the tags into it. With
    // -overwrite_original no backup copy is left beside the file.
    std::string Camera(const std::string& name, const std::string& tags) {
        const std::string path = File(name);
        testing::WriteJpeg(path, 40, 30);
        Exiftool("-q -overwrite_original " + tags, path);
        return path;
    }
};

TEST_F(ImageItemCaptionTest, SignatureTakesThePhotosYear) {
    auto item = NewItem(Camera("a.jpg", "-DateTimeOriginal='2005:03:07 10:11:12' -Model=Cam"));
    item->LoadImageAutoRotate(false, false);
    EXPECT_EQ(item->BuildCaptionText("© %yyyy Vendrix", nullptr, 0, 1), "© 2005 Vendrix");
    // Day and month are padded to two digits, so 7 March 2005 gives "07.03.2005", and the line
    // break at the end is trimmed off.
    EXPECT_EQ(item->BuildCaptionText("%exif:Model, %dd.%mm.%yyyy\r\n", nullptr, 0, 1), "Cam, 07.03.2005");
}

TEST_F(ImageItemCaptionTest, ExifDateTimeBeforeDateTimeOriginal) {
    auto item = NewItem(Camera("a.jpg", "-ModifyDate='2001:01:01 01:01:01' -DateTimeOriginal='2002:02:02 02:02:02'"));
    // The first macro name is the beginning of the second. If the shorter one were replaced inside
    // the longer, the second value would read "2001:01:01 01:01:01Original".
    EXPECT_EQ(item->BuildCaptionText("%exif:DateTime|%exif:DateTimeOriginal", nullptr, 0, 1),
              "2001:01:01 01:01:01|2002:02:02 02:02:02");
}

TEST_F(ImageItemCaptionTest, IptcValuesAndTheirFaults) {
    auto item = NewItem(Camera("a.jpg", "-IPTC:Caption-Abstract='<_delete>' -IPTC:By-line='Ann %yyyy'"));
    // An empty tag name and a field the file does not have both give an empty text.
    EXPECT_EQ(item->GetIptcValue(""), "");
    EXPECT_EQ(item->GetIptcValue("Headline"), "");
    TIPTCTags tags;
    ReadIptcTags(tags, item->FileName(), false);
    ASSERT_GE(tags.Count(), 32);
    // The tags are looked up by number, 120 for the caption and 80 for the by-line, and their
    // names are taken from the result. The test thus does not depend on how the names are spelled.
    const TIPTCTag* caption = FindIptcTagByNumber(tags, 120);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->IPTCTagValue, "<_delete>");
    EXPECT_EQ(item->GetIptcValue(caption->IPTCTagName), "<_delete>");
    const std::string byline = FindIptcTagByNumber(tags, 80)->IPTCTagName;
    // Inserted values are not expanded again: "%yyyy" inside the by-line stays as it is, while the
    // "%d" of the caption text becomes the day. The file was given no Exif date, so the expected
    // day is taken from the item's own PhotoDate.
    EXPECT_EQ(item->BuildCaptionText("%iptc:" + caption->IPTCTagName + " and %iptc:" + byline + " %d", nullptr, 0, 1),
              "<_delete> and Ann %yyyy " + std::to_string(static_cast<int>([&] {
                  int y, m, d;
                  DecodeDate(item->PhotoDate(), y, m, d);
                  return d;
              }())));
}

TEST_F(ImageItemCaptionTest, ThmCompanionStandsForThePicture) {
    const std::string photo = Camera("p.jpg", "-Model=Picture");
    // The companion has the same base name as the photo and a different model, so each value read
    // shows which of the two files it came from.
    Camera("p.THM", "-Model=Companion -DateTimeOriginal='2003:04:05 06:07:08'");
    auto item = NewItem(photo);
    EXPECT_EQ(item->GetMetadataSourceName(), File("p.THM"));
    EXPECT_EQ(item->GetExifValue("Model", 63), "Companion");
    EXPECT_EQ(item->BuildCaptionText("%exif:Model %yyyy", nullptr, 0, 1), "Companion 2003");
}

TEST_F(ImageItemCaptionTest, PhotoDateFallsBackToTheFileTime) {
    const std::string photo = File("plain.jpg");
    testing::WriteJpeg(photo);
    auto item = NewItem(photo);
    // Dates count in days, so 1/86400 is one second and the tolerance is two.
    EXPECT_NEAR(item->PhotoDate(), GetFileDateTime(photo), 1.0 / 86400 * 2);
}

TEST_F(ImageItemCaptionTest, XmpValuesDatesAndBlocks) {
    const std::string photo = Camera("x.jpg", "-XMP-dc:Title=Harbour -XMP-photoshop:DateCreated=2004:05:06");
    auto item = NewItem(photo);
    // The XMP lies inside the JPEG here, and the call reads it all the same. The file has no Exif
    // date, so PhotoDate takes the creation date from the XMP.
    EXPECT_TRUE(item->ReadXmpSidecar());
    int y, m, d;
    DecodeDate(item->PhotoDate(), y, m, d);
    EXPECT_EQ(std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d), "2004-5-6");
    // Of the two blocks only the one that fits the file keeps its content; the other disappears
    // along with its tags.
    EXPECT_EQ(item->BuildCaptionText("%xmp:dc:title %XMPExists(xmp)%/XMPExists%NotXMPExists(none)%/NotXMPExists",
                                     nullptr, 0, 1),
              "Harbour (xmp)");
    auto bare = NewItem(Camera("b.jpg", "-Artist=Nobody"));
    EXPECT_FALSE(bare->ReadXmpSidecar());
    // A value that is missing from a file without XMP is written as "unknown".
    EXPECT_EQ(bare->BuildCaptionText("%xmp:dc:title %XMPExists(xmp)%/XMPExists%NotXMPExists(none)%/NotXMPExists",
                                     nullptr, 0, 1),
              "unknown (none)");
}

TEST_F(ImageItemCaptionTest, WriteExifPhotoDateIsReadBackAndRefusesDamage) {
    const std::string photo =
        Camera("a.jpg", "-ModifyDate='2001:01:01 01:01:01' -DateTimeOriginal='2001:01:01 01:01:01'");
    auto item = NewItem(photo);
    const TDateTime when = EncodeDate(2010, 6, 5) + EncodeTime(4, 3, 2, 0);
    ASSERT_TRUE(item->WriteExifPhotoDate(when));
    // With -s3 exiftool prints bare values, one to a line, so this shows that both dates were
    // changed in the file.
    EXPECT_EQ(Exiftool("-s3 -ModifyDate -DateTimeOriginal", photo), "2010:06:05 04:03:02\n2010:06:05 04:03:02\n");
    // The date read back must equal the one written exactly, without any tolerance.
    EXPECT_EQ(item->CleanExifPhotoDate(), when);

    // A file whose Exif block cannot be read whole keeps its bytes.
    std::vector<uint8_t> bytes = Bytes(photo);
    auto it = std::search(bytes.begin(), bytes.end(), std::begin("Exif"), std::end("Exif") - 1);
    ASSERT_NE(it, bytes.end());
    // "Exif" is followed by two zero bytes and then by the two letters of the byte order. Offset 7
    // is the second of these letters, and without it the block cannot be read.
    it[7] = 'X';
    WriteFileAtomic(photo, bytes);
    auto damaged = NewItem(photo);
    EXPECT_FALSE(damaged->WriteExifPhotoDate(when + 1));
    EXPECT_EQ(Bytes(photo), bytes);
    // -1.0 means that no Exif date was found.
    EXPECT_EQ(damaged->CleanExifPhotoDate(), -1.0);
    // Without a DateTime nothing is written.
    auto plain = NewItem(Camera("b.jpg", "-Artist=Nobody"));
    EXPECT_FALSE(plain->WriteExifPhotoDate(when));
}

// An ICC profile announced in two chunks of which only the first is there: the file's metadata cannot be
// read whole, so no rewrite may replace it.
void AddHalfIccProfile(const std::string& path) {
    std::vector<uint8_t> bytes = Bytes(path);
    // The two bytes of the start marker come first. If an Exif segment (FF E1) follows, the new
    // one goes behind it: its length field at offset 4 counts itself, so the segment ends at 4
    // plus that length.
    size_t at = 2;
    if (bytes[2] == 0xFF && bytes[3] == 0xE1) at = 4 + ((bytes[4] << 8) | bytes[5]);
    // The marker of an ICC segment, with two bytes kept free for the length, which is known only
    // at the end.
    std::vector<uint8_t> segment = {0xFF, 0xE2, 0, 0};
    const char id[] = "ICC_PROFILE";
    // sizeof counts the closing zero, which is part of the identifier, so 12 bytes are added. The
    // 1 and 2 that follow mean chunk one of two.
    segment.insert(segment.end(), id, id + sizeof id);
    segment.insert(segment.end(), {1, 2});
    segment.resize(segment.size() + 40, 7);
    // The length leaves out the two marker bytes. The segment has 4 + 12 + 2 + 40 = 58 bytes, so
    // 56 is stored, high byte first.
    segment[2] = static_cast<uint8_t>((segment.size() - 2) >> 8);
    segment[3] = static_cast<uint8_t>(segment.size() - 2);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
    WriteFileAtomic(path, bytes);
}

// A refused rewrite leaves the file as it was, and the item must not show what was never written.
TEST_F(ImageItemCaptionTest, RefusedRewriteLeavesTheItemShowingTheFile) {
    const std::string photo = Camera("half.jpg", "-ModifyDate='2001:01:01 01:01:01' -Orientation#=6");
    AddHalfIccProfile(photo);
    const std::vector<uint8_t> before = Bytes(photo);
    auto item = NewItem(photo);
    EXPECT_FALSE(item->WriteExifPhotoDate(EncodeDate(2010, 6, 5)));
    // The item must go back to the file's own date after the refusal; keeping 2010 in memory would
    // show a change that no file holds.
    EXPECT_EQ(item->GetExifValue("DateTime", 63), "2001:01:01 01:01:01");
    item->RefreshFileInfo(false);
    EXPECT_EQ(item->BuildCaptionText("%yyyy", nullptr, 0, 1), "2001");
    // Turning the picture is a rewrite as well and is refused in the same way.
    item->UpdateExifOrientation(false, false, 90);
    EXPECT_EQ(item->GetExifValue("Orientation", 63), "CounterClockwise 90°");  // 6, as written
    EXPECT_EQ(Bytes(photo), before);
    // exiftool reads the file independently of our own code. The "#" asks for the orientation as a
    // number, here the 6 written above.
    EXPECT_EQ(Exiftool("-s3 -ModifyDate -Orientation#", photo), "2001:01:01 01:01:01\n6\n");
}

// Points the IFD0 entry for a sub-directory (the Exif or the GPS directory) past the end of the Exif block.
void BreakSubDirectoryPointer(std::vector<uint8_t>& bytes, uint16_t pointerTag) {
    auto it = std::search(bytes.begin(), bytes.end(), std::begin("Exif"), std::end("Exif") - 1);
    ASSERT_NE(it, bytes.end());
    // The offsets inside the block count from the byte order letters, which come 6 bytes after the
    // start of "Exif".
    const size_t tiff = static_cast<size_t>(it - bytes.begin()) + 6;
    const bool intel = bytes[tiff] == 'I';
    // Numbers are stored in the file's own byte order, low byte first after "II" and high byte
    // first after "MM", so both readers follow that flag.
    auto u16 = [&](size_t at) { return intel ? bytes[at] | bytes[at + 1] << 8 : bytes[at] << 8 | bytes[at + 1]; };
    auto u32 = [&](size_t at) {
        return intel ? static_cast<uint32_t>(u16(at) | u16(at + 2) << 16) : static_cast<uint32_t>(u16(at) << 16 | u16(at + 2));
    };
    // The offset of the first directory stands 4 bytes into the block. The directory begins with a
    // two-byte count, followed by entries of 12 bytes, each with its tag at the start and its
    // value at offset 8.
    const size_t ifd0 = tiff + u32(tiff + 4);
    for (int i = 0; i < u16(ifd0); ++i) {
        const size_t entry = ifd0 + 2 + 12 * static_cast<size_t>(i);
        if (u16(entry) != pointerTag) continue;
        // Writes 0x007F7F7F in either byte order: 7F 7F 7F 00 or 00 7F 7F 7F. That is over 8
        // million, while a JPEG segment holds less than 64 KB.
        for (size_t b = 0; b < 4; ++b) bytes[entry + 8 + b] = intel ? (b < 3 ? 0x7F : 0) : (b > 0 ? 0x7F : 0);
        return;
    }
    // Without this a file lacking the pointer would stay undamaged, and the reason for the
    // caller's failure would be hard to see.
    ADD_FAILURE() << "no pointer " << pointerTag;
}

// A directory whose pointer leads nowhere was not read; a rewrite would drop it for good.
TEST_F(ImageItemCaptionTest, DateWriteIsRefusedWhenADirectoryCannotBeReached) {
    // 34665 leads to the Exif directory and 34853 to the GPS directory. The photo gets a date and
    // a latitude, so that both entries exist to be broken.
    for (uint16_t pointer : {uint16_t{34665}, uint16_t{34853}}) {
        const std::string photo =
            Camera("p.jpg", "-ModifyDate='2001:01:01 01:01:01' -DateTimeOriginal='2001:01:01 01:01:01' -GPSLatitude=10 "
                            "-GPSLatitudeRef=N");
        std::vector<uint8_t> bytes = Bytes(photo);
        BreakSubDirectoryPointer(bytes, pointer);
        WriteFileAtomic(photo, bytes);
        auto item = NewItem(photo);
        EXPECT_FALSE(item->WriteExifPhotoDate(EncodeDate(2010, 6, 5))) << pointer;
        EXPECT_EQ(Bytes(photo), bytes) << pointer;
    }
}

TEST_F(ImageItemCaptionTest, CounterHasTheCollectionsDigits) {
    TImageItems items("Items", 0, nullptr);
    for (int i = 0; i < 120; ++i) items.AddObject();
    TImageItem* third = items.GetItem(2);
    // With 0 as the number of digits the width comes from the collection: 120 items need three, so
    // the third item is "003". With 5 digits and a start of 10, index 2 gives 12, written as
    // "00012". An item without a collection counts as number 1.
    EXPECT_EQ(third->BuildCaptionText("#%ImageNumber", nullptr, 0, 1), "#003");
    EXPECT_EQ(third->BuildCaptionText("#%ImageNumber", nullptr, 5, 10), "#00012");
    auto alone = NewItem();
    EXPECT_EQ(alone->BuildCaptionText("#%ImageNumber", nullptr, 0, 1), "#1");
}

TEST_F(ImageItemCaptionTest, PersonalMacrosComeFromTheOptions) {
    auto item = NewItem();
    std::unique_ptr<TOptions, void (*)(TOptions*)> options(Construct<TOptions>(), [](TOptions* o) { FreeObject(o); });
    options->PersonalName = "Ann";
    options->PersonalCompany = "50%d Ltd";
    // The "%d" within the company name is not taken for a macro once it is inserted.
    // ExpandMacroText is given the options but no date, so "%yyyy" stays, and the line breaks at
    // the end are removed.
    EXPECT_EQ(ExpandMacroText(options.get(), "%PersonalName of %PersonalCompany %yyyy\r\n\r\n"),
              "Ann of 50%d Ltd %yyyy");
    EXPECT_EQ(item->BuildCaptionText("%PersonalName", options.get(), 0, 1), "Ann");
}

}  // namespace
}  // namespace vx

#include "imaging/effect_objects.h"
#include "imaging/image_detail.h"
#include "imaging/web_template_values.h"

namespace vx {
namespace {

TEST(DateMacros, FillATemplateValueList) {
    TWebTemplateValues values;
    ExpandDateMacros(values, EncodeDate(2005, 3, 7) + EncodeTime(21, 4, 0, 5));
    ASSERT_EQ(values.Count(), 17);
    TStringList lines;
    // Minutes are "%nn", because "%mm" is the month. The 5 milliseconds are padded to three
    // digits, "005".
    lines.SetText("%dd.%mm.%yyyy %hh:%nn %zzz");
    values.ApplyTemplateValues(&lines);
    EXPECT_EQ(lines[0], "07.03.2005 21:04 005");
}

TEST(EffectProperties, MetaPropertiesCarryTheStandardIptcFieldsUnderFixedIdentities) {
    std::unique_ptr<TEffectObject, TFreeObject> effect(Construct<TEffectObject>());
    ASSERT_NE(effect->Properties, nullptr);
    // The identities are constants and not made anew for each effect, so two effects carry the
    // same ones.
    EXPECT_EQ(effect->Properties->GUID(), kPropertiesGuid);
    EXPECT_EQ(effect->Properties->IPTCTags->GUID(), kPropertiesIptcGuid);
    EXPECT_EQ(effect->Properties->IPTCTags->Count(), static_cast<int>(IptcTagTable.size()));
    EXPECT_EQ(effect->Properties->ImageItem->FileName(), "");
    // Adding the standard fields again adds none twice.
    AddStandardIptcTags(*effect->Properties->IPTCTags);
    EXPECT_EQ(effect->Properties->IPTCTags->Count(), static_cast<int>(IptcTagTable.size()));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(ImageItemCaptionTest, RemoveExifTakesIptcAlong) {
    const std::string photo = Camera("a.jpg", "-DateTimeOriginal='2001:01:01 01:01:01' -IPTC:By-line=Ann");
    auto item = NewItem(photo);
    ASSERT_TRUE(item->RemoveExifFromFile());
    EXPECT_EQ(Exiftool("-s3 -DateTimeOriginal -By-line", photo), "");
    // A new item reads the file afresh, so the refusal rests on what the file now holds.
    auto again = NewItem(photo);
    EXPECT_FALSE(again->RemoveExifFromFile());  // nothing left to remove
}

TEST_F(ImageItemCaptionTest, XmpSidecarBesideFilesThatCannotCarryIt) {
    // A single byte is enough here, since the answer for a PNG does not depend on its content.
    std::ofstream(File("p.png")) << "x";
    auto png = NewItem(File("p.png"));
    // No companion exists yet, so the name is formed with a lower-case extension. Once p.XMP is
    // there, its own spelling is returned.
    EXPECT_EQ(png->GetXmpSidecarName(), File("p.xmp"));
    std::ofstream(File("p.XMP")) << "x";
    EXPECT_EQ(png->GetXmpSidecarName(), File("p.XMP"));  // the companion as found
    auto jpg = NewItem(Camera("j.jpg", "-Artist=A"));
    EXPECT_EQ(jpg->GetXmpSidecarName(), File("j.jpg"));  // the XMP lives inside
}

}  // namespace
}  // namespace vx
