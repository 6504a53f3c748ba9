/*
 * Checks the string helpers by calling them with small literal inputs and comparing whole results,
 * so each expected string also records the exact edge behaviour. Most inputs sit on a boundary:
 * empty separators, overlapping matches, multi-byte characters, limits of zero. The list-based
 * helpers work on TStringList objects that a test fills first. The tests share no state and can
 * run in any order.
 */
#include "framework/common_strings.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace vx {
namespace {

TEST(NewGuidString, BracedUpperCaseAndUnique) {
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string g = NewGuidString();
        // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters. A wrong length ends
        // the test at once, while a wrong form is reported with the string and the loop goes on.
        ASSERT_EQ(g.size(), 38u);
        EXPECT_TRUE(std::regex_match(g, form)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(ReplaceAll, LeftToRightWithoutOverlapAndWithCase) {
    // The scan takes "aa" at index 0 and resumes at index 2, so one "a" is left over and the
    // result is "ba", not "ab".
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("Aaa", "a", "x"), "Axx");
    // An empty search text leaves the input as it is instead of matching between characters.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("a.b.c", ".", ""), "abc");
    EXPECT_EQ(ReplaceAll("ab", "ab", "abab"), "abab");  // replacements are not scanned again
}

TEST(UrlEncode, KeepsPrintableAsciiAndSpace) {
    EXPECT_EQ(UrlEncode("a b"), "a b");
    EXPECT_EQ(UrlEncode("100%"), "100%25");
    EXPECT_EQ(UrlEncode(std::string("\xE9", 1)), "%E9");
    // The explicit length 3 fixes the bytes passed. Control byte 01 and byte 80 are escaped, but
    // 7F passes unchanged, so the kept range runs from the space up to and including 7F, without
    // the percent sign.
    EXPECT_EQ(UrlEncode(std::string("\x01\x7F\x80", 3)), "%01\x7F%80");
}

TEST(PadAndShorten, CountCharactersNotBytes) {
    EXPECT_EQ(PadString("7", U'0', 3, false), "007");
    // "é" takes two bytes in UTF-8 but counts as one character, so two dots are needed to reach
    // width 3. Counting bytes would add just one.
    EXPECT_EQ(PadString("é", U'.', 3, true), "é..");
    EXPECT_EQ(PadString("long", U'x', 2, true), "long");
    // The limit of 3 covers the kept characters alone; the marker comes on top, so the result is
    // six characters long. The flag picks the end that is kept: true the start, false the tail.
    EXPECT_EQ(ShortenString("abcdef", 3, true, "..."), "abc...");
    EXPECT_EQ(ShortenString("abcdef", 3, false, "..."), "...def");
    EXPECT_EQ(ShortenString("abc", 3, true, "..."), "abc");
    EXPECT_EQ(ShortenString("abc", 0, true, "~"), "a~");  // at least one character is kept
    EXPECT_EQ(ShortenString("ééééé", 2, false, "…"), "…éé");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(SplitString, EmptyPiecesAndTheRest) {
    struct Case {
        const char* Text;
        const char* Separator;
        std::vector<std::string> Pieces;
    };
    // A separator at the end adds no empty piece, but one at the start or in the middle does:
    // "a;;b;" gives three pieces and ";" gives one empty piece. An empty text gives none.
    const Case cases[] = {
        {"a;;b;", ";", {"a", "", "b"}}, {";a", ";", {"", "a"}},   {"abc", "", {"abc"}},
        {"", ";", {}},                  {"a--b", "--", {"a", "b"}}, {";", ";", {""}},
    };
    for (const auto& c : cases) {
        TStringList list;
        // SplitString appends, so an entry already in the list must survive and must not be
        // counted in the returned number.
        list.Add("kept");
        EXPECT_EQ(SplitString(c.Text, c.Separator, list), static_cast<int>(c.Pieces.size())) << c.Text;
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.Pieces.begin(), c.Pieces.end());
        EXPECT_EQ(list.Strings(), expected) << c.Text;
    }
}

TEST(ReplaceByLists, InOrderIgnoringCaseMissingReplacementsRemove) {
    TStringList search, by;
    // "gone" has no partner in the shorter second list, so its matches are removed. "Äpfel"
    // matching "ä" shows that case is ignored beyond ASCII too.
    search.AddStrings(std::vector<std::string>{"%NAME%", "ä", "gone"});
    by.AddStrings(std::vector<std::string>{"Bob", "ae"});
    EXPECT_EQ(ReplaceByLists("Hi %name%! Äpfel, GONE.", &search, &by), "Hi Bob! aepfel, .");
    EXPECT_EQ(ReplaceByLists("x", nullptr, &by), "x");
    EXPECT_EQ(ReplaceByLists("x", &search, nullptr), "x");
}

TEST(IsNumber, DecimalAndHexadecimal) {
    // Each row is text, hexadecimal flag, expected result. Hexadecimal digits may be upper case
    // only, and outer blanks are ignored in the decimal case.
    const std::tuple<const char*, bool, bool> cases[] = {
        {"1.2.3", false, true}, {"-5", false, true},  {"-5-", false, true}, {"5-", false, false},
        {"-", false, false},    {"", false, false},   {"  42 ", false, true}, {"1,5", false, false},
        {"1F", true, true},     {"1f", true, false},  {"-1F", true, false}, {"G", true, false},
    };
    for (const auto& [text, hex, expected] : cases) EXPECT_EQ(IsNumber(text, hex), expected) << text << " " << hex;
}

TEST(FormatByteSize, UnitsAndSeparators) {
    EXPECT_EQ(FormatByteSize(0, true, 1024), "1,024");
    // Unit 0 lets the function choose: 1024 is still shown in bytes without a unit, while 1536 /
    // 1024 gives 1.5 KB.
    EXPECT_EQ(FormatByteSize(0, true, 1536), "1.5 KB");
    EXPECT_EQ(FormatByteSize(0, false, 1536), "1.5");
    EXPECT_EQ(FormatByteSize(0, true, 5LL << 30), "5 GB");
    // Unit 3 forces megabytes, so 1500 MB is not turned into gigabytes; units 2 and 1 below force
    // kilobytes and bytes. 100 / 1024 is about 0.098 and is shown as 0.1.
    EXPECT_EQ(FormatByteSize(3, true, 1048576LL * 1500), "1,500 MB");
    EXPECT_EQ(FormatByteSize(2, true, 100), "0.1 KB");
    EXPECT_EQ(FormatByteSize(1, true, 12345678), "12,345,678");
}

}  // namespace
}  // namespace vx
