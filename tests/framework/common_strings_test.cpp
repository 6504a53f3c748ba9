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
        ASSERT_EQ(g.size(), 38u);
        EXPECT_TRUE(std::regex_match(g, form)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(ReplaceAll, LeftToRightWithoutOverlapAndWithCase) {
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ReplaceAll("Aaa", "a", "x"), "Axx");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(ReplaceAll("a.b.c", ".", ""), "abc");
    EXPECT_EQ(ReplaceAll("ab", "ab", "abab"), "abab");  // replacements are not scanned again
}

TEST(UrlEncode, KeepsPrintableAsciiAndSpace) {
    EXPECT_EQ(UrlEncode("a b"), "a b");
    EXPECT_EQ(UrlEncode("100%"), "100%25");
    EXPECT_EQ(UrlEncode(std::string("\xE9", 1)), "%E9");
    EXPECT_EQ(UrlEncode(std::string("\x01\x7F\x80", 3)), "%01\x7F%80");
}

TEST(PadAndShorten, CountCharactersNotBytes) {
    EXPECT_EQ(PadString("7", U'0', 3, false), "007");
    EXPECT_EQ(PadString("é", U'.', 3, true), "é..");
    EXPECT_EQ(PadString("long", U'x', 2, true), "long");
    EXPECT_EQ(ShortenString("abcdef", 3, true, "..."), "abc...");
    EXPECT_EQ(ShortenString("abcdef", 3, false, "..."), "...def");
    EXPECT_EQ(ShortenString("abc", 3, true, "..."), "abc");
    EXPECT_EQ(ShortenString("abc", 0, true, "~"), "a~");  // at least one character is kept
    EXPECT_EQ(ShortenString("ééééé", 2, false, "…"), "…éé");
}

}  // namespace
}  // namespace vx
