/*
 * Takes the settings store from typed writes to typed reads, through a settings file in a sandbox.
 * Section names are relative to a path made of the company and application keys, which stay in
 * force between calls, so tests that expect a fixed path set them first. Some tests open the same
 * file with TSettingsFile, to see or plant contents directly. Others end the unit and start it
 * again, to show what survives and what is read at the start.
 */
#include "framework/settings_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/stream.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

using testing::SettingsSandbox;

// Puts later reads and writes under Software\Sondrel\QVB, the path where the tests look when they
// open the file themselves.
void UseProgramKeys() {
    SetCompanyKey("Sondrel");
    SetApplicationKey("QVB");
}

TEST(SettingsStore, KindsReadBackAsTheTableSays) {
    SettingsSandbox sandbox;
    UseProgramKeys();
    WriteRegistryValue("Vendrix", "On", Variant(true));
    WriteRegistryValue("Vendrix", "Off", Variant(false));
    WriteRegistryValue("Vendrix", "Width", Variant(int32_t(-640)));
    WriteRegistryValue("Vendrix", "Small", Variant(int16_t(7)));
    WriteRegistryValue("Vendrix", "Zoom", Variant(2.5));
    WriteRegistryValue("Vendrix", "Price", Variant(Currency::FromDouble(12.3456)));
    WriteRegistryValue("Vendrix", "When", Variant::FromDateTime(45429.75));
    WriteRegistryValue("Vendrix", "Name", Variant("two\nlines \"quoted\""));
    WriteRegistryValue("Vendrix", "Big", Variant(int64_t(1) << 40));
    WriteRegistryValue("Vendrix", "Nothing", Variant::Null());

    struct Case {
        const char* Name;
        VarType Type;
        Variant Value;
    };
    // What comes back depends on the stored form, not on the variant that was written. Booleans
    // and small integers return as integers, floating and currency values as dates with the same
    // number, and null as an empty string. The 64-bit value, 1 shifted left by 40, returns as the
    // text 1099511627776.
    const Case cases[] = {
        {"On", varInteger, Variant(int32_t(1))},
        {"Off", varInteger, Variant(int32_t(0))},
        {"Width", varInteger, Variant(int32_t(-640))},
        {"Small", varInteger, Variant(int32_t(7))},
        {"Zoom", varDate, Variant::FromDateTime(2.5)},
        {"Price", varDate, Variant::FromDateTime(12.3456)},
        {"When", varDate, Variant::FromDateTime(45429.75)},
        {"Name", varString, Variant("two\nlines \"quoted\"")},
        {"Big", varString, Variant("1099511627776")},
        {"Nothing", varString, Variant("")},
    };
    for (const auto& c : cases) {
        // The default matches none of the expected values, so a value that was not stored cannot
        // pass unnoticed.
        const Variant v = ReadRegistryValue("Vendrix", c.Name, Variant("default"));
        EXPECT_EQ(v.Type(), c.Type) << c.Name;
        EXPECT_TRUE(v.Identical(c.Value)) << c.Name << ": " << VarToStr(v);
    }
}

TEST(SettingsStore, LocationsDefaultsAndCase) {
    SettingsSandbox sandbox;
    EXPECT_EQ(SettingsFileName(), sandbox.FileName());
    EXPECT_EQ(VarToStr(ReadRegistryValue("Missing", "x", Variant("dflt"))), "dflt");
    UseProgramKeys();
    WriteRegistryValue("Raw\\.NEF", "Gamma", Variant("2.2"));
    // An empty section means the program's own key, as the lookup in the file below confirms.
    WriteRegistryValue("", "Language", Variant("de"));
    EXPECT_EQ(VarToStr(ReadRegistryValue("RAW\\.nef", "GAMMA", Variant())), "2.2");
    EXPECT_EQ(VarToStr(ReadRegistryValue("raw", "Gamma", Variant("none"))), "none");  // another key
    TSettingsFile file(sandbox.FileName());
    ASSERT_NE(file.Snapshot().FindKey("Software\\Sondrel\\QVB\\Raw\\.NEF"), nullptr);
    ASSERT_NE(file.Snapshot().FindKey("Software\\Sondrel\\QVB")->FindValue("Language"), nullptr);
    // The earlier keys stay where they were.
    SetCompanyKey("");
    // An empty company key brings back the built-in one. Changing the keys moves no data: Language
    // stays under the old path, so the read below gets its default.
    SetApplicationKey("TVQ");
    EXPECT_EQ(GetCompanyKey(), "Tavrel");
    EXPECT_EQ(VarToStr(ReadRegistryValue("", "Language", Variant("none"))), "none");
}

TEST(SettingsStore, MultiStringsReadEmptyAndOddBinariesRaise) {
    SettingsSandbox sandbox;
    UseProgramKeys();
    TSettingsFile file(sandbox.FileName());
    // Planted straight into the file, so that the store meets value types which the writes in the
    // tests above do not produce.
    ASSERT_TRUE(file.Update([](TSettingsTree& t) {
        TRegKey& k = t.CreateKey("Software\\Sondrel\\QVB\\S");
        TRegValue multi;
        multi.Name = "Multi";
        multi.DataType = TRegDataType::rdMultiString;
        multi.Strings = {"a", "b"};
        k.SetValue(multi);
        k.SetValue(TRegValue::Binary("Short", {1, 2, 3}));
        TRegValue expand = TRegValue::String("Expand", "$HOME");
        expand.DataType = TRegDataType::rdExpandString;
        k.SetValue(expand);
    }));
    // The value exists, so the default is not used; a list of strings gives an empty variant
    // instead.
    EXPECT_TRUE(ReadRegistryValue("S", "Multi", Variant("default")).IsEmpty());
    // A binary of three bytes raises and does not fall back to the default, so callers must expect
    // an exception from a value that is present but malformed.
    EXPECT_THROW(ReadRegistryValue("S", "Short", Variant()), ERegistryException);
    // The text comes back as stored, with the variable not expanded.
    EXPECT_EQ(VarToStr(ReadRegistryValue("S", "Expand", Variant())), "$HOME");
    // The lock was released: the store still answers.
    EXPECT_EQ(VarToStr(ReadRegistryValue("S", "Missing", Variant("d"))), "d");
}

TEST(SettingsStore, CompanyKeyBlanksAndControlCharacters) {
    SettingsSandbox sandbox;
    // A key of blanks alone counts as empty and gives the built-in one, but blanks around other
    // text are kept, as " a " shows.
    SetCompanyKey("   ");
    EXPECT_EQ(GetCompanyKey(), "Tavrel");
    SetCompanyKey(" a ");
    EXPECT_EQ(GetCompanyKey(), " a ");
    UseProgramKeys();
    // Names with control characters make the write do nothing, without an exception.
    WriteRegistryValue("Bad\nSection", "x", Variant(1));
    WriteRegistryValue("Good", "bad\tname", Variant(1));
    // Reading such a name gives the default: 5, not the 1 that was passed to the write.
    EXPECT_EQ(ReadRegistryValue("Good", "bad\tname", Variant(5)).AsInteger(), 5);
    TSettingsFile file(sandbox.FileName());
    // The refused write must not leave an empty Good key behind either.
    EXPECT_EQ(file.Snapshot().FindKey("Software\\Sondrel\\QVB\\Good"), nullptr);
}

TEST(SettingsStore, NotReadyAndAfterShutdownNothingIsTouched) {
    SettingsSandbox sandbox;
    UseProgramKeys();
    WriteRegistryValue("S", "v", Variant(1));
    DoneCommonSettings();
    EXPECT_FALSE(CommonSettingsReady());
    // The stored value is 1, so 9 can only be the default: a closed store answers reads without
    // looking at the file.
    EXPECT_EQ(ReadRegistryValue("S", "v", Variant(9)).AsInteger(), 9);
    WriteRegistryValue("S", "w", Variant(2));
    DoneCommonUnit();  // a call after the unit ended finds a valid lock and a closed store
    EXPECT_EQ(ReadRegistryValue("S", "v", Variant(9)).AsInteger(), 9);
    WriteRegistryValue("S", "w", Variant(2));
    InitCommonUnit();
    // The keys are set again after the restart so that the reads look under the path used before
    // it.
    UseProgramKeys();
    // v was written before the shutdown and is still in the file. Both writes of w came while the
    // store was closed, so w must be missing.
    EXPECT_EQ(ReadRegistryValue("S", "v", Variant(9)).AsInteger(), 1);
    EXPECT_EQ(ReadRegistryValue("S", "w", Variant(9)).AsInteger(), 9);
}

TEST(SettingsStore, DateFormatValuesAreReadAtUnitStart) {
    {
        // This sandbox ends with the block, so the damaged value further down is tested with a
        // settings file of its own.
        SettingsSandbox sandbox;
        // A copy, since the restart below may change the settings it is compared with.
        const TFormatSettings before = FormatSettings();
        DoneCommonUnit();
        InitCommonUnit();  // nothing stored: nothing changes
        EXPECT_EQ(FormatSettings().ShortDateFormat, before.ShortDateFormat);
        EXPECT_EQ(FormatSettings().DateSeparator, before.DateSeparator);
        // Only the first character is used, so "-x" sets the separator to '-'.
        WriteRegistryValue("", "XRVDateSeparator", Variant("-x"));
        WriteRegistryValue("", "XRVShortDateFormat", Variant("yyyy/mm/dd"));
        DoneCommonUnit();
        InitCommonUnit();
        EXPECT_EQ(FormatSettings().DateSeparator, '-');
        EXPECT_EQ(FormatSettings().ShortDateFormat, "yyyy/mm/dd");
        // A slash in the format stands for the date separator, so yyyy/mm/dd is printed with
        // dashes here.
        EXPECT_EQ(DateToStr(EncodeDate(2024, 5, 17)), "2024-05-17");
        WriteRegistryValue("", "XRVDateSeparator", Variant("\xC2\xB7"));  // a middle dot: two bytes in UTF-8
        DoneCommonUnit();
        InitCommonUnit();
        EXPECT_EQ(FormatSettings().DateSeparator, '-');  // left as it was, not half a character
    }
    {
        SettingsSandbox sandbox;
        TSettingsFile file(sandbox.FileName());
        // A one-byte binary is no format text, and reading one raises, as "Short" does above.
        // InitCommonUnit has to absorb that and keep the format it had.
        file.Update([](TSettingsTree& t) {
            t.CreateKey("Software\\Tavrel\\TVQ").SetValue(TRegValue::Binary("XRVShortDateFormat", {1}));
        });
        const std::string before = FormatSettings().ShortDateFormat;
        DoneCommonUnit();
        EXPECT_NO_THROW(InitCommonUnit());  // a damaged value does not stop the start
        EXPECT_EQ(FormatSettings().ShortDateFormat, before);
    }
}

TEST(SettingsStore, TwoProcessesWritingAtOnceLoseNeitherWrite) {
    SettingsSandbox sandbox;
    UseProgramKeys();
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        // Both children inherit the sandbox and the keys set before the fork, so they write to one
        // file. Each has its own section, P0 or P1, and 40 value names.
        if (children[p] == 0) {
            for (int i = 0; i < 40; ++i)
                WriteRegistryValue(std::string("P").append(std::to_string(p)),
                                   std::string("v").append(std::to_string(i)), Variant(int32_t(i)));
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    // The default of -1 lies outside the written range of 0 to 39, so a lost write cannot look
    // like a stored one.
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(ReadRegistryValue(std::string("P").append(std::to_string(p)),
                                        std::string("v").append(std::to_string(i)), Variant(-1))
                          .AsInteger(),
                      i);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(SettingsStore, ConvenienceReadsFallBackOnValuesThatDoNotConvert) {
    testing::SettingsSandbox sandbox;
    WriteRegistryValue("", "Level", Variant("three"));
    WriteRegistryValue("", "Flag", Variant("maybe"));
    WriteRegistryValue("", "Count", Variant(int32_t(7)));
    WriteRegistryValue("", "On", Variant(true));
    // The 3 is the default passed in; the word "three" is not converted. ReadRegistryValue would
    // hand back the text.
    EXPECT_EQ(ReadRegistryInteger("", "Level", 3), 3);
    EXPECT_TRUE(ReadRegistryBoolean("", "Flag", true));
    EXPECT_EQ(ReadRegistryInteger("", "Count", 0), 7);
    // true was stored as the integer 1, which the boolean read accepts.
    EXPECT_TRUE(ReadRegistryBoolean("", "On", false));
    // A stored integer does convert to text, so the empty default is not used.
    EXPECT_EQ(ReadRegistryString("", "Count", ""), "7");
    EXPECT_EQ(ReadRegistryString("", "Missing", "d"), "d");
}

}  // namespace
}  // namespace vx
