/*
 * Streams a sample component to and from its binary and text forms and checks the results.
 * Hand-built bytes go through Load to pin the reader, and Save's output is compared with such
 * bytes to pin the writer, so an error shared by both can't hide in a round trip. Fill and
 * ExpectSame then carry one filled object through each form, and the text is also turned back into
 * binary, which must give the same bytes. Damaged input comes last and must leave the target as it
 * was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/persist/component_io.h"
#include "sample_classes.h"

namespace vx::testing {
namespace {

// Bytes of a stream built by hand, tag by tag.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& raw(std::initializer_list<int> v) {
        for (int x : v) b.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    // The length goes in one byte, so s may hold at most 255 characters. An empty string gives a
    // single 0, which is also the mark that ends a set.
    Bytes& str(const std::string& s) {  // ShortString
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& text(const std::string& s) { return raw({6}).str(s); }
    // Signature, class name and component name. In a complete stream the properties follow, then
    // two zeros: one ends the property list, the other the list of child components.
    Bytes& begin(const std::string& cls, const std::string& name) {
        b.insert(b.end(), {'T', 'P', 'F', '0'});
        return str(cls).str(name);
    }
};

void Load(TComponent& target, const std::vector<uint8_t>& bytes) {
    TReadOnlyMemoryStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    ReadComponent(in, target);
}

std::vector<uint8_t> Save(const TComponent& c) {
    TMemoryStream out;
    WriteComponent(out, c);
    return out.Bytes();
}

TEST(BinaryStream, ReadsEveryValueTagFromHandMadeBytes) {
    Bytes f;
    f.begin("TSample", "S");
    // Numbers are stored low byte first: 0x34, 0x12 is 0x1234. In Big the fifth byte counts 2^32.
    f.str("Count").raw({3, 0x34, 0x12});                                             // vaInt16
    f.str("Big").raw({19, 0, 0, 0, 0, 1, 0, 0, 0});                                  // vaInt64
    f.str("Flag").raw({9});                                                          // vaTrue
    f.str("Shade").raw({7}).str("shGreen");                                          // vaIdent
    // The empty name ends the set. shRed is bit 0 and shBlue bit 2, so shades becomes 1 + 4 = 5.
    f.str("Shades").raw({11}).str("shRed").str("shBlue").str("");                    // vaSet
    // Ten bytes: an 8-byte mantissa whose top bit is the leading 1 (0xC0 at the top is 1.5), then
    // the exponent 0x3FFF, which is the bias and means 2^0.
    f.str("Number").raw({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F});                 // vaExtended 1.5
    f.str("When").raw({17, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});                           // vaDate 1.5
    f.str("Text").raw({12, 2, 0, 0, 0, 'a', 0x80});                                  // vaLString, Windows-1252
    f.str("Lines.Strings").raw({1}).text("x").raw({20, 2, 0, 0, 0, 0xC3, 0xA9, 0});  // vaList, vaUTF8String
    f.str("Inner.Ratio").raw({4, 0x10, 0, 0, 0});                                    // dotted, vaInt32 into a float
    // 1 opens an item and 0 ends its properties; the last 0 on the next line ends the collection.
    // The second item's length of 1 counts UTF-16 units, not bytes.
    f.str("Items").raw({14, 1}).str("Value").raw({2, 0xFE}).raw({0});                // vaCollection, vaInt8 -2
    f.raw({1}).str("Label").raw({18, 1, 0, 0, 0, 0xAC, 0x20}).raw({0}).raw({0});     // vaWString U+20AC
    f.str("Buddy").raw({13});                                                        // vaNil
    f.str("Blob").raw({10, 3, 0, 0, 0, 1, 2, 3});                                    // vaBinary via the hook
    f.str("Extra").raw({0});                                                         // vaNull into a variant
    f.raw({0, 0});

    TSample s;
    Load(s, f.b);
    EXPECT_EQ(s.Name(), "S");
    EXPECT_EQ(s.count, 0x1234);
    EXPECT_EQ(s.big, int64_t{1} << 32);
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.shade, shGreen);
    EXPECT_EQ(s.shades, 5u);
    EXPECT_EQ(s.number, 1.5);
    EXPECT_EQ(s.when, 1.5);
    EXPECT_EQ(s.text, "a\u20AC");
    EXPECT_EQ(s.lines, (std::vector<std::string>{"x", "\u00E9"}));
    EXPECT_EQ(s.inner.ratio, 16.0);
    ASSERT_EQ(s.items.Count(), 2);
    EXPECT_EQ(static_cast<TSampleItem*>(s.items.Items(0))->value, -2);
    EXPECT_EQ(static_cast<TSampleItem*>(s.items.Items(1))->label, "\u20AC");
    EXPECT_EQ(s.buddy, nullptr);
    EXPECT_EQ(s.blob, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(s.extra.IsNull());
}

TEST(BinaryStream, WritesIntegersInTheirSmallestFormAndStringsLosslessly) {
    TSample s;
    // -129 is one below the int8 range, so it needs two bytes: 0xFF7F, low byte first. Big is 0
    // and fits in one.
    s.count = -129;
    s.number = -0.1;
    s.when = 1.5;
    s.text = "\u00E9";
    s.blobWritten = false;
    std::vector<uint8_t> bytes = Save(s);
    Bytes expected;
    expected.begin("TSample", "");
    expected.str("Count").raw({3, 0x7F, 0xFF});
    expected.str("Big").raw({2, 0});
    expected.str("Flag").raw({8});
    expected.str("Shade").raw({7}).str("shRed");
    expected.str("Shades").raw({11, 0});
    // A double has 53 mantissa bits and an extended 64, so the low 11 bits are zero; 0xBFFB is the
    // sign bit plus exponent 0x3FFB, for 2^-4.
    expected.str("Number").raw({5, 0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0xBF});  // -0.1
    expected.str("When").raw({5, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F});  // a TDateTime goes as extended too
    expected.str("Text").raw({20, 2, 0, 0, 0, 0xC3, 0xA9});
    expected.str("Lines.Strings").raw({1, 0});
    expected.str("Inner.Ratio").raw({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    expected.str("Items").raw({14, 0});
    expected.str("Buddy").raw({13});
    // An untouched variant is written as 13, not as the 0 that the reading test turns into Null.
    expected.str("Extra").raw({13});
    expected.raw({0, 0});
    EXPECT_EQ(bytes, expected.b);  // Name is not stored, Tag at its default and Hidden unstored are left out
}

// Holds values that a lossy path would spoil: big needs more than 32 bits, 0.1 has no exact binary
// form, and the text has quotes, a line break and a non-ASCII letter. hidden is set so that a test
// can see it does not travel.
void Fill(TSample& s) {
    s.SetName("Sample");
    s.SetTag(7);
    s.count = 2000000;
    s.big = -(int64_t{1} << 40);
    s.flag = true;
    s.shade = shBlue;
    s.shades = 6;
    s.number = 0.1;
    s.when = 45000.75;
    s.text = "It's a \"test\", with\r\nlines and caf\u00E9";
    s.lines = {"one", "", "three 'quoted'"};
    s.inner.ratio = -2.5e-300;
    auto* a = static_cast<TSampleItem*>(s.items.Add());
    a->value = 1;
    a->label = "first";
    s.items.Add();
    s.blob = {0, 255, 16};
    s.extra = Variant::FromDateTime(2.25);
    s.hidden = 99;
}

// Doubles are compared exactly, so both stream forms must keep every bit. hidden is not compared,
// since it isn't stored.
void ExpectSame(const TSample& a, const TSample& b) {
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.Tag(), b.Tag());
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.shade, b.shade);
    EXPECT_EQ(a.shades, b.shades);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.when, b.when);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.lines, b.lines);
    EXPECT_EQ(a.inner.ratio, b.inner.ratio);
    // A fatal check, as the loop indexes both collections by a's count. It leaves only this
    // function; the calling test goes on.
    ASSERT_EQ(a.items.Count(), b.items.Count());
    for (int i = 0; i < a.items.Count(); ++i) {
        EXPECT_EQ(static_cast<TSampleItem*>(a.items.Items(i))->value,
                  static_cast<TSampleItem*>(b.items.Items(i))->value);
        EXPECT_EQ(static_cast<TSampleItem*>(a.items.Items(i))->label,
                  static_cast<TSampleItem*>(b.items.Items(i))->label);
    }
    EXPECT_EQ(a.blob, b.blob);
    EXPECT_TRUE(a.extra.Identical(b.extra));
}

TEST(BinaryStream, RoundTripsEveryKindAndReplacesCollectionItems) {
    TSample original;
    Fill(original);
    TSample copy;
    copy.items.Add();
    copy.items.Add();
    copy.items.Add();
    // The three items must give way to the two loaded ones; appending would leave five.
    Load(copy, Save(original));
    ExpectSame(original, copy);
    EXPECT_EQ(copy.hidden, 0);

    // An empty collection in the stream empties the collection.
    TSample empty;
    // This works because an empty collection is still written, as 14, 0; if it were left out, the
    // two items would stay.
    Load(copy, Save(empty));
    EXPECT_EQ(copy.items.Count(), 0);
}

TEST(TextStream, RoundTripsEveryKindThroughTheTextForm) {
    TSample original;
    Fill(original);
    std::string text = ComponentToText(original);
    EXPECT_NE(text.find("object Sample: TSample\n"), std::string::npos) << text;
    // Inside quotes a quote is doubled; the line break and the accented letter leave the quotes
    // and appear as decimal codes.
    EXPECT_NE(text.find("Text = 'It''s a \"test\", with'#13#10'lines and caf'#233"), std::string::npos) << text;
    EXPECT_NE(text.find("Shades = [shGreen, shBlue]"), std::string::npos) << text;
    EXPECT_NE(text.find("Blob = {\n    00FF10}"), std::string::npos) << text;
    EXPECT_NE(text.find("When = 45000.75\n"), std::string::npos) << text;
    TSample copy;
    ComponentFromText(text, copy);
    ExpectSame(original, copy);

    // Binary to text and back gives the same bytes.
    std::vector<uint8_t> bytes = Save(original);
    TReadOnlyMemoryStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    TMemoryStream again;
    ObjectTextToBinary(ObjectBinaryToText(in), again);
    EXPECT_EQ(again.Bytes(), bytes);
}

TEST(TextStream, WritesCharactersBeyondTheBasicPlaneAsTwoUtf16Codes) {
    // For U+1F600, subtracting 0x10000 leaves 0xF600; the upper ten bits give 0xD800 + 0x3D =
    // 55357, the lower ten 0xDC00 + 0x200 = 56832. The next two rows are the lowest and highest
    // characters that need a pair.
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"\U0001F600", "Text = #55357#56832\n"},
        {"a\U00010000b", "Text = 'a'#55296#56320'b'\n"},
        {"\U0010FFFF", "Text = #56319#57343\n"},
        {"\uFFFD", "Text = #65533\n"},  // still one code
    };
    for (const Case& c : cases) {
        TSample original;
        original.text = c.text;
        const std::string text = ComponentToText(original);
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
        TSample copy;
        ComponentFromText(text, copy);
        EXPECT_EQ(copy.text, c.text);
    }
}

// Bytes that decode beyond U+10FFFF, or to a UTF-16 half, are no character: they were written as a broken
// pair of codes that came back as two replacement characters, or as a lone half another reader pairs up.
TEST(TextStream, WritesBytesThatAreNoCharacterAsTheReplacementCharacter) {
    // These decode to U+110000, U+1FFFFF and U+D800. Each whole sequence must give one #65533, not
    // one per byte.
    for (const char* bytes : {"\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF", "\xED\xA0\x80"}) {
        TSample original;
        original.text = std::string("a") + bytes;
        const std::string text = ComponentToText(original);
        EXPECT_NE(text.find("Text = 'a'#65533\n"), std::string::npos) << text;
        TSample copy;
        ComponentFromText(text, copy);
        EXPECT_EQ(copy.text, "a\uFFFD");
    }
}

TEST(TextStream, ParsesTheFormsOfHandWrittenText) {
    // $ marks hex, so $10 is 16 and #$41 is A; + joins strings across lines. The first 55357 pairs
    // with 56832, the second has no partner and becomes U+FFFD. Spaces and line breaks between the
    // hex bytes of Blob are skipped.
    const char* text =
        "object S: TSample\n"
        "  Count = $10\n"
        "  Text = 'a' +\n"
        "    'b'#$41#55357#56832#55357'c'\n"  // a surrogate pair as wide strings are written, then a lone one
        "  Items = <\n"
        "    item\n"
        "      Value = -3\n"
        "    end>\n"
        "  Lines.Strings = (\n"
        "    'x'\n"
        "    'y')\n"
        "  Blob = {01 02\n"
        "   0A}\n"
        "end\n";
    TSample s;
    ComponentFromText(text, s);
    EXPECT_EQ(s.count, 16);
    EXPECT_EQ(s.text, "abA\U0001F600\uFFFDc");
    ASSERT_EQ(s.items.Count(), 1);
    EXPECT_EQ(static_cast<TSampleItem*>(s.items.Items(0))->value, -3);
    EXPECT_EQ(s.lines, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(s.blob, (std::vector<uint8_t>{1, 2, 10}));
}

TEST(StreamReaders, RefuseDamagedInputWithoutChangingTheObject) {
    TSample original;
    Fill(original);
    std::vector<uint8_t> good = Save(original);
    // Cuts the stream at each length from 0 up to one byte short. Count is stored near the start,
    // so the target keeps 42 only if values are applied after the whole stream has been read.
    for (size_t n = 0; n < good.size(); ++n) {
        TSample target;
        target.count = 42;
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_THROW(Load(target, cut), EReadError) << "prefix " << n;
        EXPECT_EQ(target.count, 42);
    }

    // A length that claims more than the input holds.
    Bytes lying;
    // The length reads as 0xFFFFFFF0, almost 4 GB, with one byte behind it. Allocating before
    // comparing it with the remaining input could fail with something other than EReadError.
    lying.begin("TSample", "").str("Text").raw({12, 0xF0, 0xFF, 0xFF, 0xFF, 'a'});
    TSample t;
    EXPECT_THROW(Load(t, lying.b), EReadError);

    // An unknown property after a known one: nothing is applied.
    Bytes unknown;
    unknown.begin("TSample", "").str("Count").raw({2, 5}).str("Colour").raw({2, 1}).raw({0, 0});
    TSample u;
    EXPECT_THROW(Load(u, unknown.b), EReadError);
    EXPECT_EQ(u.count, 0);

    // An item naming a binary property its class does not define: the items already there stay.
    TSample withItems;
    withItems.items.Add();
    Bytes badItem;
    badItem.begin("TSample", "").str("Items").raw({14, 1}).str("Blob").raw({10, 1, 0, 0, 0, 7}).raw({0, 0}).raw({0});
    EXPECT_THROW(Load(withItems, badItem.b), EReadError);
    EXPECT_EQ(withItems.items.Count(), 1);

    // A value of the wrong type.
    Bytes wrong;
    wrong.begin("TSample", "").str("Count").text("five").raw({0, 0});
    EXPECT_THROW(Load(u, wrong.b), EReadError);

    // Nesting deeper than the cap.
    Bytes deep;
    deep.begin("TSample", "").str("Lines.Strings");
    // Each byte opens a list inside the last, so a reader that recursed without a cap could run
    // out of stack.
    for (int i = 0; i < 10000; ++i) deep.raw({1});
    EXPECT_THROW(Load(u, deep.b), EReadError);

    // A string left open, then an object without its end, then nothing but opening brackets.
    EXPECT_THROW(ComponentFromText("object S: TSample\n  Count = 'x\nend\n", u), EReadError);
    EXPECT_THROW(ComponentFromText("object S: TSample\n  Count = 1\n", u), EReadError);
    EXPECT_THROW(ComponentFromText(std::string(5000, '('), u), EReadError);
}

}  // namespace
}  // namespace vx::testing
