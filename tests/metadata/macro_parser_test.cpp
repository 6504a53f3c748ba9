// The macro language over a fake item: the Part's edge cases and the faults of rescanning inserted values.
#include "metadata/macro_parser.h"

#include <gtest/gtest.h>

#include <map>

namespace vx {
namespace {

// Expands short templates through the macro parser and compares the whole resulting text, with one
// in-memory item answering both the image questions and the metadata questions. A test fills the
// item's public fields, then Expand passes that same item twice to ExpandTemplate on a parser
// created for that call, so parser state cannot leak from one row to the next. The item itself
// lives through a whole test, so a changed field keeps its value until it is set again.
struct FakeItem : IMacroImage, IMacroMetadata {
    std::string name = "photo.jpg", file = "/pics/photo.jpg", loaded, stored;
    // Day, month, hour, minute and second have one digit so that padded and plain forms differ:
    // %dd gives 07 where %d gives 7, and 40 milliseconds give 040 for %zzz. Both date getters
    // return this value, so these tests cannot tell which one a macro reads.
    TDateTime photo = EncodeDate(2005, 3, 7) + EncodeTime(9, 5, 3, 40);
    bool exif = false;
    std::vector<std::string> description;
    std::map<std::string, std::string> exifValues, iptcValues, xmpValues;
    std::string udf[5];

    std::string MacroImageName() override { return name; }
    std::vector<std::string> MacroDescription() override { return description; }
    int MacroIndex() override { return 2; }
    std::string MacroLoadedDimension() override { return loaded; }
    std::string MacroStoredImageSize() override { return stored; }
    std::string MacroFileName() override { return file; }
    uint32_t MacroFileSize() override { return 1234; }
    std::string MacroFileSizeText() override { return "1.2 KB"; }
    TDateTime MacroFileStamp() override { return photo; }
    TDateTime MacroPhotoDate() override { return photo; }
    bool MacroHasExif() override { return exif; }
    std::string MacroExifSummary() override { return "1/60 sec f/8"; }
    bool MacroHasIptc() override { return false; }
    bool MacroHasXmp() override { return false; }
    // n counts from 1, so it must lie between 1 and 5. %ImageCopyright arrives here with 1: the
    // test that sets udf[0] sees its text come out of that macro.
    std::string MacroUDF(int n) override { return udf[n - 1]; }
    std::string MacroWavCompanion() override { return ""; }
    // Looks up without inserting and gives an empty text for an unknown key; %exif:Nothing shows
    // that such an empty answer ends up as the word unknown.
    static std::string Find(const std::map<std::string, std::string>& m, const std::string& k) {
        auto it = m.find(k);
        return it == m.end() ? "" : it->second;
    }
    // The second argument is ignored, so %exif: and %exifmakernote: draw on the same map here.
    std::string MacroExifValue(const std::string& n, int) override { return Find(exifValues, n); }
    std::string MacroIptcValue(const std::string& n) override { return Find(iptcValues, n); }
    std::string MacroXmpValue(const std::string& n) override { return Find(xmpValues, n); }
};

// The full expansion as the image item runs it.
std::string Expand(FakeItem& item, const std::string& text, const TMacroPersonal* personal = nullptr) {
    TMacroParser parser;
    return parser.ExpandTemplate(text, item, personal, "", &item);
}

TEST(MacroLanguage, DateAndImageMacros) {
    FakeItem item;
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%dd.%mm.%yyyy", "07.03.2005"},
        {"%d/%m", "7/3"},
        {"%hh:%nn:%ss.%zzz", "09:05:03.040"},
        {"%h %n %s %z", "9 5 3 40"},
        {"%ss %s", "03 3"},  // the longer name goes first
        {"%dth", "7th"},     // table names match as prefixes
        {"© %yyyy Vendrix", "© 2005 Vendrix"},
        {"%FileName.%FileExtension in %FilePath", "photo.jpg in /pics"},
        {"%ImageNumber of %ImageFileSize", "2 of 1234"},
        {"%IMAGENAME", "%IMAGENAME"},  // no name with its exact case: left alone
        {"%ImageName %IMAGENAME", "photo.jpg photo.jpg"},
        {"line\r\n\r\n", "line"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(item, c.text), c.expected) << c.text;
}

TEST(MacroLanguage, ConditionalBlocks) {
    FakeItem item;
    const std::string exifBlock = "a%EXIFExists[%ImageEXIF]%/EXIFExists%NotEXIFExists(none)%/NotEXIFExists";
    EXPECT_EQ(Expand(item, exifBlock), "a(none)");
    item.exif = true;
    EXPECT_EQ(Expand(item, exifBlock), "a[1/60 sec f/8]");

    // Just one of the two blocks survives. P needs a height greater than the width, so 600x600 and
    // an unknown dimension both give L; an empty loaded size lets the stored one decide, as
    // 200x300 does.
    const std::string orientation = "%IsPortrait P%/IsPortrait%IsLandscape L%/IsLandscape";
    struct Case {
        const char* loaded;
        const char* stored;
        const char* expected;
    } cases[] = {{"400x600", "", " P"}, {"600x600", "", " L"}, {"", "", " L"}, {"", "300x200", " L"},
                 {"", "200x300", " P"}, {"", "4000x", " L"}};  // not two whole numbers: no dimension
    for (const Case& c : cases) {
        item.loaded = c.loaded;
        item.stored = c.stored;
        EXPECT_EQ(Expand(item, orientation), c.expected) << c.loaded << "|" << c.stored;
    }
    // An unclosed block takes the rest of the text with it, as blocks always did.
    item.exif = false;
    EXPECT_EQ(Expand(item, "keep%EXIFExists gone"), "keep");
}

TEST(MacroLanguage, PersonalMacrosAndNotes) {
    FakeItem item;
    TMacroPersonal p;
    p.Name = "Ann";
    // Three notes give a single line break: the empty one in the middle disappears without a break
    // of its own. Quotes and the apostrophe become entities, while the bold markup passes through.
    p.Notes = {"first \"quoted\"", "", "it's <b>bold</b>"};
    EXPECT_EQ(Expand(item, "%PersonalName: %PersonalNotes", &p),
              "Ann: first &quot;quoted&quot;<br>it&rsquo;s <b>bold</b>");
    p.Notes.clear();
    EXPECT_EQ(Expand(item, "%PersonalNotes", &p), "&nbsp;");
}

TEST(MacroLanguage, PrefixedFamilies) {
    FakeItem item;
    // Some names begin with another whole name. Replacing DateTime inside DateTimeOriginal would
    // leave 2005:03:07Original, so the rows use both names in both orders. Digits belong to these
    // names, as FocalLengthin35mmFilm shows, unlike in the system macros below.
    item.exifValues = {{"Model", "EOS 5D"},
                       {"DateTime", "2005:03:07"},
                       {"DateTimeOriginal", "2005:03:06"},
                       {"FocalLengthin35mmFilm", "50"}};
    item.iptcValues = {{"ImageCaption", "cap"}, {"ImageCaptionWriter", "writer"}};
    item.xmpValues = {{"dc:title", "Title"}};
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%exif:Model by", "EOS 5D by"},
        {"%EXIF:Model.", "EOS 5D."},  // the prefix in any case
        {"%exif:DateTime / %exif:DateTimeOriginal", "2005:03:07 / 2005:03:06"},
        {"%exif:DateTimeOriginal / %exif:DateTime", "2005:03:06 / 2005:03:07"},
        {"%iptc:ImageCaption %iptc:ImageCaptionWriter", "cap writer"},
        {"%exif:FocalLengthin35mmFilm mm", "50 mm"},
        {"%xmp:dc:title!", "Title!"},
        {"%exif:Nothing", "unknown"},
        {"%exif: then %exif:Model", "%exif: then EOS 5D"},  // a bare prefix stays; the scan goes on
        {"%exifmakernote:Model", "EOS 5D"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(item, c.text), c.expected) << c.text;
}

TEST(MacroLanguage, SystemMacros) {
    FakeItem item;
    int year, month, day;
    DecodeDate(Now(), year, month, day);
    EXPECT_EQ(Expand(item, "#system:yyyy"), std::to_string(year));
    EXPECT_EQ(Expand(item, "#system:dddd #system:foo"), "#system:dddd #system:foo");
    EXPECT_EQ(Expand(item, "#SYSTEM:YYYY-#system:d"), std::to_string(year) + "-" + std::to_string(day));
    // A digit ends a "#system:" name; this once looped forever.
    EXPECT_EQ(Expand(item, "#system:yyyy9"), std::to_string(year) + "9");
}

// ---- values are put in, never read as template text again

TEST(MacroLanguage, InsertedValuesAreNeverExpandedAgain) {
    FakeItem item;
    // Reading these values again would never end: the description would insert itself once more,
    // and Make and Model would lead back and forth to each other.
    item.exifValues = {
        {"ImageDescription", "see %exif:ImageDescription"}, {"Make", "%exif:Model"}, {"Model", "%exif:Make"}};
    item.iptcValues = {{"CaptionAbstract", "<_delete>"}};
    item.name = "50%discount.jpg";
    item.udf[0] = "100%d";
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%exif:ImageDescription", "see %exif:ImageDescription"},  // a value naming its own macro
        {"%exif:Make/%exif:Model", "%exif:Model/%exif:Make"},      // two values naming each other
        {"%ImageName on %d", "50%discount.jpg on 7"},
        {"%iptc:CaptionAbstract, then the rest %ImageName", "<_delete>, then the rest 50%discount.jpg"},
        {"%ImageCopyright %yyyy", "100%d 2005"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(item, c.text), c.expected) << c.text;
}

TEST(MacroLanguage, TemplateTextThatLooksLikeAMarkStaysAsWritten) {
    FakeItem item;
    const std::string privateUse = "\xEE\x80\x80\xEE\x80\x90\xEE\x80\x81 \xEE\x80\x82";
    EXPECT_EQ(Expand(item, privateUse + " %d"), privateUse + " 7");
    EXPECT_EQ(Expand(item, privateUse), privateUse);
}

TEST(MacroLanguage, DimensionParts) {
    std::string w, h;
    GetDimensionWidth("640x480", w);
    GetDimensionHeight("640x480", h);
    EXPECT_EQ(w + "|" + h, "640|480");
    // A capital X is no separator: both parts come back empty. As w and h still hold 640 and 480
    // here, the functions must also clear what they were given.
    GetDimensionWidth("640X480", w);
    GetDimensionHeight("640X480", h);
    EXPECT_EQ(w + "|" + h, "|");
}

}  // namespace
}  // namespace vx
