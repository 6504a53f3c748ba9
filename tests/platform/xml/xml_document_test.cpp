// The XML layer: namespaces resolved through ancestors, encodings, refused markup and caps, clean writing.
#include "platform/xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::xml {
namespace {

using namespace std::string_literals;

TEST(XmlDocument, ResolvesNamespacesThroughAncestors) {
    TXmlDocument doc;
    // The prefix b is declared nowhere, yet the document loads: that element gets an empty
    // namespace, and IsPrefixDeclared is how a caller can tell.
    doc.Load("<r xmlns='urn:d' xmlns:a='urn:a'><a:x a:k='1' k='2' xml:lang='en'><y/><b:z/></a:x></r>");
    const TXmlNode root = doc.Root();
    EXPECT_EQ(root.NamespaceURI(), "urn:d");
    const TXmlNode x = root.FirstElement();
    EXPECT_TRUE(x.IsNamed("urn:a", "x"));
    EXPECT_EQ(x.Prefix(), "a");
    EXPECT_EQ(x.AttributeNamespace("a:k"), "urn:a");
    EXPECT_EQ(x.AttributeNamespace("k"), "") << "an unprefixed attribute has no namespace";
    EXPECT_EQ(x.AttributeNamespace("xml:lang"), "http://www.w3.org/XML/1998/namespace");
    ASSERT_EQ(x.Elements().size(), 2u);
    EXPECT_EQ(x.Elements()[0].NamespaceURI(), "urn:d") << "the default namespace";
    EXPECT_EQ(x.Elements()[1].NamespaceURI(), "");
    EXPECT_FALSE(x.Elements()[1].IsPrefixDeclared("b"));
    const auto attrs = x.Attributes();
    ASSERT_EQ(attrs.size(), 3u);
    EXPECT_EQ(attrs[0].Name, "a:k");
    EXPECT_EQ(attrs[2].Name, "xml:lang");
}

TEST(XmlDocument, DecodesByteOrderMarksAndWindows1252) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // The s suffix keeps the embedded NUL bytes, which would otherwise end the string. The UTF-32
    // mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one has to be recognised
    // first. In the last case E9 80 is followed by "<", which is not valid UTF-8, so the bytes are
    // read as Windows-1252: é and the euro sign.
    const Case cases[] = {
        {"\xFF\xFE<\0r\0>\0\xE9\0<\0/\0r\0>\0"s, "\xC3\xA9"},
        {"\xFE\xFF\0<\0r\0>\0\xE9\0<\0/\0r\0>"s, "\xC3\xA9"},
        {"\xFF\xFE\0\0<\0\0\0r\0\0\0>\0\0\0\xE9\0\0\0<\0\0\0/\0\0\0r\0\0\0>\0\0\0"s, "\xC3\xA9"},
        {"\xEF\xBB\xBF<r>\xC3\xA9</r>", "\xC3\xA9"},
        {"<r>\xE9\x80</r>", "\xC3\xA9\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        TXmlDocument doc;
        doc.Load(c.bytes);
        EXPECT_EQ(doc.Root().Text(), c.text);
    }
}

TEST(XmlDocument, RefusesWhatItMustNotExpandAndKeepsNoPartialTree) {
    const std::string bad[] = {
        "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
        "<!DOCTYPE r SYSTEM 'http://example.com/r.dtd'><r/>",
        "<r>&#0;</r>",
        "<r a='&#xFFFE;'/>",
        "<r>&nbsp;</r>",
        "<r>a & b</r>",
        "<r><unclosed></r>",
        "",
        // A "<" in a value hid what follows from the check: the NUL cut the value, the DOCTYPE was skipped.
        "<r a='<!--'><b>ab&#0;cd</b><c d='-->'/></r>",
        "<r a=\"<![CDATA[\"><!DOCTYPE r [<!ENTITY e 'x'>]><c d=\"]]>\"/></r>",
        "<r a='&#0;'/>",
    };
    for (const std::string& text : bad) {
        TXmlDocument doc;
        EXPECT_THROW(doc.Load(text), EXmlError) << text;
        // A failed load must leave the document empty, even when the error comes after some
        // elements, as with the unclosed tag.
        EXPECT_TRUE(doc.Empty()) << text;
    }
    TXmlDocument ok;
    // An ampersand in a comment or CDATA section is plain text, so the unknown entity there is no
    // error, while &#x41; and &#66; in the value become A and B.
    ok.Load("<r a='&lt;&#x41;&#66;'><!-- &bogus; --><![CDATA[&also]]></r>");
    EXPECT_EQ(ok.Root().Attribute("a"), "<AB");
    EXPECT_EQ(ok.Root().Text(), "&also");
    ok.Load("<r a='x>y' b=\"it's\"><?pi <!x?></r>");
    EXPECT_EQ(ok.Root().Attribute("a"), "x>y");
    EXPECT_EQ(ok.Root().Attribute("b"), "it's");

    TXmlLimits limits;
    // With these limits four nested elements exceed the depth of 3, and one parent with five
    // children makes six elements against 5. Three nested elements fit both.
    limits.MaxDepth = 3;
    limits.MaxValues = 5;
    TXmlDocument capped;
    EXPECT_THROW(capped.Load("<a><b><c><d/></c></b></a>", limits), EXmlError);
    EXPECT_THROW(capped.Load("<a><b/><b/><b/><b/><b/></a>", limits), EXmlError);
    EXPECT_NO_THROW(capped.Load("<a><b><c/></b></a>", limits));
    // The text below is 17 bytes long, so it fails on size although its depth is 1.
    limits.MaxBytes = 10;
    EXPECT_THROW(capped.Load("<a>0123456789</a>", limits), EXmlError);
}

TEST(XmlDocument, WritesOnlyCharactersXmlCanCarry) {
    TXmlDocument doc;
    TXmlNode root = doc.CreateRoot("r");
    root.SetAttribute("a", "x\x01y\tz\0w"s);
    root.AppendElement("c").SetText("1\x02\n2<&"s);
    const std::string text = doc.Save(false, false);
    // The control characters and the NUL are dropped. The tab in the attribute becomes a character
    // reference, because a parser turns a raw one into a space; the newline in the text can stay
    // as it is.
    EXPECT_EQ(text, "<r a=\"xy&#09;zw\"><c>1\n2&lt;&amp;</c></r>");
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // output begins with the declaration.
    EXPECT_EQ(doc.Save(true, true).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r", 0), 0u);
    TXmlDocument back;
    back.Load(text);
    EXPECT_EQ(back.Root().Attribute("a"), "xy\tzw");
}

}  // namespace
}  // namespace vx::xml
