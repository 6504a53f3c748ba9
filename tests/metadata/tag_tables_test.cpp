// The dictionary's texts as printed and its behaviour under the user's locale. Qt sets the process locale
// from the environment at start-up, so look-ups and number texts must give the same answers under any.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <memory>

#include "metadata/tag_dictionary.h"
#include "metadata/tif_tag.h"
#include "owned_object.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Switches the C locale to `name` (e.g. "tr_TR.UTF-8"), compiling it with localedef into a private folder
// when the system has none installed; restores the previous locale when it ends.
class ScopedLocale {
public:
    explicit ScopedLocale(const std::string& name) : old_(std::setlocale(LC_ALL, nullptr)) {
        if (std::setlocale(LC_ALL, name.c_str())) {
            active_ = true;
            return;
        }
        if (!testing::HaveProgram("localedef")) return;
        static std::map<std::string, std::unique_ptr<testing::TempDir>> built;
        auto& dir = built[name];
        if (!dir) {
            dir = std::make_unique<testing::TempDir>();
            const std::string source = name.substr(0, name.find('.'));
            testing::RunCommand("localedef -i " + source + " -f UTF-8 '" + dir->file(name) + "' 2>/dev/null");
        }
        setenv("LOCPATH", dir->path().c_str(), 1);
        active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        unsetenv("LOCPATH");
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, old_.c_str()); }
    bool active() const { return active_; }

private:
    std::string old_;
    bool active_ = false;
};

std::shared_ptr<TTifTag> RationalTag(int number, std::initializer_list<int32_t> parts) {
    std::vector<uint8_t> b;
    for (int32_t x : parts)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i)));
    auto t = vx::testing::MakeObject<TTifTag>();
    t->TagNumber = number;
    t->DataFormat = tdfUnsignedRational;
    t->Components = static_cast<uint32_t>(parts.size() / 2);
    t->SetData(std::move(b));
    return t;
}

TEST(TagDictionaryLocale, NameSearchIgnoresTurkishCaseRules) {
    // In a Turkish locale tolower('I') is not 'i', which made "fixtureid" miss FixtureID.
    ScopedLocale turkish("tr_TR.UTF-8");
    if (!turkish.active()) GTEST_SKIP() << "no Turkish locale";
    const TTagEntry* fixture = FindTagEntryByName(IptcTagTable, "fixtureid");
    ASSERT_NE(fixture, nullptr);
    EXPECT_EQ(fixture->Tag, 22);
    ASSERT_NE(FindTagEntryByName(ExifTagTable, "IMAGEWIDTH"), nullptr);
    EXPECT_EQ(FindTagEntryByName(ExifTagTable, "IMAGEWIDTH")->Tag, 256);
    EXPECT_EQ(FindTagEntryByName(IptcTagTable, "langid")->Tag, 135);
}

TEST(TagDictionaryLocale, NumberTextKeepsPointUnderCommaLocale) {
    ScopedLocale german("de_DE.UTF-8");
    if (!german.active()) GTEST_SKIP() << "no German locale";
    struct Case {
        const char* what;
        std::shared_ptr<TTifTag> tag;
        const TTagTable* table;
        const char* shown;
    } cases[] = {
        {"f-number", RationalTag(33437, {28, 10}), &ExifTagTable, "F2.8"},
        {"x resolution", RationalTag(282, {3, 2}), &ExifTagTable, " 1.50"},
        {"focal length", RationalTag(37386, {355, 10}), &ExifTagTable, "35.50 mm"},
        {"gps", RationalTag(2, {48, 1, 5130, 100, 0, 1}), &GpsTagTable, "48 Degrees 51 Minutes 18 Seconds"},
        {"nikon lens", RationalTag(132, {18, 1, 55, 1, 35, 10, 56, 10}), &NikonType23TagTable, "18-55 mm  F3.5-F5.6"},
    };
    for (const auto& c : cases) {
        const TTagEntry* row = FindTagEntryByNumber(*c.table, c.tag->TagNumber);
        ASSERT_NE(row, nullptr) << c.what;
        EXPECT_EQ(FormatTagValue(*c.tag, *row), c.shown) << c.what;
    }
    EXPECT_EQ(FormatShutterSpeed("8/1"), "0.0039 sec (1/256)");
    EXPECT_DOUBLE_EQ(ParseRationalText("1 1/2"), 1.5);
    EXPECT_DOUBLE_EQ(ParseRationalText("2.5/1"), 2.5);
    EXPECT_EQ(FormatExifDateTime(45000.75), "2023:03:15 18:00:00");
}

TEST(FormatShutterSpeed, ReciprocalPastSixtyFourBitsIsLeftOut) {
    struct Case {
        const char* apex;
        const char* shown;
    } cases[] = {
        {"62/1", "0.0000 sec (1/4611686018427387904)"},  // the largest reciprocal still shown
        {"63/1", "0.0000 sec"},
        {"100/1", "0.0000 sec"},
        {"1023/1", "0.0000 sec"},  // 2^-1023 is subnormal: its reciprocal is infinite
        {"1/1", "0.5000 sec (1/2)"},
        {"9/2", "0.0442 sec (1/23)"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatShutterSpeed(c.apex), c.shown) << c.apex;
    EXPECT_NO_THROW(FormatShutterSpeed("-2000000000/1"));
}

TEST(FormatNikonLens, ItemsPastSixtyFourCharactersAreKept) {
    // Cutting the rest of the text to 64 characters after each item lost the third and fourth numbers.
    std::string text;
    for (int i = 0; i < 4; ++i) text += (i ? "," : "") + std::string("123456789012345678/1000000000000000");
    EXPECT_EQ(FormatNikonLens(text), "123-123 mm  F123.5-F123.5");
}

TEST(TagTables, IrregularTextsKeptAsPrinted) {
    // Misspellings, stray punctuation and odd order are what stored captions and macros refer to.
    struct Case {
        const TTagTable* table;
        int tag;
        const char* name;
        const char* description;
        const char* values;
    } cases[] = {
        {&ExifTagTable, 290, "GrayReponseUnit", "", ""},
        {&ExifTagTable, 37398, "TIFF/EPStandardID", "", ""},
        {&ExifTagTable, 41494, "TIFF/EPStandardID", "TIFF/EPStandardID", ""},
        {&ExifTagTable, 41989, "FocalLengthin35mmFilm", "Focal Length in 35mm Film", ""},
        {&ExifTagTable, 40961, "ColorSpace", "", "0:sBW,1:sRGB,2:AdobeRGB,65535:AdobeRGB"},
        {&GpsTagTable, 23, "GPSDestBearingkRef", "", ""},
        {&IptcTagTable, 92, "SubLocation", "Sublocation", ""},
        {&IptcTagTable, 105, "ImageHeadline", "Image headline", ""},
        {&CanonTagTable, 10, "Color Info", "", ""},
        {&CanonShotInfoTagTable, 16, "AutoExposureBracketing", "Auto Expos. Bracketing", "-1:On,0:Off"},
        {&FujifilmTagTable, 4129, "Focusmode", "Focusmode", "0:Auto Focus,1:Manual Focus"},
        {&FujifilmTagTable, 4352, "ContTake/Bracket", "ContTake/Bracket", "0:Off,1:On"},
        {&CasioTagTable, 20, "CCDSensitivity", "CCDSensitivity",
         "64:Normal,125:+1.0,250:+2.0,244:+3.0,80:Normal,100:High"},
        {&SeikoTagTable, 768, "??", "??", ""},
        {&SanyoTagTable, 512, "Special Mode", "Special Mode", ""},
    };
    for (const auto& c : cases) {
        const TTagEntry* row = FindTagEntryByNumber(*c.table, c.tag);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_STREQ(row->Name, c.name);
        EXPECT_STREQ(row->Description, c.description) << c.name;
        EXPECT_STREQ(row->ValueNames, c.values) << c.name;
    }
    EXPECT_NE(std::string(FindTagEntryByNumber(FujifilmTagTable, 4098)->ValueNames)
                  .find("1024:Incandenscense,3840:Custom white balance."),
              std::string::npos);
    // Out-of-order rows stay where they are printed.
    EXPECT_EQ(CanonTagTable[16].Tag, 147);
    EXPECT_EQ(CanonSettingsTagTable[18].Tag, 24);
    EXPECT_EQ(CanonSettingsTagTable[19].Tag, 23);
}

}  // namespace
}  // namespace vx
