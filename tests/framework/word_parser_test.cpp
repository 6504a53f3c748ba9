/*
 * Exercises the word parser from outside: a test sets separators, ignored blocks or search blocks,
 * runs Parse or ParseHTML and compares the words found. The words go into the parser's own list
 * unless the caller passes one, and the text last parsed stays in Text for later calls.
 */
#include "framework/word_parser.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using Words = std::vector<std::string>;

TEST(WordParser, DefaultSeparatorsAndTheStoredText) {
    TWordParser parser;
    EXPECT_EQ(parser.Separators.Count(), 15);
    EXPECT_EQ(parser.SearchBlocks->Name(), "Searchblocks");
    EXPECT_EQ(parser.Ignores->Name(), "Ignores");
    parser.Parse("Hello, big world.");
    EXPECT_EQ(parser.Words.Strings(), (Words{"Hello", "big", "world"}));
    TStringList out;
    out.Add("stale");
    // The passed list is emptied before it is filled, so "stale" is gone; the same call with Text
    // cleared leaves it empty.
    parser.Parse("", &out);  // parses the stored text again
    EXPECT_EQ(out.Strings(), (Words{"Hello", "big", "world"}));
    parser.Text.clear();
    parser.Parse("", &out);
    EXPECT_EQ(out.Count(), 0);
}

TEST(WordParser, IgnoredBlocksWithClearedSeparators) {
    struct Case {
        const char* Start;
        const char* End;
        const char* Text;
        Words Expected;
    };
    const Case cases[] = {
        {"<_delete>", "</_delete>", "a<_delete>x</_delete>b", {"ab"}},
        {"<_delete>", "</_delete>", "a<_delete></_delete>b", {"ab"}},
        {"{", "}", "a{b{c}d}e", {"ae"}},
    };
    for (const auto& c : cases) {
        TWordParser parser;
        // Without separators the text on both sides of a block joins into one word. In "a{b{c}d}e"
        // the first "}" closes only the inner block, so "d" is still ignored and the result is
        // "ae".
        parser.Separators.Clear();
        TWordBlock* block = parser.AddIgnore(c.Start, c.End);
        EXPECT_EQ(block->StartChar(), c.Start);
        parser.Parse(c.Text);
        EXPECT_EQ(parser.Words.Strings(), c.Expected) << c.Text;
    }
}

TEST(WordParser, SearchBlocksAndHtmlTags) {
    TWordParser parser;
    parser.AddSearchBlock("(", ")");
    parser.Parse("x (a b) y");
    EXPECT_EQ(parser.Words.Strings(), (Words{"a", "b)"}));

    TWordParser html;
    TStringList tags;
    html.ParseHTML("<p>Hi <b>there</b></p>", &tags);
    EXPECT_EQ(tags.Strings(), (Words{"<p>", "<b>", "</b>", "</p>"}));
    html.ParseHTML("<i>again</i>", &tags);  // the added duplicates change nothing
    EXPECT_EQ(tags.Strings(), (Words{"<i>", "</i>"}));
    EXPECT_EQ(html.Separators.Count(), 0);
    EXPECT_EQ(html.SearchBlocks->Count(), 2);
}

TEST(WordParser, NewBlocksHoldTheNulCharacter) {
    TWordBlock block;
    EXPECT_EQ(block.StartChar(), std::string(1, '\0'));
    EXPECT_EQ(block.EndChar(), std::string(1, '\0'));
}

}  // namespace
}  // namespace vx
