/*
 * Checks a string list through its outside forms: line text, comma and delimited text, name and
 * value lines, files and streams. Cases fill a list, often through ListOf, export it or query it,
 * and where a form can be read back compare the result with the start. Delimiter, quote character,
 * case sensitivity, sorting and duplicate handling are settings that stay on the list, so the
 * order of calls within a case matters.
 */
#include "platform/rtl/string_list.h"

#include <gtest/gtest.h>

#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using Items = std::vector<std::string>;

// The result is unsorted and has default settings, so items keep their order and repeats survive.
TStringList ListOf(const Items& items) {
    TStringList list;
    list.AddStrings(items);
    return list;
}

// A break ends a line rather than opening a new one: "a\r\n" is one item and "\r\n" is one empty
// item. In "a\r\r\nb" the first CR ends "a" and the CRLF ends an empty line.
TEST(StringList, TextUsesCrLfAndReadsEveryBreak) {
    EXPECT_EQ(ListOf({"a", "b"}).Text(), "a\r\nb\r\n");
    EXPECT_EQ(ListOf({}).Text(), "");
    struct Case {
        const char* text;
        Items items;
    };
    const Case cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}}, {"a\r\n", {"a"}}, {"", {}}, {"\r\n", {""}}, {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(list.Strings(), c.items) << c.text;
    }
}

// A lone empty item is written as a pair of quotes, since bare empty text means a list with no
// items. Next to other items it can stay bare, because the comma shows it.
TEST(StringList, CommaTextQuotesWhatNeedsIt) {
    struct Case {
        Items items;
        const char* text;
    };
    const Case cases[] = {
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"a,b"}, "\"a,b\""},
        {{""}, "\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{"a", ""}, "a,"},
        {{" lead"}, "\" lead\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"it's"}, "it's"},
        {{"ä;ö"}, "ä;ö"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const TStringList list = ListOf(c.items);
        EXPECT_EQ(list.CommaText(), c.text) << c.text;
        TStringList back;
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(back.Strings(), c.items) << "round trip of " << c.text;
    }
}

TEST(StringList, CommaTextReading) {
    struct Case {
        const char* text;
        Items items;
    };
    // Text between a closing quote and the next comma is dropped, so "q"tail,x yields q and x. A
    // quote left open runs to the end of the text.
    const Case cases[] = {
        {"a b,c", {"a", "b", "c"}},  // blanks separate unquoted items
        {"  a ,  b  ", {"a", "b"}},  {"\"x y\" , z", {"x y", "z"}},
        {",a", {"", "a"}},           {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},           {"\"\"", {""}},
        {"\"a\"\"b\"", {"a\"b"}},    {"\"unclosed", {"unclosed"}},
        {"\"q\"tail,x", {"q", "x"}}, {"   ", {}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(list.Strings(), c.items) << c.text;
    }
}

TEST(StringList, DelimitedTextWithOwnDelimiterAndStrictMode) {
    TStringList list;
    list.SetDelimiter(';');
    list.SetDelimitedText("a b;c");
    EXPECT_EQ(list.Strings(), Items({"a", "b", "c"}));
    // In strict mode blanks belong to the items: "a b; c" splits into "a b" and " c", and writing
    // them back adds no quotes.
    list.SetStrictDelimiter(true);
    list.SetDelimitedText("a b; c");
    EXPECT_EQ(list.Strings(), Items({"a b", " c"}));
    EXPECT_EQ(list.DelimitedText(), "a b; c");
    // Clear drops the items but not the settings; the text below is still joined with a semicolon.
    list.Clear();
    list.AddStrings(Items{"x;y", "q'"});
    list.SetQuoteChar('\'');
    // The item q' holds the quote character, so it is doubled inside the enclosing pair, which
    // makes three quotes in a row at the end.
    EXPECT_EQ(list.DelimitedText(), "'x;y';'q'''");
    TStringList back;
    back.SetDelimiter(';');
    back.SetQuoteChar('\'');
    back.SetStrictDelimiter(true);
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(back.Strings(), list.Strings());
}

TEST(StringList, NamesAndValues) {
    TStringList list = ListOf({"Name=Vendrix", "Path=a=b", "plain", "=anon"});
    EXPECT_EQ(list.Values("name"), "Vendrix");  // names ignore case
    EXPECT_EQ(list.Values("Path"), "a=b");      // split at the first separator
    EXPECT_EQ(list.Values("plain"), "");
    EXPECT_EQ(list.Names(0), "Name");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(3), "anon");
    EXPECT_EQ(list.IndexOfName("PATH"), 1);
    EXPECT_EQ(list.IndexOfName("plain"), -1);
    // The name is found without regard to case and the whole line is rewritten, so the stored
    // spelling changes too.
    list.SetValue("NAME", "Other");
    EXPECT_EQ(list[0], "NAME=Other");
    list.SetValue("New", "1");
    EXPECT_EQ(list[4], "New=1");
    list.SetValue("Path", "");  // an empty value removes the line
    EXPECT_EQ(list.IndexOfName("Path"), -1);
    // Four lines at the start, plus New, minus Path.
    EXPECT_EQ(list.Count(), 4);
    list.SetNameValueSeparator(':');
    list.Add("k:v");
    EXPECT_EQ(list.Values("K"), "v");
}

TEST(StringList, SortedListsFindWithoutCaseAndFollowDuplicates) {
    TStringList list;
    list.SetSorted(true);
    for (const char* s : {"b", "A", "c", "ärger", "Zebra"}) list.Add(s);
    // "ärger" comes after "Zebra" because ä has a higher code point than the letters a to z.
    EXPECT_EQ(list.Strings(), Items({"A", "b", "c", "Zebra", "ärger"}));
    int index = -1;
    EXPECT_TRUE(list.Find("B", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("bb", index));
    EXPECT_EQ(index, 2);  // where it would go
    EXPECT_EQ(list.IndexOf("ÄRGER"), 4);
    EXPECT_EQ(list.Add("B"), 1);  // dupIgnore: nothing added, the existing index back
    EXPECT_EQ(list.Count(), 5);
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("c"), EStringListError);
    list.SetDuplicates(dupAccept);
    // An accepted duplicate goes behind its equal: "c" is at 2, so "C" lands at 3.
    EXPECT_EQ(list.Add("C"), 3);
    EXPECT_EQ(list[2], "c");
    EXPECT_EQ(list[3], "C");
    // Placing text by index could break the sort order, so Insert and Put are refused while the
    // list is sorted.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    EXPECT_THROW(list.Put(0, "x"), EStringListError);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("ZEBRA"), -1);
}

TEST(StringList, UnsortedListsKeepOrder) {
    TStringList list = ListOf({"b", "a", "B"});
    EXPECT_EQ(list.IndexOf("b"), 0);
    EXPECT_EQ(list.IndexOf("A"), 1);
    EXPECT_EQ(list.Add("a"), 3);  // duplicates only matter when sorted
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("B"), 2);
    // The list is b, a, B, a here. Exchange makes it a, b, B, a, and Move then brings the last
    // item to the front.
    list.Exchange(0, 1);
    list.Move(3, 0);
    EXPECT_EQ(list.Strings(), Items({"a", "a", "b", "B"}));
    // Swapping the arguments gives descending order, with "B" last because capitals have lower
    // codes.
    list.CustomSort([](const TStringList& l, int a, int b) { return CompareStr(l[b], l[a]); });
    EXPECT_EQ(list.Strings(), Items({"b", "a", "a", "B"}));
    // Switching sorting on reorders the present items but keeps both copies of "a"; dupIgnore acts
    // on later additions.
    list.SetSorted(true);
    EXPECT_EQ(list.Strings(), Items({"B", "a", "a", "b"}));
    EXPECT_THROW(list.Get(4), EStringListError);
    EXPECT_THROW(list.Delete(-1), EStringListError);
    // The list is its own source here, so adding must stop at the original count; a loop over the
    // growing list would not end.
    list.AddStrings(list);  // sorted with dupIgnore: nothing new
    EXPECT_EQ(list.Count(), 4);
    TStringList plain = ListOf({"x"});
    plain.AddStrings(plain);
    EXPECT_EQ(plain.Strings(), Items({"x", "x"}));
}

TEST(StringList, FilesDecodeOldTextAndSaveUtf8) {
    testing::TempDir dir;
    const std::string old = dir.file("old.txt");
    // 0xE9 and 0x80 do not form valid UTF-8 here, so the file is read as Windows-1252. The last
    // line has no break, yet saving adds one.
    WriteFileAtomic(old, std::vector<uint8_t>{'c', 'a', 'f', 0xE9, '\r', '\n', 0x80});
    TStringList list;
    list.LoadFromFile(old);
    EXPECT_EQ(list.Strings(), Items({"café", "€"}));
    const std::string saved = dir.file("saved.txt");
    list.SaveToFile(saved);
    const std::vector<uint8_t> bytes = ReadFileBytes(saved);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "café\r\n€\r\n");
    TStringList back;
    back.LoadFromFile(saved);
    EXPECT_EQ(back, list);
    TMemoryStream stream;
    list.SaveToStream(stream);
    stream.SetPosition(0);
    // The list already equals the expected one from the file load; clearing it makes the next
    // comparison depend on the stream.
    back.Clear();
    back.LoadFromStream(stream);
    EXPECT_EQ(back, list);
}

}  // namespace
}  // namespace vx
