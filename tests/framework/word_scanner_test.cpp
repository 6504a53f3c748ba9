/*
 * Drives ScanWords directly with hand-built rules, in which separators, skipped characters,
 * ignored blocks and search blocks are lists of UTF-32 strings. The expected words show how the
 * rules act together, with nesting, letter case and unclosed blocks as the edge cases.
 */
#include "framework/detail/word_scanner.h"

#include <gtest/gtest.h>

namespace vx::detail {
namespace {

using Words = std::vector<std::string>;

TWordScanRules DefaultRules() {
    TWordScanRules r;
    // The NUL is appended on its own because a string built from a literal ends at its first NUL;
    // with it there are 15 separators.
    for (char32_t c : std::u32string(U" ,.'\"():;?!\t\r\n") + char32_t(0)) r.Separators.push_back(std::u32string(1, c));
    return r;
}

TEST(WordScanner, IgnoredBlocksNestAndIgnoreCase) {
    TWordScanRules r;
    r.Ignores.push_back({U"<_delete>", U"</_delete>"});
    EXPECT_EQ(ScanWords("a<_delete>x</_delete>b", r), Words{"ab"});
    EXPECT_EQ(ScanWords("a<_delete></_delete>b", r), Words{"ab"});
    EXPECT_EQ(ScanWords("a<_DELETE>x<_delete>y</_delete>z</_Delete>b", r), Words{"ab"});
    EXPECT_EQ(ScanWords("a<_delete>never closed", r), Words{"a"});
    TWordScanRules braces;
    braces.Ignores.push_back({U"{", U"}"});
    EXPECT_EQ(ScanWords("a{b{c}d}e", braces), Words{"ae"});
    braces.Ignores.push_back({U"", U"x"});  // an empty marker matches nothing
    EXPECT_EQ(ScanWords("axb", braces), Words{"axb"});
}

TEST(WordScanner, SearchBlocksKeepTheirClosingCharacter) {
    TWordScanRules r = DefaultRules();
    r.SearchBlocks.push_back({U"(", U")"});
    // The opening "(" is also a separator and drops out, while the closing ")" ends the block and
    // stays on its last word.
    EXPECT_EQ(ScanWords("x (a b) y", r), (Words{"a", "b)"}));
    TWordScanRules html;
    html.SearchBlocks.push_back({U"<", U">"});
    html.SkipChars.push_back(std::u32string(1, char32_t(0)));
    EXPECT_EQ(ScanWords("<p>Hi <b>there</b></p>", html), (Words{"<p>", "<b>", "</b>", "</p>"}));
    EXPECT_EQ(ScanWords("<a <b> c>", html), (Words{"<a <b> c>"}));  // nesting counts
    EXPECT_EQ(ScanWords("text <unclosed", html), (Words{"<unclosed"}));
}

TEST(WordScanner, SeparatorsAndSkipCharsIgnoreCase) {
    TWordScanRules r = DefaultRules();
    EXPECT_EQ(ScanWords("Hello, big world.", r), (Words{"Hello", "big", "world"}));
    r.Separators.push_back(U"x");
    r.SkipChars.push_back(U"é");
    EXPECT_EQ(ScanWords("aXbÉc", r), (Words{"a", "bc"}));
    EXPECT_EQ(ScanWords("", r), Words{});
}

}  // namespace
}  // namespace vx::detail
