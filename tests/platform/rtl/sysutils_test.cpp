/*
 * Checks conversions between text and numbers, Booleans and formatted output, then trimming, case,
 * quoting, text encodings and file name parts. The cases are largely tables of input and expected
 * result run through one loop, with single checks for limits and messages. Number parsing comes in
 * forms that must agree on what is valid: one reports success, one throws EConvertError and one
 * falls back to a default. Format settings are shared by the whole process unless passed in, so a
 * case that changes them has to restore them for those that follow.
 */
#include "platform/rtl/sysutils.h"

#include <gtest/gtest.h>

#include "platform/rtl/file_names.h"
#include "platform/rtl/stream.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Leading blanks are accepted and trailing ones are not. Hexadecimal text may fill all 32 bits, so
// $FFFFFFFF reads as -1, while decimal 2147483648 is out of range. The lowest value is spelled as
// a subtraction because C++ has no negative literals and 2147483648 does not fit an int.
TEST(SysUtils, StrToIntTable) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"123", true, 123},
        {" -45", true, -45},
        {"+7", true, 7},
        {"$1F", true, 31},
        {"0x1f", true, 31},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"12 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"abc", false, 0},
        {"$", false, 0},
        {"1e3", false, 0},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        // The output value is compared on success alone; what a failed parse leaves in v is not
        // fixed by this test.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
            EXPECT_EQ(StrToIntDef(c.text, 9), 9) << c.text;
        }
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    // The default also covers a well-formed number that is too large, not just malformed text.
    EXPECT_EQ(StrToInt64Def("99999999999999999999", -3), -3);
    try {
        StrToInt("x1");
        // Reached when StrToInt does not throw; without it a missing exception would pass
        // unnoticed.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
    }
}

TEST(SysUtils, IntToStrAndHex) {
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The digit count is a minimum: six digits stay six when two are asked for, and zero still
    // prints one digit. Negative numbers print as 64-bit two's complement, hence sixteen F for -1
    // even with a width of 2.
    EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");
}

TEST(SysUtils, StrToFloatReadsOnlyTheGivenFormat) {
    TFormatSettings comma;
    comma.DecimalSeparator = ',';
    struct Case {
        const char* text;
        bool ok;
        double value;
        const TFormatSettings* fs;
    };
    // A digit is needed on at least one side of the separator, so "5." and ".5" parse but "." does
    // not. Thousand separators, nan, inf, hexadecimal text, an exponent without digits and a value
    // beyond the double range are refused.
    const Case cases[] = {
        {"1.5", true, 1.5, nullptr}, {" -2.5e3 ", true, -2500, nullptr}, {".5", true, 0.5, nullptr},
        {"5.", true, 5, nullptr},    {"+1E-2", true, 0.01, nullptr},     {"1,5", true, 1.5, &comma},
        {"1,5", false, 0, nullptr},  {"1.5", false, 0, &comma},          {"1,000.5", false, 0, nullptr},
        {"", false, 0, nullptr},     {"nan", false, 0, nullptr},         {"inf", false, 0, nullptr},
        {"1e", false, 0, nullptr},   {"1e999", false, 0, nullptr},       {".", false, 0, nullptr},
        {"0x10", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        // A null fs in a row stands for the invariant format, so these rows do not depend on the
        // process settings.
        const TFormatSettings& fs = c.fs ? *c.fs : InvariantFormatSettings();
        double v = 0;
        EXPECT_EQ(TryStrToFloat(c.text, v, fs), c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else
            EXPECT_THROW(StrToFloat(c.text, fs), EConvertError) << c.text;
    }
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", 2.5), 2.5);
}

TEST(SysUtils, FloatTextForFilesIgnoresTheProcessFormat) {
    // This is a copy, not a reference, because FormatSettings() is changed in place below. Leaving
    // the comma in place would break later cases that expect a point, such as the Format tables.
    const TFormatSettings saved = FormatSettings();
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
    EXPECT_EQ(FloatToStr(2.5), "2,5");
    EXPECT_EQ(FloatToStr(2.5, InvariantFormatSettings()), "2.5");
    EXPECT_DOUBLE_EQ(StrToFloat("2.5", InvariantFormatSettings()), 2.5);
    // 2.25 is exact in binary and so a true tie; it rounds away from zero to 2.3, where printf
    // would normally give 2.2.
    EXPECT_EQ(Format("%.1f", {2.25}, InvariantFormatSettings()), "2.3");
    SetFormatSettings(saved);
}

TEST(SysUtils, Booleans) {
    EXPECT_TRUE(StrToBool("true"));
    EXPECT_FALSE(StrToBool("FALSE"));
    EXPECT_TRUE(StrToBool("-1"));
    EXPECT_FALSE(StrToBool("0"));
    EXPECT_THROW(StrToBool("maybe"), EConvertError);
    // Without the second argument the result is the numeric form, which StrToBool reads back; with
    // it the result is a word.
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(true, true), "True");
    EXPECT_EQ(BoolToStr(false, true), "False");
}

TEST(SysUtils, TrimAndCase) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim("\x01x\x1f"), "x");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\xC2\xA0x"), "\xC2\xA0x");  // only characters up to the space
    EXPECT_EQ(UpperCase("äbc"), "äBC");         // ASCII letters only
    EXPECT_EQ(AnsiUpperCase("äbc"), "ÄBC");
    EXPECT_EQ(LowerCase("ÄBC"), "Äbc");
    EXPECT_EQ(AnsiLowerCase("ÄBC"), "äbc");
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    for (const Case& c :
         {Case{"abc", "ABD", -1}, {"Hello", "hELLO", 0}, {"a", "", 1}, {"", "", 0}, {"B", "a", 1}, {"a_", "A0", 1}}) {
        // The size of the result is free, so it is reduced to -1, 0 or 1 before comparing. The row
        // with "B" and "a" shows the folding: as raw bytes "B" would come first.
        const int r = CompareText(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " " << c.b;
    }
    EXPECT_TRUE(SameText("Hello", "hELLO"));
    // SameText folds ASCII letters alone, so the umlauts differ here and match in the Ansi form
    // below.
    EXPECT_FALSE(SameText("ä", "Ä"));
    EXPECT_TRUE(AnsiSameText("ä", "Ä"));
    EXPECT_EQ(AnsiCompareText("ÄPFEL", "äpfel"), 0);
    EXPECT_LT(AnsiCompareText("Birne", "äpfel"), 0);  // folded, then by code point: no locale dependence
    EXPECT_TRUE(StartsText("VEN", "Vendrix"));
    EXPECT_TRUE(EndsText(".jpg", "A.JPG"));
    // The suffix is longer than the text, so the answer has to be false without looking before the
    // start of the text.
    EXPECT_FALSE(EndsText(".jpeg", "jpg"));
}

TEST(SysUtils, Quoting) {
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(QuotedStr(""), "''");
    EXPECT_EQ(AnsiQuotedStr("a\"b", '"'), "\"a\"\"b\"");
    struct Case {
        const char* in;
        const char* out;
    };
    // Text that does not begin with the quote comes back unchanged, even with quotes further in.
    // Otherwise reading stops at the closing quote and drops the rest, or runs to the end if there
    // is none.
    for (const Case& c : {Case{"'it''s'", "it's"},
                          {"abc", "abc"},
                          {"'ab'cd", "ab"},
                          {"'open", "open"},
                          {"''", ""},
                          {"", ""},
                          {"x'y'", "x'y'"}}) {
        EXPECT_EQ(AnsiDequotedStr(c.in, '\''), c.out) << c.in;
    }
    // The position enters on the opening quote and leaves just behind the closing one. In
    // a,"b""c",d the quoted part covers indexes 2 to 7, so it ends at 8, on the comma.
    size_t pos = 2;
    EXPECT_EQ(AnsiExtractQuotedStr("a,\"b\"\"c\",d", pos, '"'), "b\"c");
    EXPECT_EQ(pos, 8u);
}

TEST(SysUtils, FormatDirectives) {
    struct Case {
        const char* pattern;
        std::vector<FormatArg> args;
        const char* out;
    };
    // Precision means minimum digits for %d, with the sign not counted, decimals for %f, and a
    // maximum length for %s. A star takes width or precision from the arguments: 8, 1, 2.0 gives
    // "2.0" padded to eight characters. Text is measured in characters, not bytes, so "é" gets
    // three blanks to reach a width of 4. An int of -1 under %u is read as 32 bits, which gives
    // 4294967295.
    const Case cases[] = {
        {"%dx%d", {640, 480}, "640x480"},
        {"%s", {"a%sb%d"}, "a%sb%d"},  // argument text is never interpreted
        {"%5d|%-5d|", {42, 42}, "   42|42   |"},
        {"%.3d", {7}, "007"},
        {"%.3d", {-7}, "-007"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4X", {255}, "00FF"},
        {"%f", {3.14159}, "3.14"},
        {"%.1f", {2.25}, "2.3"},
        {"%.0f", {0.5}, "1"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%g", {0.5}, "0.5"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"%0:s%0:s", {"ab"}, "abab"},
        {"%*d", {5, 42}, "   42"},
        {"%-*.*f|", {8, 1, 2.0}, "2.0     |"},
        {"100%%", {}, "100%"},
        {"%.2s|%4s", {"héllo", "é"}, "hé|   é"},
        {"%s=%d", {std::string("w"), int64_t{1} << 40}, "w=1099511627776"},
        {"%d", {uint64_t{18446744073709551615u}}, "18446744073709551615"},
        {"%s", {true}, "True"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.pattern, c.args), c.out) << c.pattern;
}

TEST(SysUtils, FormatRefusesMismatches) {
    struct Case {
        const char* pattern;
        std::vector<FormatArg> args;
    };
    // Kinds are not converted: %d refuses 2.5 and %f refuses the integer 2. Argument indexes count
    // from zero, so %2:d asks for a third argument where two are given. A pattern that ends before
    // its type letter and an excessive width fail as well.
    const Case cases[] = {
        {"%d", {"x"}}, {"%d", {}},  {"%s", {1}},       {"%q", {1}},      {"%", {}},        {"%d", {2.5}},
        {"%f", {2}},   {"%5", {1}}, {"%*d", {"w", 1}}, {"%99999d", {1}}, {"%2:d", {1, 2}},
    };
    for (const Case& c : cases) EXPECT_THROW(Format(c.pattern, c.args), EConvertError) << c.pattern;
    try {
        Format("%d items", {"x"});
        FAIL();
    } catch (const EConvertError& e) {
        // The message quotes the pattern, not the argument that failed to fit.
        EXPECT_EQ(e.Message(), "Format '%d items' invalid or incompatible with argument");
    }
}

TEST(TextEncoding, Windows1252) {
    EXPECT_EQ(Windows1252ToUtf8("\x80\xE9\x9F"), "€éŸ");
    EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81");  // unassigned: kept as the control of that number
    EXPECT_EQ(Utf8ToWindows1252("€é"), "\x80\xE9");
    // A character that Windows-1252 lacks becomes one question mark, not one for each of its UTF-8
    // bytes.
    EXPECT_EQ(Utf8ToWindows1252("日x"), "?x");
    EXPECT_EQ(Utf8ToWindows1252("\xE9"), "\xE9");  // not UTF-8: taken as a Windows-1252 byte
    // Covers the whole byte range, including zero and the unassigned codes. The round trip holds
    // because each byte maps to a code point of its own. The counter is an int since an 8-bit one
    // could not reach 256.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
    EXPECT_TRUE(IsValidUtf8(Windows1252ToUtf8(all)));
}

TEST(TextEncoding, LegacyTextAndCodePoints) {
    // Text that is not valid UTF-8 is read as Windows-1252, valid UTF-8 is kept, and a leading
    // byte order mark is dropped.
    EXPECT_EQ(DecodeLegacyText("caf\xE9"), "café");
    EXPECT_EQ(DecodeLegacyText("café"), "café");
    EXPECT_EQ(DecodeLegacyText("\xEF\xBB\xBFok"), "ok");
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));      // cut short
    EXPECT_EQ(Utf8Length("héllo"), 5u);
    // The literal is split because a following b would be read as another hexadecimal digit of the
    // escape. The invalid byte counts as one character, which gives 3.
    EXPECT_EQ(Utf8Length("a\xFF"
                         "b"),
              3u);
    // The limit counts characters, so the result holds six bytes here and no character is cut in
    // half.
    EXPECT_EQ(Utf8Left("日本語", 2), "日本");
    EXPECT_EQ(Utf8Left("ab", 5), "ab");
}

}  // namespace
}  // namespace vx


namespace vx {
namespace {

TEST(SysUtils, StringReplace) {
    struct Case { const char* text; const char* old; const char* repl; TReplaceFlags flags; const char* out; };
    // Without rfReplaceAll the first match alone is replaced. Ignoring case also covers letters
    // outside ASCII, as the Äpfel rows show. An empty search text leaves the input as it is, since
    // it would match at each position.
    const Case cases[] = {
        {"aaa", "aa", "b", rfReplaceAll, "ba"},                 // from the left, no overlap
        {"a.b.c", ".", "/", rfNone, "a/b.c"},                   // first only
        {"a.b.c", ".", "/", rfReplaceAll, "a/b/c"},
        {"Hello hello", "HELLO", "x", rfReplaceAll | rfIgnoreCase, "x x"},
        {"Hello hello", "HELLO", "x", rfReplaceAll, "Hello hello"},
        {"Äpfel äpfel", "äPFEL", "Birne", rfReplaceAll | rfIgnoreCase, "Birne Birne"},
        {"Äpfel äpfel", "äPFEL", "Birne", rfIgnoreCase, "Birne äpfel"},
        {"abc", "", "x", rfReplaceAll, "abc"},
        {"%s%s", "%s", "%d", rfReplaceAll, "%d%d"},
    };
    for (const Case& c : cases) EXPECT_EQ(StringReplace(c.text, c.old, c.repl, c.flags), c.out) << c.text;
}

TEST(FileNames, PartsOfAPath) {
    struct Case { const char* path; const char* ext; const char* name; const char* dir; const char* filePath; };
    // The extension starts at the last dot of the last part, so a dot in a folder name does not
    // count and the whole of .hidden is an extension. ExtractFilePath keeps the final slash, so in
    // these rows path and name joined give back the input; ExtractFileDir drops it except for the
    // root.
    const Case cases[] = {
        {"/a/b.c.JPG", ".JPG", "b.c.JPG", "/a", "/a/"},
        {"/a.d/b", "", "b", "/a.d", "/a.d/"},
        {"b.jpg", ".jpg", "b.jpg", "", ""},
        {"/b.jpg", ".jpg", "b.jpg", "/", "/"},
        {"/a/.hidden", ".hidden", ".hidden", "/a", "/a/"},
        {"/a/b.", ".", "b.", "/a", "/a/"},
        {"/a/", "", "", "/a", "/a/"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileDir(c.path), c.dir) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath) << c.path;
    }
    EXPECT_EQ(ChangeFileExt("/a.d/b.tif", ".JPG"), "/a.d/b.JPG");
    // The name has no extension, so the new one is appended; cutting at the dot in the folder name
    // would lose the file name.
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".JPG"), "/a.d/b.JPG");
    EXPECT_EQ(ChangeFileExt("/a/b.jpg", ""), "/a/b");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    // Repeated delimiters at the end all go, but the root keeps its one, as it would otherwise
    // become an empty path.
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a//"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    testing::TempDir dir;
    WriteFileAtomic(dir.file("f"), std::vector<uint8_t>{1});
    EXPECT_TRUE(FileExists(dir.file("f")));
    EXPECT_FALSE(FileExists(dir.path().string()));  // a folder is no file
    EXPECT_TRUE(DirectoryExists(dir.path().string()));
    EXPECT_FALSE(DirectoryExists(dir.file("f")));
    EXPECT_FALSE(FileExists(dir.file("missing")));
    EXPECT_FALSE(FileExists(""));
}

TEST(FileNames, RelativePathsCompareFolderNamesExactly) {
    struct Case { const char* base; const char* dest; const char* out; };
    // The base counts up to its last delimiter. From /home/u/x/ to /home/u/y/a.jpg the shared part
    // is /home/u/, so one folder is left with ../ and y/a.jpg follows.
    const Case cases[] = {
        {"/home/u/", "/home/u/photos/a.jpg", "photos/a.jpg"},
        {"/home/u/list.txt", "/home/u/a.jpg", "a.jpg"},       // the base is a file name
        {"/home/u", "/home/u/a.jpg", "u/a.jpg"},              // so its last part is no folder
        {"/home/u/x/", "/home/u/y/a.jpg", "../y/a.jpg"},
        {"/a/b/c/", "/a/", "../../"},
        {"/Photos/", "/photos/a.jpg", "../photos/a.jpg"},      // case counts
        {"", "/a/b.jpg", "/a/b.jpg"},                         // no base: the whole name
        {"/a/", "b.jpg", "b.jpg"},                            // only one absolute
        {"a/", "a/b/c.jpg", "b/c.jpg"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtractRelativePath(c.base, c.dest), c.out) << c.base << " " << c.dest;
    // The delimiter argument is used both to split the paths and to build the result.
    EXPECT_EQ(ExtractRelativePath("\\a\\b\\", "\\a\\c\\d", '\\'), "..\\c\\d");
}

}  // namespace
}  // namespace vx
