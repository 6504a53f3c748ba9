/*
 * Checks the tag tables at chosen rows, the look-ups over them, and the text that tag values turn
 * into. Most value tests build a tag from raw little-endian bytes with MakeTag and Le16 or Le32,
 * pick its table row and compare the FormatTagValue result with the exact text. Show picks the row
 * through LookupTagEntry; GPS and maker-note tests name their table, because the same number can
 * stand in several tables. Later tests call the text helpers directly, then repeat the formatting
 * from several threads and under other C locales.
 */
#include "metadata/tag_dictionary.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <thread>

#include "metadata/tif_tag.h"

namespace vx {
namespace {

struct TableCase {
    const char* name;
    const TTagTable* table;
    size_t rows;
    int firstTag;
    const char* firstName;
    int lastTag;
    const char* lastName;
};

TEST(TagTables, RowCountsAndEnds) {
    // First and last mean stored order, not smallest and largest number: Exif ends with tag 0 and
    // Iptc with tag 10.
    const TableCase cases[] = {
        {"Exif", &ExifTagTable, 251, 1, "InteroperabilityIndex", 0, "Unknown"},
        {"Gps", &GpsTagTable, 31, 0, "GPSVersionID", 30, "GPSDifferential"},
        {"Iptc", &IptcTagTable, 32, 0, "SKIP", 10, "Subfile"},
        {"Nikon1", &NikonType1TagTable, 11, 2, "FamilyID", 3840, "Skip"},
        {"Nikon23", &NikonType23TagTable, 29, 1, "FileSystemVersion", 3840, "Skip"},
        {"Canon", &CanonTagTable, 18, 0, "Skip", 16, "Skip"},
        {"CanonSettings", &CanonSettingsTagTable, 27, 1, "MacroMode", 42, "ColorTone"},
        {"CanonFocal", &CanonFocalLengthTagTable, 4, 0, "FocalType", 3, "FocalPlaneYSize"},
        {"CanonShot", &CanonShotInfoTagTable, 15, 2, "ISO", 29, "SelfTimer2"},
        {"CanonPanorama", &CanonPanoramaTagTable, 2, 2, "PanoramaFrame", 5, "PanoramaDirection"},
        {"CanonColor", &CanonColorInfoTagTable, 1, 9, "ColorTemperature", 9, "ColorTemperature"},
        {"CanonLens", &CanonLensInfoTagTable, 6, 4, "ExposureTime", 45, "FocalType"},
        {"CanonFile", &CanonFileInfoTagTable, 2, 1, "FileNumber", 2, "ShutterCount"},
        {"Olympus", &OlympusTagTable, 39, 0, "MakernoteVersion", 4148, "CompressionRatio"},
        {"Casio", &CasioTagTable, 26, 1, "RecordingMode", 26, "Skip"},
        {"Fujifilm", &FujifilmTagTable, 18, 0, "Version", 4866, "AEWarning"},
        {"Seiko", &SeikoTagTable, 12, 512, "Special Mode", 3840, "skip"},
        {"Sanyo", &SanyoTagTable, 6, 512, "Special Mode", 3840, "DataDump"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TTagTable& t = *c.table;
        // Stops the whole test on a wrong count, since front() and back() below need a table that
        // is not empty.
        ASSERT_EQ(t.size(), c.rows);
        EXPECT_EQ(t.front().Tag, c.firstTag);
        EXPECT_STREQ(t.front().Name, c.firstName);
        EXPECT_EQ(t.back().Tag, c.lastTag);
        EXPECT_STREQ(t.back().Name, c.lastName);
        for (const TTagEntry& row : t) {
            // No row combines a format with value names or with a formatter.
            const bool hasFormat = *row.Format != 0;
            // Format and ValueNames are dereferenced, so a row without them must hold an empty
            // text, not null. Formatter is tested as a pointer and may be null.
            EXPECT_FALSE(hasFormat && *row.ValueNames) << row.Name;
            EXPECT_FALSE(hasFormat && row.Formatter) << row.Name;
        }
    }
}

TEST(TagTables, ExifOrderAndTelltaleRows) {
    // Ascending numbers with row 0 last; the TIFF/EP rows come before the EXIF rows of the same names.
    for (size_t i = 1; i + 1 < ExifTagTable.size(); ++i) EXPECT_LT(ExifTagTable[i - 1].Tag, ExifTagTable[i].Tag);
    // Two rows carry this name and the search returns the first in table order. The lower-case
    // name on the next line shows that case is ignored.
    EXPECT_EQ(FindTagEntryByName(ExifTagTable, "FlashEnergy")->Tag, 37387);
    EXPECT_EQ(FindTagEntryByName(ExifTagTable, "exposureindex")->Tag, 37397);
    const TTagEntry* orientation = FindExifTagEntry(274);
    ASSERT_NE(orientation, nullptr);
    EXPECT_STREQ(orientation->ValueNames, "1:Normal,3:Rotated 180°,6:CounterClockwise 90°,8:Clockwise 90°");
    EXPECT_STREQ(FindExifTagEntry(262)->ValueNames, "1:Monochrome, 2:RGB, 6:YCbCr");
    EXPECT_STREQ(FindExifTagEntry(33723)->Name, "Skip");
    EXPECT_STREQ(FindExifTagEntry(700)->Description, "Extensible Metadata (XMP)?");
    EXPECT_EQ(FindExifTagEntry(37377)->Formatter, &FormatShutterSpeed);
    EXPECT_STREQ(FindExifTagEntry(41989)->Format, "%5.2f mm");
    // The lens list of both lens-type rows has 38 entries.
    for (const TTagEntry* row :
         {FindTagEntryByNumber(CanonSettingsTagTable, 22), FindTagEntryByNumber(CanonLensInfoTagTable, 13)}) {
        ASSERT_NE(row, nullptr);
        // Entries are parted by commas, so 38 entries have 37 separators.
        EXPECT_EQ(CountSeparators(row->ValueNames, ",") + 1, 38);
        EXPECT_EQ(TextAfter(row->ValueNames, "65535:"), "Unknown");
    }
    EXPECT_STREQ(FindTagEntryByNumber(CanonSettingsTagTable, 16)->ValueNames,
                 "0:Not used,15:auto,16:50,17:100,18:200,19:400,20:800;21:1600");
    EXPECT_STREQ(FindTagEntryByNumber(OlympusTagTable, 514)->ValueNames, "0=Normal,1:Macro;");
}

TEST(TagTables, IptcLookups) {
    const TTagEntry* kw = FindTagEntryByName(IptcTagTable, "keywords");
    ASSERT_NE(kw, nullptr);
    EXPECT_EQ(kw->Tag, 25);
    EXPECT_EQ(kw->IptcMaxLength, 1024);
    EXPECT_STREQ(FindIptcTagEntry(10)->Name, "Urgency");  // never the record-8 Subfile row
    EXPECT_EQ(IptcTagTable.back().Record, 8);
    EXPECT_EQ(FindIptcTagEntry(120)->IptcMaxLength, 2000);
    EXPECT_EQ(FindIptcTagEntry(7), nullptr);
    std::vector<std::string> names;
    ListExifTagNames(&names);
    ASSERT_EQ(names.size(), 251u);
    EXPECT_EQ(names.back(), "Unknown");
    ListTagNames(GpsTagTable, nullptr);  // no list: nothing happens
    // The tag-name search order: EXIF before GPS, so tag 1 is the Interoperability index.
    EXPECT_STREQ(LookupTagEntry(1)->Name, "InteroperabilityIndex");
    EXPECT_STREQ(LookupTagEntry(4096)->Name, "RelatedImageFileFormat");
    EXPECT_EQ(LookupTagEntry(65000), nullptr);
}

// Tags are object-model objects: made and freed through the object lifecycle.
std::shared_ptr<const TTifTag> MakeTag(int number, uint8_t format, std::vector<uint8_t> data) {
    std::shared_ptr<TTifTag> t(Construct<TTifTag>(), [](TTifTag* p) { FreeObject(p); });
    t->TagNumber = number;
    t->DataFormat = format;
    // Components counts values, not bytes: 16 bytes of 8-byte rationals give 2. A size of 0 would
    // divide by zero, so the count is then 0. It has to be taken before data is moved into
    // SetData.
    const int cs = ComponentSize(format);
    t->Components = cs ? static_cast<uint32_t>(data.size() / cs) : 0;
    t->SetData(std::move(data));
    return t;
}

std::vector<uint8_t> Le16(std::initializer_list<unsigned> v) {
    std::vector<uint8_t> b;
    // Low byte first whatever the host's own order; bits above the lowest 16 are dropped.
    for (unsigned x : v) b.push_back(static_cast<uint8_t>(x)), b.push_back(static_cast<uint8_t>(x >> 8));
    return b;
}

// Taking int64_t lets one list hold negative numbers as well as unsigned ones above 2^31. Only the
// low 32 bits are written, so -2 becomes FE FF FF FF.
std::vector<uint8_t> Le32(std::initializer_list<int64_t> v) {
    std::vector<uint8_t> b;
    for (int64_t x : v)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(x) >> (8 * i)));
    return b;
}

std::string Show(const TTifTag& t) {
    const TTagEntry* row = LookupTagEntry(t.TagNumber);
    // A missing row gives a text that no case expects, so the comparison fails instead of a null
    // row being dereferenced.
    return row ? FormatTagValue(t, *row) : "<no row>";
}

TEST(FormatTagValue, ExifCases) {
    // Shutter speed is stored as an APEX value v and shown as 2^-v seconds: 8 gives 1/256 or
    // 0.0039, and -2 gives 4 seconds. Flash 25 is 16 + 8 + 1, where the low bit means fired and
    // the other two automatic mode. The user comment loses its 8-byte character code, and a
    // compression without a name is shown as its number.
    struct Case {
        const char* what;
        std::shared_ptr<const TTifTag> tag;
        const char* shown;
    } cases[] = {
        {"compression named", MakeTag(259, tdfUnsignedShort, Le16({6})), "Jpeg"},
        {"compression unnamed", MakeTag(259, tdfUnsignedShort, Le16({7})), "7"},
        {"exposure time", MakeTag(33434, tdfUnsignedRational, Le32({1, 250})), "1/250 sec"},
        {"exposure time reduced", MakeTag(33434, tdfUnsignedRational, Le32({10, 1000})), "1/100 sec"},
        {"f-number", MakeTag(33437, tdfUnsignedRational, Le32({28, 10})), "F2.8"},
        {"focal length", MakeTag(37386, tdfUnsignedRational, Le32({50, 1})), "50.00 mm"},
        {"x resolution", MakeTag(282, tdfUnsignedRational, Le32({72, 1})), "72.00"},
        {"shutter 8", MakeTag(37377, tdfSignedRational, Le32({8, 1})), "0.0039 sec (1/256)"},
        {"shutter 0", MakeTag(37377, tdfSignedRational, Le32({0, 1})), "1.0000 sec"},
        {"shutter huge", MakeTag(37377, tdfSignedRational, Le32({2000000000, 1})), "0.0000 sec"},
        {"shutter negative", MakeTag(37377, tdfSignedRational, Le32({-2, 1})), "4.0000 sec"},
        {"components YCbCr", MakeTag(37121, tdfUndefined, {1, 2, 3, 0}), "YCbCr"},
        {"components RGB", MakeTag(37121, tdfUndefined, {4, 5, 6, 0}), "RGB"},
        {"user comment", MakeTag(37510, tdfUndefined, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'H', 'i'}), "Hi"},
        {"xp title", MakeTag(40091, tdfUnsignedByte, {'S', 0, 'e', 0, 'a', 0, 0, 0}), "Sea"},
        {"maker note present", MakeTag(37500, tdfUndefined, {1, 2, 3}), "Yes"},
        {"icc absent", MakeTag(34675, tdfUndefined, {}), "No"},
        {"strip offsets", MakeTag(273, tdfUnsignedLong, Le32({8, 100})), "Strip offsets"},
        {"flash", MakeTag(37385, tdfUnsignedShort, Le16({25})), "Auto; Fired"},
        {"make", MakeTag(271, tdfAsciiString, {'C', 'a', 'n', 'o', 'n', 0}), "Canon"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(*c.tag), c.shown) << c.what;
}

TEST(FormatTagValue, GpsRows) {
    // GPS numbers are shared with EXIF rows, so the GPS table is named explicitly.
    const TTagEntry& lat = *FindTagEntryByNumber(GpsTagTable, 2);
    // 5130/100 is 51.3 minutes with 0 seconds, so the fraction is carried down: 0.3 * 60 = 18
    // seconds. The next tag has whole minutes and keeps its own 3 seconds.
    EXPECT_EQ(FormatTagValue(*MakeTag(2, tdfUnsignedRational, Le32({48, 1, 5130, 100, 0, 1})), lat),
              "48 Degrees 51 Minutes 18 Seconds");
    EXPECT_EQ(FormatTagValue(*MakeTag(2, tdfUnsignedRational, Le32({48, 1, 51, 1, 3, 1})), lat),
              "48 Degrees 51 Minutes 3 Seconds");
    EXPECT_EQ(FormatTagValue(*MakeTag(7, tdfUnsignedRational, Le32({14, 1, 5, 1, 30, 1})),
                             *FindTagEntryByNumber(GpsTagTable, 7)),
              "14:5:30");
    EXPECT_EQ(FormatTagValue(*MakeTag(5, tdfUnsignedByte, {0}), *FindTagEntryByNumber(GpsTagTable, 5)), "Sealevel");
}

TEST(FormatTagValue, MakerNoteFormatters) {
    // Nikon lens: four rationals in stored order.
    auto lens = MakeTag(132, tdfUnsignedRational, Le32({18, 1, 55, 1, 35, 10, 56, 10}));
    // The first two rationals are the focal lengths 18 and 55, the last two the apertures 35/10
    // and 56/10.
    EXPECT_EQ(FormatTagValue(*lens, *FindTagEntryByNumber(NikonType23TagTable, 132)), "18-55 mm  F3.5-F5.6");
    // A long lens text is not cut.
    std::string longText;
    // Each item has 35 characters, so four items and three commas make 143. Each is worth about
    // 123.46, which is why the text starts with 123-12.
    for (int i = 0; i < 4; ++i) {
        if (i) longText += ',';
        longText += "123456789012345678/1000000000000000";
    }
    EXPECT_EQ(FormatNikonLens(longText).substr(0, 6), "123-12");
    // Spaces around the mode are ignored; a mode that is not known comes back unchanged.
    EXPECT_EQ(FormatNikonColorHue(" MODE2 "), "Mode 2 (Adobe RGB)");
    EXPECT_EQ(FormatNikonColorHue("MODE9"), "MODE9");
    EXPECT_THROW(FormatNikonLens("1/2"), Exception) << "too few values: the formatter raises";
}

// The text x does not hold the four values a lens needs, so the formatter raises. FormatTagValue
// must not pass that on but return the tag's plain text.
TEST(FormatTagValue, FailingFormatterKeepsText) {
    auto lens = MakeTag(132, tdfAsciiString, {'x', 0});
    EXPECT_EQ(FormatTagValue(*lens, *FindTagEntryByNumber(NikonType23TagTable, 132)), "x");
}

// The item at zero-based position n is decoded with the row of tag n, so the unused item 0 must
// stay in the record. Rows past the end of the record add nothing, and a value without a name,
// such as self timer 0, is shown as it is.
TEST(DecodeCanonRecord, ExpandsItemsThatExist) {
    // Items: index 0 unused, 1 macro mode 1, 2 self timer 0, 3 quality 5.
    EXPECT_EQ(DecodeCanonRecord("0,1,0,5", CanonSettingsTagTable),
              "INLINE;\"Macro Mode = Macro\",\"Self Timer = 0\",\"Original Quality = Super Fine\"");
    auto settings = MakeTag(1, tdfUnsignedShort, Le16({0, 2, 10}));
    EXPECT_EQ(FormatTagValue(*settings, *FindTagEntryByNumber(CanonTagTable, 1)),
              "INLINE;\"Macro Mode = Normal\",\"Self Timer = 10\"");
    // Tag 9 is the tenth item, 5200; the nine before it have no row in this table.
    EXPECT_EQ(DecodeCanonRecord("1,2,3,4,5,6,7,8,9,5200", CanonColorInfoTagTable),
              "INLINE;\"Color Temperature = 5200K\"");
    EXPECT_EQ(DecodeCanonRecord("", CanonFileInfoTagTable), "INLINE;");
}

// Entries are parted by commas and the number ends at a colon. A number that is not found is
// returned itself.
TEST(DecodeValueName, ListRules) {
    EXPECT_EQ(DecodeValueName("2", "1:Monochrome, 2:RGB, 6:YCbCr"), "RGB");
    // The entry for 0 has an equals sign and no colon, so it does not match.
    EXPECT_EQ(DecodeValueName("0", "0=Normal,1:Macro;"), "0");
    EXPECT_EQ(DecodeValueName("1", "0=Normal,1:Macro;"), "Macro;");
    EXPECT_EQ(DecodeValueName("3", ""), "3");
    // A semicolon does not end an entry, so what follows it belongs to the name of 20.
    EXPECT_EQ(DecodeValueName("20", "0:Not used,20:800;21:1600"), "800;21:1600");
}

TEST(TextHelpers, SeparatorsAndRationals) {
    EXPECT_EQ(TextBefore("a=b=c", "="), "a");
    EXPECT_EQ(TextBefore("abc", "="), "abc");
    // Both helpers split at the first separator. Without one, TextBefore gives the whole text and
    // TextAfter an empty one.
    EXPECT_EQ(TextAfter("a=b=c", "="), "b=c");
    EXPECT_EQ(TextAfter("abc", "="), "");
    EXPECT_EQ(CountSeparators("a,b,,c", ","), 3);
    // Items are counted from 1, and a position past the end gives an empty text.
    EXPECT_EQ(NthItem("a,b,c", ",", 2), "b");
    EXPECT_EQ(NthItem("a,b,c", ",", 4), "");
    EXPECT_DOUBLE_EQ(ParseRationalText(" 1 1/2 "), 1.5);
    EXPECT_DOUBLE_EQ(ParseRationalText("28/10"), 2.8);
    EXPECT_DOUBLE_EQ(ParseRationalText("abc"), 0.0);
    // A zero denominator gives 0, not infinity.
    EXPECT_DOUBLE_EQ(ParseRationalText("1/0"), 0.0);
    EXPECT_EQ(FormatExifDateTime(0.0), "1899:12:30 00:00:00");
    // Dates count days from 30 December 1899, and the fraction is the time of day: 0.75 * 24 = 18
    // hours.
    EXPECT_EQ(FormatExifDateTime(45000.75), "2023:03:15 18:00:00");
}

TEST(TagDictionaryLock, ReentrantAndShared) {
    InitTagDictionary();
    {
        // The lock must be recursive: with a plain mutex the call below would wait for its own
        // thread.
        std::lock_guard outer(TagDictionaryLock());
        // Formatting a Canon record re-enters the lock on the same thread.
        EXPECT_EQ(FormatCanonPanorama("0,0,3,0,0,1"),
                  "INLINE;\"Panorama Frame = 3\",\"Panorama Direction = Right to Left\"");
    }
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // Each round makes and frees its own tag, so the threads share only the dictionary and
            // the atomic counter. 4 threads * 200 rounds give the 800 expected below.
            for (int k = 0; k < 200; ++k)
                if (Show(*MakeTag(259, tdfUnsignedShort, Le16({6}))) == "Jpeg") ++good;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good, 800);
}

TEST(FormatTagValue, NumberTextIgnoresLocale) {
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
    // Copied into a string because a later setlocale call may overwrite the text this pointer
    // refers to.
    std::string old = std::setlocale(LC_ALL, nullptr);
    for (const char* l : locales) {
        // A locale that is not installed is passed over, so the set that runs depends on the
        // machine.
        if (!std::setlocale(LC_ALL, l)) continue;
        EXPECT_EQ(Show(*MakeTag(33437, tdfUnsignedRational, Le32({28, 10}))), "F2.8") << l;
        // 1.50 is padded to five characters, hence the leading space; 72.00 in the cases above
        // fills them.
        EXPECT_EQ(Show(*MakeTag(282, tdfUnsignedRational, Le32({3, 2}))), " 1.50") << l;
    }
    // The locale belongs to the whole process, so later tests would inherit the last one set.
    std::setlocale(LC_ALL, old.c_str());
}

}  // namespace
}  // namespace vx
