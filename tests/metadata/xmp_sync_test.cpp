// EXIF/IPTC <-> XMP: the import rules on small documents, and exiftool as the judge of the Flash bits, the
// IPTC and EXIF import of a real file and the tags our export writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "meta_test_util.h"
#include "metadata/detail/owned.h"
#include "metadata/tif.h"
#include "metadata/xmp_packet.h"
#include "metadata/xmp_schema_catalogue.h"
#include "testing/settings_sandbox.h"
#include "xmp_test_util.h"

namespace vx {
namespace {

using namespace std::string_literals;

using detail::MakeOwned;
using testing::TzScope;

// The mapping as a fresh installation has it, for the tests of this file.
class MappingScope {
public:
    // Clears the mapping first, so whatever an earlier test left in the process is gone before the
    // default one is built. The destructor clears it again, so a test that ends early through
    // ASSERT leaves nothing behind either.
    MappingScope() {
        DoneXmpMapping();
        InitXmpMapping();
        BuildDefaultMapping();
    }
    ~MappingScope() { DoneXmpMapping(); }

private:
    // As a member it is constructed before the constructor body runs and destroyed after the
    // destructor body, so the mapping is both built and cleared while the sandbox is in place.
    testing::SettingsSandbox sandbox_;
};

// Appends one tag whose component count follows from the data: four bytes of tdfUnsignedShort make
// 2 components. The bytes are stored as given, so callers write numbers low byte first.
void AddTag(TTifIFD& ifd, int number, uint8_t format, const std::vector<uint8_t>& bytes) {
    TTifTag* t = ifd.Tags.Add();
    t->TagNumber = number;
    t->DataFormat = format;
    // The floor of 1 keeps the division below defined should a format report no size.
    const int size = std::max(1, ComponentSize(format));
    t->Components = static_cast<uint32_t>(bytes.size() / static_cast<size_t>(size));
    t->SetData(bytes);
}

// Takes a std::string so that zeros inside the text survive. Callers pass literals with the s
// suffix for that, as a plain literal would end at its first zero.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Joins the display texts in stored order and puts a semicolon after the last one too, so a
// comparison checks the order and number of the fields as well as their texts.
std::string Fields(const TMacroParam* flash) {
    std::string out;
    for (int i = 0; i < flash->CustomParams()->Count(); ++i)
        out += flash->CustomParams()->GetItem(i)->GetDisplayText() + ";";
    return out;
}

// Builds TTif objects in memory, imports them into an empty TXMP and reads the properties back.
// The last import is then exported into an empty TTif, which shows what survives both directions.
TEST(XmpSyncImport, FlashBitsUserCommentsAndDates) {
    MappingScope mapping;
    TzScope tz("UTC0");
    struct FlashCase {
        uint16_t value;
        const char* fields;  // Fired, Return, Mode, Function, RedEyeMode
    };
    // Bit 0 is Fired, bits 1-2 Return, bits 3-4 Mode, bit 5 Function and bit 6 RedEyeMode. 0x45 is
    // binary 1000101: fired, Return 2 (light not detected), Mode 0 (unknown), no Function bit,
    // red-eye set.
    const FlashCase flashes[] = {
        {0x19, "Yes;no strobe return detection;auto mode;No;No;"},
        {0x45, "Yes;strobe return light not detected;unknown;No;Yes;"},
        {0x20, "No;no strobe return detection;unknown;Yes;No;"},
        {0x08, "No;no strobe return detection;compulsory flash firing;No;No;"},
        {0x50, "No;no strobe return detection;compulsory flash suppression;No;Yes;"},
        {0x5F, "Yes;strobe return light detected;auto mode;No;Yes;"},
    };
    for (const auto& c : flashes) {
        auto tif = MakeOwned<TTif>();
        // The values here fit in one byte, so the high byte of the short is a constant 0.
        AddTag(tif->ExifIFD, 37385, tdfUnsignedShort, {static_cast<uint8_t>(c.value), 0});
        auto x = MakeOwned<TXMP>(true);
        // Only the second switch is on, which is the one that covers ExifIFD.
        x->ImportFromTif(*tif, false, true, false);
        const TMacroParam* flash = x->FindData(kNsExif, "exif:Flash");
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(Fields(flash), c.fields) << std::hex << c.value;
    }

    struct CommentCase {
        TTifByteOrder order;
        std::vector<uint8_t> bytes;
        const char* text;
    };
    // A comment starts with an eight-byte character code. Text after UNICODE follows the byte
    // order of the TTif: H is 48 00 for Intel and 00 48 for Motorola. A code of eight zeros is
    // read as plain text, and trailing spaces and zeros are dropped.
    const CommentCase comments[] = {
        {tboIntel, Bytes("ASCII\0\0\0Hello  \0\0"s), "Hello"},
        {tboIntel, Bytes("UNICODE\0H\0\xE9\0\0\0"s), "H\xC3\xA9"},
        {tboMotorola, Bytes("UNICODE\0\0H\0\xE9"s), "H\xC3\xA9"},
        {tboIntel, Bytes("JIS\0\0\0\0\0\x46\x7C\x4B\x5C"s), "\xE6\x97\xA5\xE6\x9C\xAC"},
        {tboIntel, Bytes("\0\0\0\0\0\0\0\0plain"s), "plain"},
    };
    for (const auto& c : comments) {
        auto tif = MakeOwned<TTif>();
        tif->ByteOrder = c.order;
        AddTag(tif->ExifIFD, 37510, tdfUndefined, c.bytes);
        AddTag(tif->ExifIFD, 37121, tdfUndefined, {1, 2, 3, 0});
        AddTag(tif->ExifIFD, 41728, tdfUndefined, {3});
        // Two shorts, 10 and 20, low byte first. The Motorola case expects the same "10,20", so
        // ByteOrder matters for the comment's text but not for the numbers held in a tag.
        AddTag(tif->ExifIFD, 37396, tdfUnsignedShort, {10, 0, 20, 0});
        auto x = MakeOwned<TXMP>(true);
        x->ImportFromTif(*tif, false, true, false);
        const TMacroParam* comment = x->FindData(kNsExif, "exif:UserComment");
        ASSERT_NE(comment, nullptr);
        EXPECT_EQ(comment->GetDisplayText(), c.text);
        EXPECT_EQ(x->FindData(kNsExif, "exif:ComponentsConfiguration")->GetDisplayText(), "1,2,3,0");
        EXPECT_EQ(x->FindData(kNsExif, "exif:FileSource")->GetDisplayText(), "digital still camera");
        EXPECT_EQ(x->FindData(kNsExif, "exif:SubjectArea")->GetDisplayText(), "10,20");
        EXPECT_EQ(x->FindData(kNsPhotoshop, "photoshop:DateCreated"), nullptr) << "no source date, no date";
    }

    // A character code and no text (the 6-byte "ASCII" a JPEG without comment is given) imported as the
    // comment "ASCII"; without text there is no comment.
    for (const auto& bytes : {Bytes("ASCII\0"s), Bytes("ASCII\0\0\0"s), Bytes("UNICODE\0\0\0"s)}) {
        // The first input has six bytes, fewer than the character code itself, so the import may
        // not assume that all eight are there. The other two are a complete code with nothing
        // after it.
        auto tif = MakeOwned<TTif>();
        AddTag(tif->ExifIFD, 37510, tdfUndefined, bytes);
        auto x = MakeOwned<TXMP>(true);
        x->ImportFromTif(*tif, false, true, false);
        EXPECT_EQ(x->FindData(kNsExif, "exif:UserComment"), nullptr) << bytes.size();
    }

    // A Canon photo without the maker note's focal lengths got the lens "- mm".
    {
        auto tif = MakeOwned<TTif>();
        // Make belongs to the main directory, so IFDs[0] has to be added before a tag can go into
        // it.
        tif->IFDs.Add();
        AddTag(tif->IFDs[0], 271, tdfAsciiString, Bytes("Canon\0"s));
        // The rational 28/10, that is f/2.8. It is the control of this case: FNumber must arrive,
        // which proves that the import ran and that the missing lens text is no accident.
        AddTag(tif->ExifIFD, 33437, tdfUnsignedRational, {28, 0, 0, 0, 10, 0, 0, 0});
        auto x = MakeOwned<TXMP>(true);
        x->ImportFromTif(*tif, true, true, false);
        EXPECT_EQ(x->FindData(kNsLmx, "lmx:LensInformation"), nullptr);
        EXPECT_NE(x->FindData(kNsExif, "exif:FNumber"), nullptr);
    }

    // Dates: blank ones make nothing; IPTC date and time give the instant.
    auto tif = MakeOwned<TTif>();
    // The path matters although no file is opened: without another title, dc:title becomes the
    // file name without folder and extension.
    tif->FileName = "/photos/IMG_0001.JPG";
    AddTag(tif->ExifIFD, 36868, tdfAsciiString, Bytes("0000:00:00 00:00:00\0"s));
    AddTag(tif->IPTCIFD, 55, tdfAsciiString, Bytes("20050607"));
    // 12:30:45 at two hours ahead of UTC is 10:30:45 UTC, and TzScope makes UTC the local time,
    // hence the 10:30:45 expected below.
    AddTag(tif->IPTCIFD, 60, tdfAsciiString, Bytes("123045+0200"));
    AddTag(tif->IPTCIFD, 80, tdfAsciiString, Bytes("Ann"));
    // By-line is repeated once per creator, so two tags make two entries in dc:creator.
    AddTag(tif->IPTCIFD, 80, tdfAsciiString, Bytes("Bob"));
    // A single keyword tag with a comma inside is split into two subjects. The export below joins
    // them again into one "sun,sea".
    AddTag(tif->IPTCIFD, 25, tdfAsciiString, Bytes("sun,sea"));
    auto x = MakeOwned<TXMP>(true);
    x->ImportFromTif(*tif, false, true, true);
    EXPECT_EQ(x->FindData(kNsExif, "exif:DateTimeDigitized"), nullptr);
    const TMacroParam* created = x->FindData(kNsPhotoshop, "photoshop:DateCreated");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", created->ParamContent().AsDateTime()), "2005-06-07 10:30:45");
    EXPECT_EQ(x->FindData(kNsDc, "dc:creator")->GetDisplayText(), "Ann,Bob");
    EXPECT_EQ(x->FindData(kNsDc, "dc:subject")->ArrayContent()->Count(), 2);
    EXPECT_EQ(x->FindData(kNsDc, "dc:title")->GetDisplayText(), "IMG_0001");

    // Export of the same: date and time created, program, joined lists, the descriptive tags.
    auto out = MakeOwned<TTif>();
    // Set after the import because the export takes the text of the EXIF UserComment from the
    // headline, as the last check on this object shows.
    x->SetValue(kNsPhotoshop, "photoshop:Headline", "Head");
    ASSERT_TRUE(x->ExportTags(*out));
    EXPECT_EQ(out->FindTag(55, tgIptc)->RawTagValue(), "20050607");
    // The instant is kept but not the source's offset: 12:30:45+0200 leaves as 10:30:45 with
    // +0000, the zone set by TzScope.
    EXPECT_EQ(out->FindTag(60, tgIptc)->RawTagValue(), "103045+0000");
    EXPECT_EQ(out->FindTag(25, tgIptc)->RawTagValue(), "sun,sea");
    EXPECT_EQ(out->FindTag(65, tgIptc)->RawTagValue(), "Lumoria - Professional Image Manager ");
    // The TTif started without a main directory, so the export has to create exactly one. ASSERT
    // guards the index 0 used below.
    ASSERT_EQ(out->IFDs.Count(), 1);
    EXPECT_NE(out->IFDs[0].FindTag(315), nullptr) << "Artist goes to IFD0";
    EXPECT_NE(out->IFDs[0].FindTag(kTagExifOffset), nullptr) << "an Exif pointer for UserComment";
    const TTifTag* xp = out->IFDs[0].FindTag(40091);
    ASSERT_NE(xp, nullptr);
    EXPECT_EQ(xp->DataFormat, tdfUnsignedByte);
    // The title as UTF-16, low byte first, with a two-byte zero at the end: eight characters make
    // 18 bytes, stored as plain bytes and not as a string type.
    EXPECT_EQ(xp->Data(), (std::vector<uint8_t>{'I', 0, 'M', 0, 'G', 0, '_', 0, '0', 0, '0', 0, '0', 0, '1', 0, 0, 0}));
    ASSERT_NE(out->ExifIFD.FindTag(37510), nullptr);
    EXPECT_EQ(out->ExifIFD.FindTag(37510)->Data(), Bytes("ASCII\0\0\0Head"s));

    auto none = MakeOwned<TXMP>(true);
    auto empty = MakeOwned<TTif>();
    // A property that exists but holds Null is a different case from an absent one. The export
    // must still succeed and simply leave the date out.
    none->SetValue(kNsPhotoshop, "photoshop:DateCreated", Variant::Null());
    ASSERT_TRUE(none->ExportTags(*empty));
    EXPECT_EQ(empty->FindTag(55, tgIptc), nullptr) << "a Null date writes no date";
}

// Only builds the path; the callers test whether the file exists before they rely on it.
std::string ArgFile(const char* name) {
    return std::string("/usr/share/doc/libimage-exiftool-perl/arg_files/") + name;
}

// For each flash value exiftool writes a JPEG and converts it to an XMP file with its own argument
// file. Our import reads the same JPEG, and both results are compared as one text.
TEST(XmpSyncJudges, FlashAgainstExiftool) {
    if (!testing::HaveJudges() || !std::filesystem::exists(ArgFile("exif2xmp.args")))
        GTEST_SKIP() << "exiftool, ImageMagick or exiftool's argument files missing";
    MappingScope mapping;
    testing::TempDir dir;
    const std::string src = dir.file("src.jpg");
    testing::Sh("convert -size 8x8 xc:gray '" + src + "'");
    const int values[] = {0x00, 0x01, 0x05, 0x07, 0x08, 0x09, 0x0D, 0x0F, 0x10, 0x14, 0x18, 0x19, 0x1D, 0x1F,
                          0x20, 0x30, 0x41, 0x45, 0x47, 0x49, 0x4D, 0x4F, 0x50, 0x58, 0x59, 0x5D, 0x5F};
    // The commands for all values are chained with -execute, so one exiftool process handles the
    // whole list instead of one process per value.
    std::string write = "exiftool -q";
    std::string convert = "exiftool -q";
    for (int v : values) {
        const std::string jpg = dir.file("f" + std::to_string(v) + ".jpg");
        // The # after the tag name makes exiftool take the raw number instead of a descriptive
        // text.
        write += " -EXIF:Flash#=" + std::to_string(v) + " -o '" + jpg + "' '" + src + "' -execute";
        convert += " -tagsfromfile '" + jpg + "' -@ '" + ArgFile("exif2xmp.args") + "' -o '" +
                   dir.file("f" + std::to_string(v) + ".xmp") + "' -execute";
    }
    // Each block ends in -execute, which leaves an empty last command. The -ver gives that one
    // something harmless to do.
    testing::Sh(write + " -ver");
    testing::Sh(convert + " -ver");
    for (int v : values) {
        const std::string base = dir.file("f" + std::to_string(v));
        const std::string judge =
            testing::RunCommand("exiftool -s -s -s -n -struct -XMP-exif:Flash '" + base + ".xmp'");
        auto x = MakeOwned<TXMP>(true);
        ASSERT_TRUE(x->ImportFromImageFile(base + ".jpg", false, true, false));
        const TMacroParam* flash = x->FindData(kNsExif, "exif:Flash");
        ASSERT_NE(flash, nullptr) << v;
        // Looks fields up by name, because the judge prints them alphabetically while the model
        // keeps them as Fired, Return, Mode, Function, RedEyeMode.
        auto field = [&](const char* name) {
            return flash->CustomParams()->FindByCommand(name, false)->ParamContent();
        };
        // Rebuilds exiftool's -struct notation by hand: names in alphabetical order, True or False
        // for the flags and, because of -n, plain numbers for Mode and Return.
        const std::string ours = "{Fired=" + std::string(field("exif:Fired").AsBoolean() ? "True" : "False") +
                                 ",Function=" + (field("exif:Function").AsBoolean() ? "True" : "False") +
                                 ",Mode=" + VarToStr(field("exif:Mode")) +
                                 ",RedEyeMode=" + (field("exif:RedEyeMode").AsBoolean() ? "True" : "False") +
                                 ",Return=" + VarToStr(field("exif:Return")) + "}";
        // Cuts the judge's output at its first line end. With no line end, find returns npos and
        // substr keeps the whole text.
        EXPECT_EQ(ours, judge.substr(0, judge.find('\n'))) << "flash " << v;
    }
}

// Runs in stages that build on each other: import src and check it, compare with exiftool's
// conversion, write the result into dst, then use src and dst again for the sidecar calls. A
// changed value in src therefore shows up in several later checks.
TEST(XmpSyncJudges, ImportAndExportOfARealFile) {
    if (!testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or ImageMagick missing";
    MappingScope mapping;
    TzScope tz("UTC0");
    testing::TempDir dir;
    const std::string src = dir.file("src.jpg");
    testing::Sh("convert -size 8x8 xc:gray '" + src + "'");
    // City is stored in cp1252, so its umlaut is one byte in the file and the import has to turn
    // it into UTF-8. The IPTC and EXIF dates share the day but differ in time, which lets the time
    // alone tell which source was used.
    testing::Sh(
        "exiftool -q -overwrite_original -charset iptc=cp1252 -IPTC:Keywords=sun -IPTC:Keywords=sea "
        "-IPTC:By-line=Ann -IPTC:By-line=Bob -IPTC:City=M\xC3\xBCnchen -IPTC:DateCreated=2005:06:07 "
        "-IPTC:TimeCreated=12:30:45+02:00 -IPTC:Headline=Head -EXIF:UserComment=Hello "
        "-EXIF:ImageDescription=Desc -EXIF:Make=Cam -EXIF:DateTimeOriginal='2005:06:07 08:09:10' '" +
        src + "'");
    auto x = MakeOwned<TXMP>(true);
    ASSERT_TRUE(x->ImportFromImageFile(src, true, true, true));
    EXPECT_EQ(x->FindData(kNsDc, "dc:subject")->GetDisplayText(), "sun,sea");
    EXPECT_EQ(x->FindData(kNsDc, "dc:creator")->GetDisplayText(), "Ann,Bob");
    EXPECT_EQ(x->GetValue(kNsPhotoshop, "photoshop:City"), Variant("M\xC3\xBCnchen"));
    EXPECT_EQ(x->FindData(kNsExif, "exif:UserComment")->GetDisplayText(), "Hello");
    EXPECT_EQ(x->GetValue(kNsTiff, "tiff:Make"), Variant("Cam"));
    EXPECT_EQ(x->FindData(kNsTiff, "tiff:ImageDescription")->GetDisplayText(), "Desc");
    // The IPTC pair would have given 10:30:45.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", x->GetValue(kNsPhotoshop, "photoshop:DateCreated").AsDateTime()),
              "2005-06-07 08:09:10")
        << "DateTimeOriginal wins";
    EXPECT_EQ(x->FindData(kNsDc, "dc:title")->GetDisplayText(), "src");

    // IPTC in UTF-8, marked by 1:90, reads the same.
    const std::string utf8 = dir.file("utf8.jpg");
    testing::Sh("convert -size 8x8 xc:gray '" + utf8 + "'");
    testing::Sh(
        "exiftool -q -overwrite_original -charset iptc=utf8 -IPTC:CodedCharacterSet=UTF8 "
        "-IPTC:City=Z\xC3\xBCrich -IPTC:Keywords=\xE2\x82\xAC '" +
        utf8 + "'");
    auto u = MakeOwned<TXMP>(true);
    // Only IPTC is imported. The euro sign takes three bytes in UTF-8, so reading it as cp1252
    // would give three wrong characters instead of one.
    ASSERT_TRUE(u->ImportFromImageFile(utf8, false, false, true));
    EXPECT_EQ(u->GetValue(kNsPhotoshop, "photoshop:City"), Variant("Z\xC3\xBCrich"));
    EXPECT_EQ(u->FindData(kNsDc, "dc:subject")->GetDisplayText(), "\xE2\x82\xAC");

    // exiftool's own conversion of the same file is the oracle for what the import gives.
    if (std::filesystem::exists(ArgFile("exif2xmp.args")) && std::filesystem::exists(ArgFile("iptc2xmp.args"))) {
        // This comparison is optional: without the argument files it is passed over and the export
        // checks below still run.
        const std::string oracle = dir.file("oracle.xmp");
        testing::Sh("exiftool -q -tagsfromfile '" + src + "' -@ '" + ArgFile("exif2xmp.args") + "' -@ '" +
                    ArgFile("iptc2xmp.args") + "' -o '" + oracle + "'");
        auto theirs = MakeOwned<TXMP>(true);
        ASSERT_TRUE(theirs->LoadSidecar(oracle));
        struct Same {
            const char* ns;
            const char* name;
        };
        // Not compared, as they differ by design: 2:62/2:63 (exiftool only), the title from the file name and
        // the XPTitle and UserComment of the export (ours only).
        const Same same[] = {{kNsDc, "dc:subject"},
                             {kNsDc, "dc:creator"},
                             {kNsPhotoshop, "photoshop:City"},
                             {kNsPhotoshop, "photoshop:Headline"},
                             {kNsExif, "exif:UserComment"},
                             {kNsTiff, "tiff:Make"},
                             {kNsTiff, "tiff:ImageDescription"}};
        for (const auto& c : same) {
            const TMacroParam* a = x->FindData(c.ns, c.name);
            const TMacroParam* b = theirs->FindData(c.ns, c.name);
            ASSERT_NE(a, nullptr) << c.name;
            ASSERT_NE(b, nullptr) << c.name;
            EXPECT_EQ(a->GetDisplayText(), b->GetDisplayText()) << c.name;
        }
        for (const char* name : {"exif:DateTimeOriginal"}) {
            const Variant a = x->GetValue(kNsExif, name), b = theirs->GetValue(kNsExif, name);
            ASSERT_TRUE(a.IsDate() && b.IsDate()) << name;
            // Compared as formatted text down to the second, so finer differences in the stored
            // values do not count.
            EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", a.AsDateTime()),
                      FormatDateTime("yyyy-mm-dd hh:nn:ss", b.AsDateTime()));
        }
    }

    const std::string dst = dir.file("dst.jpg");
    testing::Sh("convert -size 8x8 xc:white '" + dst + "'");
    // A destination with EXIF of its own, so that the judge's list of missing required tags is the same.
    testing::Sh("exiftool -q -overwrite_original -EXIF:Make=Other -EXIF:UserComment=old '" + dst + "'");
    // Runs exiftool anew at each call, so the result describes dst as it is at that moment. The
    // set folds repeated warnings into one.
    auto warnings = [&] {
        std::set<std::string> out;
        for (const std::string& line :
             testing::Lines(testing::RunCommand("exiftool -validate -warning -a '" + dst + "' 2>&1"))) {
            // exiftool pads the tag name to a column. Dropping leading spaces and shortening runs
            // to one gives "Warning : text", which can be compared with a literal.
            std::string squeezed;
            for (char c : line)
                if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
            // The Validate line is a summary of the warnings, not a warning itself, so it would
            // differ as soon as their number does.
            if (squeezed.rfind("Validate", 0) != 0) out.insert(squeezed);
        }
        return out;
    };
    // Has to be taken before WriteToImage changes dst, as it is the baseline for the difference
    // below. Warnings that disappear are not looked at.
    const std::set<std::string> before = warnings();
    ASSERT_TRUE(x->WriteToImage(dst, true));
    std::set<std::string> added;
    for (const std::string& w : warnings())
        if (!before.count(w)) added.insert(w);
    // Only the kept product text, longer than the 32 characters the IPTC standard gives 2:65.
    EXPECT_EQ(
        added,
        (std::set<std::string>{"Warning : [minor] IPTC OriginatingProgram too long (37 bytes; should be 32 max)"}));
    EXPECT_EQ(testing::Exiftool("-sep '|' -IPTC:Keywords", dst), "sun|sea");
    EXPECT_EQ(testing::Exiftool("-IPTC:City", dst), "M\xC3\xBCnchen");
    EXPECT_EQ(testing::Exiftool("-IPTC:DateCreated", dst), "2005:06:07");
    // The time comes from DateTimeOriginal, which won at import, and not from the 12:30:45+02:00
    // in the source's IPTC.
    EXPECT_EQ(testing::Exiftool("-IPTC:TimeCreated", dst), "08:09:10+00:00");
    // The stored text ends in a space that is not part of this result. With it the length is 37,
    // the number in the warning above.
    EXPECT_EQ(testing::Exiftool("-IPTC:OriginatingProgram", dst), "Lumoria - Professional Image Manager");
    EXPECT_EQ(testing::Exiftool("-EXIF:XPTitle", dst), "src");
    // The headline replaces the "old" that dst had, and the "Hello" imported from src is not what
    // gets written.
    EXPECT_EQ(testing::Exiftool("-EXIF:UserComment", dst), "Head");
    EXPECT_EQ(testing::Exiftool("-EXIF:ImageDescription", dst), "") << "written from dc:description only";
    EXPECT_EQ(testing::Exiftool("-EXIF:Artist", dst), "Ann,Bob");
    EXPECT_EQ(testing::Exiftool("-XMP-photoshop:City", dst), "M\xC3\xBCnchen");
    // exiv2 serves as a second, independent reader of the XMP packet; only its decoding error
    // counts here.
    const std::string exiv2 = testing::RunCommand("exiv2 -px '" + dst + "' 2>&1");
    EXPECT_EQ(exiv2.find("Failed to decode XMP"), std::string::npos) << exiv2;

    // A sidecar with the image's IPTC imported, and one whose values go into the image's tags.
    const std::string sidecar = dir.file("side.xmp");
    auto plain = MakeOwned<TXMP>(true);
    plain->SetValue(kNsDc, "dc:creator", "Carl");
    // With the last argument true, saving the sidecar also writes the values into the image, so
    // the creators of dst change from Ann and Bob to Carl.
    ASSERT_TRUE(plain->SaveToFile(sidecar, dst, true));
    EXPECT_EQ(testing::Exiftool("-IPTC:By-line", dst), "Carl");
    auto withIptc = MakeOwned<TXMP>(true);
    // The sidecar says Carl and src says Ann and Bob, so the result shows which of the two has
    // priority.
    ASSERT_TRUE(withIptc->LoadFromFile(sidecar, src, true));
    EXPECT_EQ(withIptc->FindData(kNsDc, "dc:creator")->GetDisplayText(), "Ann,Bob") << "the image's IPTC wins";
    // An image that does not exist is reported by the return value.
    EXPECT_FALSE(plain->ExportTagsToImageFile(dir.file("missing.jpg")));
}

}  // namespace
}  // namespace vx
