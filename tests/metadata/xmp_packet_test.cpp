// XMP packets: what others write is read with its values and shapes, what we write reads back the same, the
// layout of sidecars and embedded packets, the value look-ups, merges, the mapping, and hostile input.
#include "metadata/xmp_packet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/message_dialogs.h"
#include "meta_test_util.h"
#include "metadata/detail/owned.h"
#include "metadata/detail/text_lines.h"
#include "metadata/tif.h"
#include "metadata/xmp_schema_catalogue.h"
#include "testing/settings_sandbox.h"
#include "xmp_test_util.h"

namespace vx {
namespace {

using testing::MessageScope;
using testing::TzScope;

using detail::MakeOwned;
using detail::TOwned;

// Splits the text into lines because LoadFromStrings takes a packet as a list of lines. Nothing is
// thrown or returned for bad input, so tests look at the loaded parameters to see whether the read
// worked.
TOwned<TXMP> Parse(const std::string& text, bool catalogue = true) {
    auto x = MakeOwned<TXMP>(catalogue);
    x->LoadFromStrings(detail::SplitTextLines(text));
    return x;
}

// Joins the lines that AppendXMLTo produces into one text. That text is a complete packet which
// Parse accepts again, and the round-trip tests rest on this.
std::string Built(TXMP& x) {
    std::vector<std::string> lines;
    x.AppendXMLTo(lines);
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

const std::string kRdfOpen =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
const std::string kRdfClose = "</rdf:RDF></x:xmpmeta>";

// Binds just the x and rdf prefixes. A description passed in has to declare each further prefix it
// uses, or the packet is not namespace-correct.
std::string Packet(const std::string& descriptions) {
    return kRdfOpen + descriptions + kRdfClose;
}

TEST(XmpPacketRead, TakesOtherPrefixesShapesAndAttributeForms) {
    // Dates with an offset are turned into local time on reading, so the zone is pinned before
    // parsing. With UTC, 12:00+02:00 becomes 10:00 on any machine.
    TzScope tz("UTC0");
    auto x = Parse(Packet(
        "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'>"
        "<xmp:CreateDate>2005-06-07T12:00:00+02:00</xmp:CreateDate></rdf:Description>"
        "<rdf:Description rdf:about='' xmlns:exif='http://ns.adobe.com/exif/1.0/'>"
        "<exif:Flash exif:Fired='True' exif:Mode='3'/></rdf:Description>"
        "<rdf:Description xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'><photoshop:SupplementalCategories>"
        "<rdf:Bag><rdf:li>a</rdf:li><rdf:li>b</rdf:li></rdf:Bag></photoshop:SupplementalCategories>"
        "<photoshop:Urgency>x</photoshop:Urgency></rdf:Description>"
        "<rdf:Description xmlns:my='http://example.com/my/'><my:List><rdf:Bag><rdf:li>one</rdf:li></rdf:Bag>"
        "</my:List></rdf:Description>"));
    // The packet and this look-up say xmp:, yet the parameter found is called xap:CreateDate. The
    // namespace decides which property is meant; the prefix in the text is replaced by the
    // catalogue's own.
    const TMacroParam* created = x->FindData(kNsXap, "xmp:CreateDate");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->ParamCommand(), "xap:CreateDate");
    EXPECT_TRUE(created->ParamContent().IsDate());
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", created->ParamContent().AsDateTime()), "2005-06-07 10:00");
    EXPECT_EQ(x->GetValue(kNsXap, "xap:Rating"), Variant("3"));
    // The packet holds just the digit 3. The wording comes from the display text, while GetValue
    // above still gives the plain value.
    EXPECT_EQ(x->FindData(kNsXap, "xap:Rating")->GetDisplayText(), "3 stars");

    const TMacroParam* flash = x->FindData(kNsExif, "exif:Flash");
    ASSERT_NE(flash, nullptr);
    // The packet sets two of the five Flash fields, as attributes. They must fill the fields the
    // catalogue already supplies, at index 0 for Fired and 2 for Mode; appending them instead
    // would give seven.
    ASSERT_EQ(flash->CustomParams()->Count(), 5) << "one exif:Fired, not two";
    EXPECT_EQ(flash->CustomParams()->GetItem(0)->ParamContent(), Variant("True"));
    EXPECT_EQ(flash->CustomParams()->GetItem(2)->GetDisplayText(), "auto mode");

    const TMacroParam* cats = x->FindData(kNsPhotoshop, "photoshop:SupplementalCategories");
    ASSERT_NE(cats, nullptr);
    // The catalogue lists this property as a single variable, but the packet holds a bag. The
    // shape found in the packet wins, so neither of the two values is lost.
    EXPECT_EQ(cats->ParamType(), ptBag);
    EXPECT_EQ(cats->GetDisplayText(), "a,b");
    // The catalogue gives Urgency an integer type. Text that is no number is kept as it was
    // written instead of being dropped or replaced by the default.
    EXPECT_EQ(x->GetValue(kNsPhotoshop, "photoshop:Urgency"), Variant("x")) << "a value that does not convert";

    // This namespace is not in the catalogue, so the kind of the property can come from nowhere
    // but the rdf:Bag element. It must also survive writing, which the checks on the output below
    // confirm.
    const TMacroParam* list = x->FindData("http://example.com/my/", "my:List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ParamType(), ptBag);
    const std::string out = Built(*x);
    EXPECT_NE(out.find("<my:List>"), std::string::npos) << out;
    EXPECT_NE(out.find("<rdf:li>one</rdf:li>"), std::string::npos) << out;
    // The date is written in local time with the local offset: 12:00+02:00 was read as 10:00 and
    // goes out as 10:00+00:00, the same instant.
    EXPECT_NE(out.find("<xap:CreateDate>2005-06-07T10:00:00+00:00</xap:CreateDate>"), std::string::npos) << out;
    EXPECT_NE(out.find("<exif:Fired>True</exif:Fired>"), std::string::npos) << out;
    EXPECT_EQ(out.find("xmlns:xmp="), std::string::npos) << "one prefix per namespace";
}

TEST(XmpPacketRead, RootsAndDeclarationsAnywhere) {
    // Both names of the outer element are accepted. The dc prefix is declared on that element and
    // used three levels further down, so declarations have to be inherited from ancestors.
    for (const std::string root : {"x:xmpmeta", "x:xmpdata"}) {
        auto x = Parse("<" + root +
                       " xmlns:x='adobe:ns:meta/' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about=''>"
                       "<dc:source>s</dc:source></rdf:Description></rdf:RDF></" +
                       root + ">");
        EXPECT_EQ(x->GetValue(kNsDc, "dc:source"), Variant("s")) << root;
    }
    // Here rdf:RDF is itself the root with no wrapper around it, and the property is an attribute
    // of its description instead of a child element.
    auto bare = Parse(
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/' dc:source='t'/></rdf:RDF>");
    EXPECT_EQ(bare->GetValue(kNsDc, "dc:source"), Variant("t"));
}

TEST(XmpPacketRead, ArraysInsideArraysKeepTheirValues) {
    // The inner elements took the outer array's element kind and read their text as an empty container.
    const std::string text = Packet(
        "<rdf:Description rdf:about='' xmlns:my='http://example.com/my/'><my:Nested><rdf:Seq>"
        "<rdf:li><rdf:Bag><rdf:li>x</rdf:li><rdf:li>y</rdf:li></rdf:Bag></rdf:li>"
        "<rdf:li><rdf:Alt><rdf:li xml:lang='x-default'>z</rdf:li></rdf:Alt></rdf:li>"
        "</rdf:Seq></my:Nested></rdf:Description>");
    auto x = Parse(text);
    const TMacroParam* nested = x->FindData("http://example.com/my/", "my:Nested");
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->ArrayContent()->Count(), 2);
    // Each item of the outer sequence is a container with a kind and items of its own: the first
    // is a bag of x and y, the second an alternative holding z.
    const TMacroParam* bag = nested->ArrayContent()->GetItem(0);
    EXPECT_EQ(bag->ParamType(), ptBag);
    ASSERT_EQ(bag->ArrayContent()->Count(), 2);
    EXPECT_EQ(bag->ArrayContent()->GetItem(0)->ParamContent(), Variant("x"));
    EXPECT_EQ(bag->ArrayContent()->GetItem(1)->ParamContent(), Variant("y"));
    EXPECT_EQ(nested->ArrayContent()->GetItem(1)->ParamType(), ptAlternative);
    const std::string out = Built(*x);
    EXPECT_NE(out.find("<rdf:li>y</rdf:li>"), std::string::npos) << out;
    EXPECT_NE(out.find("<rdf:li xml:lang=\"x-default\">z</rdf:li>"), std::string::npos) << out;
    // The first output is compared with the output of reading it again, not with the source text,
    // whose quotes and layout differ from what is written here.
    EXPECT_EQ(Built(*Parse(out)), out) << "a second round trip changes nothing";
}

TEST(XmpPacketRead, DatesThatDoNotConvertStayAsWritten) {
    // They became today's date, or lost their time, and were written back so.
    TzScope tz("UTC0");
    // The three dates cover no date at all, a valid day with an impossible time, and a correct
    // date. The second would show a reader that keeps the day and drops the rest.
    auto x = Parse(Packet(
        "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
        "<xmp:CreateDate>unknown</xmp:CreateDate><xmp:ModifyDate>2005-06-07T25:99:00</xmp:ModifyDate>"
        "<xmp:MetadataDate>2005-06-07T12:00:00Z</xmp:MetadataDate></rdf:Description>"));
    EXPECT_EQ(x->GetValue(kNsXap, "xap:CreateDate"), Variant("unknown"));
    EXPECT_EQ(x->GetValue(kNsXap, "xap:ModifyDate"), Variant("2005-06-07T25:99:00"));
    // The fallback to text works per property: two unreadable dates do not stop the third from
    // becoming a real date.
    EXPECT_TRUE(x->GetValue(kNsXap, "xap:MetadataDate").IsDate());
    const std::string out = Built(*x);
    EXPECT_NE(out.find("<xap:CreateDate>unknown</xap:CreateDate>"), std::string::npos) << out;
    EXPECT_NE(out.find("<xap:ModifyDate>2005-06-07T25:99:00</xap:ModifyDate>"), std::string::npos) << out;
}

TEST(XmpPacketRead, WithoutRdfTellsUnlessSilent) {
    MessageScope messages;
    // Well-formed XML without an rdf:RDF element is the case that raises the message. The packet
    // object stays usable and empty.
    auto x = Parse("<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
    ASSERT_EQ(messages.recorder.Requests.size(), 1u);
    EXPECT_EQ(messages.recorder.Requests[0].Text, "Invalid XMP.");
    EXPECT_EQ(x->DataModel()->Params->Count(), 0);
    auto quiet = MakeOwned<TXMP>(true);
    quiet->Silent = true;
    quiet->LoadFromStrings({"<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"});
    // The count is still the one from the first parse, which shows that Silent held back the
    // second message. It has to be set before loading.
    EXPECT_EQ(messages.recorder.Requests.size(), 1u);
    auto broken = Parse("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF");
    EXPECT_EQ(broken->DataModel()->Params->Count(), 0);
    EXPECT_EQ(messages.recorder.Requests.size(), 1u) << "text that is no XML ends the parse without a message";
}

TEST(XmpPacketRead, HostileTextIsRefusedWhole) {
    MessageScope messages;
    const std::string value = "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:source>";
    const std::string end = "</dc:source></rdf:Description>";
    // The counterpart to the refused cases: a predefined entity is ordinary escaping and must
    // still be read, here as a single less-than sign.
    std::string deep = Packet(value + "&lt;" + end);
    std::string nest;
    // Builds 300 open elements followed by their 300 end tags, so the text is well-formed and can
    // be refused for its depth alone.
    for (int i = 0; i < 300; ++i) nest += "<dc:n>";
    for (int i = 0; i < 300; ++i) nest += "</dc:n>";
    std::string many = "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:subject><rdf:Bag>";
    // Flat but very long: each item takes 18 characters, so 200000 of them make about 3.6 million.
    // Neither the depth nor the syntax is at fault here, just the amount.
    for (int i = 0; i < 200000; ++i) many += "<rdf:li>k</rdf:li>";
    many += "</rdf:Bag></dc:subject></rdf:Description>";
    // In order: a document type with its own entity, two character references that XML 1.0
    // forbids, an undefined entity, too deep nesting and too many items.
    const std::string cases[] = {
        "<!DOCTYPE x [<!ENTITY e 'boom'>]>" + Packet(value + "&e;" + end),
        Packet(value + "a&#0;b" + end),
        Packet(value + "a&#x1;b" + end),
        Packet(value + "&undefined;" + end),
        Packet("<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:source>" + nest + end),
        Packet(many),
    };
    for (const std::string& text : cases) {
        auto x = Parse(text);
        // Zero parameters means that nothing read before the offending place is kept either. A
        // half-read packet could otherwise be saved back over complete data.
        EXPECT_EQ(x->DataModel()->Params->Count(), 0) << text.substr(0, 80);
    }
    EXPECT_EQ(Parse(deep)->GetValue(kNsDc, "dc:source"), Variant("<"));
    // Refusals of this kind are quiet, unlike the missing rdf:RDF element, which raises a message.
    EXPECT_TRUE(messages.recorder.Requests.empty());

    testing::TempDir dir;
    const std::string big = dir.file("big.xmp");
    {
        // The inner scope closes the stream, so the whole file is on disk before it is loaded.
        std::ofstream out(big);
        out << kRdfOpen << "<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:source>";
        // The shift gives 20 times 1048576, or 20971520 characters in one value, so the file is
        // refused for its size and not for its form.
        out << std::string(20u << 20, 'a') << end << kRdfClose;
    }
    auto x = MakeOwned<TXMP>(true);
    // The result is true although no property was loaded. A caller that needs to know whether data
    // arrived has to look at the parameters, as the next line does.
    EXPECT_TRUE(x->LoadSidecar(big));
    EXPECT_EQ(x->DataModel()->Params->Count(), 0);
}

TEST(XmpPacketWrite, LanguagesStructuresAndQualifiers) {
    auto x =
        Parse(Packet("<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt>"
                     "<rdf:li xml:lang='x-default'>Hello</rdf:li><rdf:li xml:lang='de-de'>Hallo</rdf:li>"
                     "</rdf:Alt></dc:title></rdf:Description>"));
    const TMacroParam* title = x->FindData(kNsDc, "dc:title");
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->ArrayContent()->Count(), 2);
    // The language of an alternative is not part of its text; it is kept as the first qualifier of
    // the array item.
    EXPECT_EQ(title->ArrayContent()->GetItem(1)->Qualifiers()->GetItem(0)->ParamContent(), Variant("de-de"));
    EXPECT_EQ(title->GetDisplayText(), "Hello");
    // A structure of its own namespace nests a description; one of the schema's is a parseType resource.
    x->SetValue(kNsXapMM, "xapMM:DerivedFrom", "ignored");
    // A single number given to a sequence becomes its one item, so the display text below is 200
    // without the catalogue's default of 100.
    x->SetValue(kNsExif, "exif:ISOSpeedRatings", 200);
    // This sequence has default items 4,5,6,0 in the catalogue. Setting one value replaces the
    // first of them and leaves the others, which gives 1,5,6,0 below.
    x->SetValue(kNsExif, "exif:ComponentsConfiguration", 1);
    // SetValue returns the property it has set. The text went into the first array item, and that
    // item carries the scheme qualifier changed two lines further on.
    TMacroParam* ids = x->SetValue(kNsXap, "xap:Identifier", "isbn-1");
    ASSERT_NE(ids, nullptr);
    ids->ArrayContent()->GetItem(0)->Qualifiers()->GetItem(0)->SetParamContent("ISBN");
    // Two kinds of failure are kept apart. A property or namespace the catalogue does not know
    // gives null, while a name without a colon is malformed and throws.
    EXPECT_EQ(x->SetValue(kNsXap, "xap:NoSuchThing", 1), nullptr);
    EXPECT_EQ(x->SetValue("http://example.com/none/", "n:x", 1), nullptr);
    EXPECT_THROW(x->SetValue(kNsXap, "NoColon", 1), EXMPError);
    EXPECT_EQ(x->FindData(kNsExif, "exif:ISOSpeedRatings")->GetDisplayText(), "200");
    EXPECT_EQ(x->FindData(kNsExif, "exif:ComponentsConfiguration")->GetDisplayText(), "1,5,6,0");

    const std::string out = Built(*x);
    // The pieces pin how each form is written. An item with a qualifier cannot be plain text, so
    // it becomes a resource with its text in rdf:value and the qualifier beside it. DerivedFrom
    // was given no fields, yet its instanceID appears with the default uuid: text.
    for (const char* piece :
         {"<rdf:li xml:lang=\"x-default\">Hello</rdf:li>", "<rdf:li xml:lang=\"de-de\">Hallo</rdf:li>",
          "<xapMM:DerivedFrom>", "xmlns:stRef=\"http://ns.adobe.com/xap/1.0/sType/ResourceRef#\"",
          "<stRef:instanceID>uuid:</stRef:instanceID>", "<rdf:li rdf:parseType=\"Resource\">",
          "<rdf:value>isbn-1</rdf:value>", "ISBN</xmpidq:Scheme>",
          "xmlns:xmpidq=\"http://ns.adobe.com/xmp/Identifier/qual/1.0/\"", "<exif:ISOSpeedRatings>",
          "<rdf:li>200</rdf:li>"})
        EXPECT_NE(out.find(piece), std::string::npos) << piece << "\n" << out;

    // What we write reads back to the same text.
    auto back = Parse(out);
    // Equal text covers order, prefixes and defaults at once, more than comparing single values
    // would. The scheme is then checked by itself, since it is a qualifier and not a value.
    EXPECT_EQ(Built(*back), out);
    const TMacroParam* id = back->FindData(kNsXap, "xap:Identifier");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->ArrayContent()->GetItem(0)->Qualifiers()->GetItem(0)->ParamContent(), Variant("ISBN"));
}

TEST(XmpPacketWrite, FlashKeepsItsDefaultsAndNullDatesStayEmpty) {
    auto x =
        Parse(Packet("<rdf:Description xmlns:exif='http://ns.adobe.com/exif/1.0/'><exif:Flash "
                     "rdf:parseType='Resource'><exif:Fired>False</exif:Fired></exif:Flash>"
                     "<exif:DateTimeOriginal></exif:DateTimeOriginal></rdf:Description>"));
    // The packet names just Fired. The other four Flash fields have to come from the catalogue and
    // be written too, so that the structure is complete.
    const std::string out = Built(*x);
    EXPECT_NE(out.find("<exif:Flash rdf:parseType=\"Resource\">"), std::string::npos) << out;
    // The last two pieces stop before the closing bracket, so the presence of these fields is
    // checked but not their values.
    for (const char* field : {"<exif:Fired>False</exif:Fired>", "<exif:Return>0</exif:Return>",
                              "<exif:Mode>0</exif:Mode>", "<exif:Function", "<exif:RedEyeMode"})
        EXPECT_NE(out.find(field), std::string::npos) << field << "\n" << out;
    EXPECT_NE(out.find("<exif:DateTimeOriginal></exif:DateTimeOriginal>"), std::string::npos) << out;
    // In day counts that begin on 30 December 1899, a null date taken for zero would be written
    // with that year. The empty element above must stay empty instead.
    EXPECT_EQ(out.find("1899"), std::string::npos);
}

TEST(XmpPacketFiles, SidecarsAndEmbeddedPacketsHaveTheirLayout) {
    testing::SettingsSandbox sandbox;
    testing::TempDir dir;
    auto x = MakeOwned<TXMP>(true);
    // The value mixes a control character that XML 1.0 cannot hold with three characters of which
    // two must be escaped. The hex escape ends at the less-than sign because that is no hex digit;
    // a letter from a to f there would be swallowed.
    x->SetValue(kNsDc, "dc:source", "src \x01<&>");
    const std::string sidecar = dir.file("photo.XMP");
    ASSERT_TRUE(x->SaveToFile(sidecar));
    std::ifstream in(sidecar);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("<?xpacket"), std::string::npos);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // tests that the file begins with the XML declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(text.find("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:qvbxmp=\"1.0\">"), std::string::npos) << text;
    EXPECT_NE(text.find("Lumoria - Professional Image Manager  ("), std::string::npos) << text;
    EXPECT_NE(text.find("src &lt;&amp;&gt;"), std::string::npos) << text;
    // A second opinion on well-formedness, taken where the program is installed. The other checks
    // do not depend on it.
    if (testing::HaveProgram("xmllint")) testing::Sh("xmllint --noout '" + sidecar + "'");

    auto back = MakeOwned<TXMP>(true);
    ASSERT_TRUE(back->LoadFromFile(sidecar));
    // The escapes are resolved again, but the control character was dropped on writing. Saving
    // such a value is therefore not an exact round trip.
    EXPECT_EQ(back->GetValue(kNsDc, "dc:source"), Variant("src <&>"));
    // A missing file is told by the result, in contrast to a file that exists but is refused.
    EXPECT_FALSE(back->LoadSidecar(dir.file("missing.xmp")));

    // Embedded: the standard header and end lines around the XML, an even length.
    auto tif = MakeOwned<TTif>();
    x->SetPacketLinesInto(*tif);
    // At least three lines are needed for the header, some XML and the end line. The assertion
    // also guards front and back against an empty list.
    ASSERT_GE(tif->XMPData.size(), 3u);
    // The three bytes in begin are the UTF-8 byte order mark, by which a scanner that finds the
    // packet inside an image can tell its encoding.
    EXPECT_EQ(tif->XMPData.front(), "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>");
    EXPECT_EQ(tif->XMPData.back(), "<?xpacket end=\"w\"?>");
    auto fromLines = MakeOwned<TXMP>(true);
    // The packet lines are fed back together with the header and end line, so the reader has to
    // pass over these processing instructions.
    fromLines->LoadFromStrings(tif->XMPData);
    EXPECT_EQ(fromLines->GetValue(kNsDc, "dc:source"), Variant("src <&>"));

    // With no file to write into, the call returns false and does not throw.
    EXPECT_FALSE(x->WriteToImage(dir.file("missing.jpg")));
}

TEST(XmpPacketFiles, EmbedsIntoJpegForTheJudges) {
    // The test needs outside programs, so it is skipped where they are missing instead of failing.
    if (!testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or ImageMagick missing";
    testing::SettingsSandbox sandbox;
    testing::TempDir dir;
    const std::string jpg = dir.file("p.jpg");
    testing::Sh("convert -size 16x16 xc:red '" + jpg + "'");
    auto x = MakeOwned<TXMP>(true);
    x->SetValue(kNsDc, "dc:title", "Title");
    x->SetValue(kNsDc, "dc:subject", "key");
    x->SetValue(kNsXapMM, "xapMM:DerivedFrom", Variant::Null());
    x->SetValue(kNsPhotoshop, "photoshop:City", "Paris");
    // Writing alters the image file in place. The checks below then ask other programs and finally
    // the code itself about the same file.
    ASSERT_TRUE(x->WriteToImage(jpg));
    EXPECT_EQ(testing::Exiftool("-XMP-dc:Title", jpg), "Title");
    EXPECT_EQ(testing::Exiftool("-XMP-photoshop:City", jpg), "Paris");
    // The test never sets dc:Format. Writing into the image supplies it, and the value fits the
    // kind of file.
    EXPECT_EQ(testing::Exiftool("-XMP-dc:Format", jpg), "image/jpeg");
    // The error output is joined in so that no complaint is missed. Just those that mention XMP
    // count, as the small test image may draw others.
    const std::string warnings = testing::RunCommand("exiftool -validate -warning -a '" + jpg + "' 2>&1");
    EXPECT_EQ(warnings.find("XMP"), std::string::npos) << warnings;
    const std::string exiv2 = testing::RunCommand("exiv2 -px '" + jpg + "' 2>&1");
    EXPECT_EQ(exiv2.find("Failed to decode XMP"), std::string::npos) << exiv2;
    EXPECT_NE(exiv2.find("Xmp.photoshop.City"), std::string::npos) << exiv2;

    auto back = MakeOwned<TXMP>(true);
    ASSERT_TRUE(back->ReadFromImage(jpg));
    EXPECT_EQ(back->FindData(kNsDc, "dc:title")->GetDisplayText(), "Title");
    // CreatorTool was not set above either, so it too is added on the way into the file.
    EXPECT_NE(back->GetValue(kNsXap, "xap:CreatorTool"), Variant::Null());
}

TEST(XmpPacketMerge, MergesValuesAndSkipsEmptyOnes) {
    auto a =
        Parse(Packet("<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:source>old</dc:source>"
                     "<dc:coverage>keep</dc:coverage></rdf:Description>"));
    // The merge meets one property of each sort: source exists and is replaced, identifier is new
    // and is added, coverage exists and comes in with empty text.
    a->MergeXML(detail::SplitTextLines(
                    Packet("<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:source>new</dc:source>"
                           "<dc:coverage></dc:coverage><dc:identifier>id</dc:identifier></rdf:Description>")),
                true);
    EXPECT_EQ(a->GetValue(kNsDc, "dc:source"), Variant("new"));
    EXPECT_EQ(a->GetValue(kNsDc, "dc:identifier"), Variant("id"));
    // The earlier value keep is gone. An element that is present but empty overwrites, so a merge
    // can clear a text.
    EXPECT_EQ(a->GetValue(kNsDc, "dc:coverage"), Variant("")) << "an empty text is a value";
    // The merged description has the same namespace as the existing one and must join its schema,
    // not stand beside it as a second.
    EXPECT_EQ(a->DataModel()->Params->Count(), 1) << "one schema per namespace";
}

TEST(XmpMapping, TheDefaultComesFromTheCatalogueAndAnUnreadableFileStays) {
    testing::SettingsSandbox sandbox;
    // Drops a mapping left by an earlier test, so that the next start looks into the sandbox. The
    // sandbox has to be in place before this.
    DoneXmpMapping();
    InitXmpMapping();
    { auto x = MakeOwned<TXMP>(true); }
    // Checked after the packet object is gone: the mapping is global and outlives it. The 100
    // entries match the 23 IPTC and 77 Exif tags counted in the schema catalogue's test.
    ASSERT_EQ(TagToXmpMapping->Mappings->Count(), 100);
    // Image fields are looked up by their tag number as text. Both small IPTC numbers and large
    // Exif ones share this one key.
    EXPECT_EQ(TagToXmpMapping->Mappings->FindByImageField("80")->MetaField(), "dc:creator");
    EXPECT_EQ(TagToXmpMapping->Mappings->FindByImageField("34850")->MetaField(), "exif:ExposureProgram");
    EXPECT_TRUE(std::filesystem::exists(XmpMappingFileName()));

    { std::ofstream(XmpMappingFileName(), std::ios::trunc) << "TPF0 damaged"; }
    // The mapping in memory has to go first, or the damaged file would not be looked at again.
    DoneXmpMapping();
    InitXmpMapping();
    { auto x = MakeOwned<TXMP>(true); }
    EXPECT_EQ(TagToXmpMapping->Mappings->Count(), 100);
    std::ifstream in(XmpMappingFileName());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Falling back to the built-in mapping must not save it over the file. The bytes stay as they
    // are, so whatever can still be rescued from the file is kept.
    EXPECT_EQ(text, "TPF0 damaged");
    DoneXmpMapping();
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Packets the judges write, read with the values they report; ours, read by them in every container.
class XmpJudges : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the tests of this class need no check
    // of their own.
    void SetUp() override {
        if (!testing::HaveJudges() || !testing::HaveProgram("xmllint")) GTEST_SKIP() << "judges missing";
    }
    // Both members are constructed before SetUp and the test body, so settings are already
    // redirected when the first packet is made.
    testing::SettingsSandbox sandbox_;
    testing::TempDir dir_;
};

TEST_F(XmpJudges, ReadWhatExiftoolAndExiv2Write) {
    TzScope tz("UTC0");
    const std::string byExiftool = dir_.file("exiftool.xmp");
    // The new sidecar uses the newer prefixes xmp, xmpRights and xmpMM. The hash sign after
    // Orientation passes the raw number 6 instead of a description.
    testing::Sh("exiftool -q -o '" + byExiftool +
                "' -XMP-dc:Title=T -XMP-dc:Subject=a -XMP-dc:Subject=b -XMP-xmp:Rating=4 "
                "-XMP-xmp:CreateDate='2020:01:02 03:04:05+01:00' -XMP-photoshop:City=Paris -XMP-tiff:Orientation#=6 "
                "-XMP-exif:FlashFired=True -XMP-xmpRights:Marked=True -XMP-iptcCore:Location=Here "
                "-XMP-xmpMM:DocumentID=uuid:1 -XMP-pdf:Producer=P");
    auto x = MakeOwned<TXMP>(true);
    ASSERT_TRUE(x->LoadSidecar(byExiftool));
    struct Case {
        const char* ns;
        const char* name;
        const char* display;
    };
    // The names are those of the catalogue, with xap where exiftool wrote xmp. The look-ups work
    // because both prefixes stand for the same namespace.
    const Case fromExiftool[] = {
        {kNsDc, "dc:title", "T"},
        {kNsDc, "dc:subject", "a,b"},
        {kNsXap, "xap:Rating", "4 stars"},
        {kNsPhotoshop, "photoshop:City", "Paris"},
        {kNsTiff, "tiff:Orientation", "Counter Clockwise 90\xC2\xB0"},
        {kNsXapRights, "xapRights:Marked", "Yes"},
        {kNsIptc4xmpCore, "Iptc4xmpCore:Location", "Here"},
        {kNsXapMM, "xapMM:DocumentID", "uuid:1"},
        {kNsPdf, "pdf:Producer", "P"},
    };
    for (const auto& c : fromExiftool) {
        const TMacroParam* p = x->FindData(c.ns, c.name);
        // Stops at a missing property, because the next line goes through the pointer.
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->GetDisplayText(), c.display) << c.name;
    }
    // The time was written as 03:04:05 at one hour ahead of UTC, which is 02:04:05 in the pinned
    // zone.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", x->GetValue(kNsXap, "xap:CreateDate").AsDateTime()),
              "2020-01-02 02:04:05");
    EXPECT_EQ(x->FindData(kNsExif, "exif:Flash")->CustomParams()->GetItem(0)->GetDisplayText(), "Yes");

    const std::string byExiv2 = dir_.file("exiv2.xmp");
    // The later exiv2 call modifies a file and does not create one, so exiftool first makes a
    // small sidecar for it.
    testing::Sh("exiftool -q -o '" + byExiv2 + "' -XMP-dc:Format=x");
    // The slash reaches a field inside a structure, and XmpBag makes the subject an array instead
    // of plain text. This gives shapes made by a second, independent writer.
    testing::Sh("exiv2 -M'set Xmp.dc.source S' -M'set Xmp.xmp.Label L' -M'set Xmp.exif.Flash/exif:Fired True' "
                "-M'set Xmp.exif.Flash/exif:Mode 3' -M'set Xmp.dc.subject XmpBag k' "
                "-M'set Xmp.xmpMM.DerivedFrom/stRef:documentID uuid:9' '" + byExiv2 + "'");
    auto y = MakeOwned<TXMP>(true);
    ASSERT_TRUE(y->LoadSidecar(byExiv2));
    EXPECT_EQ(y->GetValue(kNsDc, "dc:source"), Variant("S"));
    EXPECT_EQ(y->GetValue(kNsXap, "xap:Label"), Variant("L"));
    EXPECT_EQ(y->FindData(kNsDc, "dc:subject")->GetDisplayText(), "k");
    const TMacroParam* flash = y->FindData(kNsExif, "exif:Flash");
    ASSERT_NE(flash, nullptr);
    // Two of the five fields were set. As with exiftool's attributes or elements, they must land
    // in the catalogue's fields and add none.
    ASSERT_EQ(flash->CustomParams()->Count(), 5);
    EXPECT_EQ(flash->CustomParams()->GetItem(0)->GetDisplayText(), "Yes");
    EXPECT_EQ(flash->CustomParams()->GetItem(2)->GetDisplayText(), "auto mode");
    const TMacroParam* derived = y->FindData(kNsXapMM, "xapMM:DerivedFrom");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->CustomParams()->FindByCommand("stRef:documentID", false)->ParamContent(), Variant("uuid:9"));

    // What was read is all there after our save, for exiv2 too.
    const std::string ours = dir_.file("ours.xmp");
    ASSERT_TRUE(y->SaveSidecar(ours));
    const std::string listed = testing::Sh("exiv2 -px '" + ours + "'");
    // Just the names are looked for. They show that a plain value and the fields of two structures
    // were kept through reading and saving.
    for (const char* line : {"Xmp.dc.source", "Xmp.exif.Flash/exif:Mode", "Xmp.xmpMM.DerivedFrom/stRef:documentID"})
        EXPECT_NE(listed.find(line), std::string::npos) << line << "\n" << listed;
}

TEST_F(XmpJudges, OurPacketsInEveryContainerReadCleanly) {
    auto x = MakeOwned<TXMP>(true);
    x->SetValue(kNsDc, "dc:title", "Title");
    x->SetValue(kNsDc, "dc:creator", "Ann");
    // The city has a letter of two UTF-8 bytes, so a wrong encoding in one of the containers would
    // show in the checks below.
    x->SetValue(kNsPhotoshop, "photoshop:City", "K\xC3\xB6ln");
    x->SetValue(kNsExif, "exif:ISOSpeedRatings", 200);
    x->SetValue(kNsXapMM, "xapMM:DocumentID", "uuid:1234");
    x->SetValue(kNsIptc4xmpCore, "Iptc4xmpCore:Location", "Here");
    x->SetValue(kNsLmx, "lmx:TagString", "tags");
    const std::string sidecar = dir_.file("ours.xmp");
    ASSERT_TRUE(x->SaveSidecar(sidecar));
    testing::Sh("xmllint --noout '" + sidecar + "'");
    // The same packet object is written into three formats one after the other, so a write must
    // leave its values intact for the next.
    for (const char* ext : {"jpg", "tif", "psd"}) {
        SCOPED_TRACE(ext);
        const std::string file = dir_.file(std::string("p.") + ext);
        testing::Sh("convert -size 8x8 xc:red '" + file + "'");
        // Taken before the packet goes in, since a freshly converted image may draw warnings of
        // its own. Comparing the two texts leaves just what the write has caused.
        const std::string before = testing::RunCommand("exiftool -validate -warning -a '" + file + "' 2>&1");
        ASSERT_TRUE(x->WriteToImage(file));
        const std::string after = testing::RunCommand("exiftool -validate -warning -a '" + file + "' 2>&1");
        EXPECT_EQ(after, before);
        const std::string exiv2 = testing::RunCommand("exiv2 -px '" + file + "' 2>&1");
        EXPECT_EQ(exiv2.find("Failed to decode XMP"), std::string::npos) << exiv2;
        // Each property in its schema's group, so the namespaces are the standard ones.
        std::string groups;
        // Exiftool pads its columns with blanks. A blank is kept only if the text so far is not
        // empty and does not end in one, so each run shrinks to one and the pieces below do not
        // depend on column widths.
        for (char c : testing::RunCommand("exiftool -G1 -s -XMP:all '" + file + "'"))
            if (c != ' ' || (!groups.empty() && groups.back() != ' ')) groups += c;
        for (const char* g : {"[XMP-dc] Title : Title", "[XMP-photoshop] City : K\xC3\xB6ln", "[XMP-exif] ISO : 200",
                              "[XMP-xmpMM] DocumentID : uuid:1234", "[XMP-iptcCore] Location : Here",
                              "[XMP-lmx] TagString : tags"})
            EXPECT_NE(groups.find(g), std::string::npos) << g << "\n" << groups;
        auto back = MakeOwned<TXMP>(true);
        ASSERT_TRUE(back->ReadFromImage(file));
        // The last word is with our own reader, for a text outside ASCII and for a property of the
        // lmx schema, which must survive in each container too.
        EXPECT_EQ(back->GetValue(kNsPhotoshop, "photoshop:City"), Variant("K\xC3\xB6ln"));
        EXPECT_EQ(back->GetValue(kNsLmx, "lmx:TagString"), Variant("tags"));
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(XmpTool, ExitsWithTheReasonWhenAFileGivesNoPacket) {
    // A sidecar that could not be read printed an empty packet and exited 0.
    testing::TempDir dir;
    const std::string hostile = dir.file("hostile.xmp"), good = dir.file("good.xmp");
    // Both streams are temporaries that close at the end of their statements, so the tool finds
    // complete files.
    std::ofstream(hostile) << "<!DOCTYPE r [<!ENTITY e 'x'>]><rdf:RDF/>";
    std::ofstream(good) << Packet("<rdf:Description xmlns:dc='http://purl.org/dc/elements/1.1/' dc:source='s'/>");
    struct Case {
        std::string file;
        int status;
        const char* output;
    };
    // The three files are told apart by message: one that exists but is refused, one that is
    // missing, and one that is read and printed.
    const Case cases[] = {
        {hostile, 1, "is no XMP packet that can be read"},
        {dir.file("missing.jpg"), 1, "holds no XMP packet"},
        {good, 0, "<dc:source>s</dc:source>"},
    };
    for (const Case& c : cases) {
        int status = 0;
        // Joining the error output to the normal one lets a single search find either the reason
        // or the packet.
        const std::string out = testing::RunCommand(testing::ToolPath() + " xmp '" + c.file + "' 2>&1", &status);
        // Compares success with failure, not the exact number, so a 1 in the table stands for any
        // status other than zero.
        EXPECT_EQ(status != 0, c.status != 0) << c.file << "\n" << out;
        EXPECT_NE(out.find(c.output), std::string::npos) << c.file << "\n" << out;
    }
}

// Sync wrote the empty packet of a source that is no picture and exited 0, and a failed write gave no reason.
TEST(XmpTool, SyncExitsWithTheReasonWhenItCannotSync) {
    if (!testing::HaveProgram("convert")) GTEST_SKIP() << "convert is not installed";
    testing::TempDir dir;
    const std::string photo = dir.file("photo.jpg"), text = dir.file("notes.txt");
    testing::Sh("convert -size 8x8 xc:red '" + photo + "'");
    std::ofstream(text) << "not a picture, only words";
    struct Case {
        std::string source, target;
        int status;
        std::string output;
    };
    // The cases fail on the source first, by content and by absence, then on the target in the
    // same two ways. The last one syncs a photo onto itself and must succeed.
    const Case cases[] = {
        {text, photo, 1, text + " cannot be read: "},
        {dir.file("missing.jpg"), photo, 1, "missing.jpg cannot be read: No such file"},
        {photo, dir.file("gone.jpg"), 1, "nothing written into " + dir.file("gone.jpg") + ": No such file"},
        {photo, text, 1, "nothing written into " + text + ": "},
        {photo, photo, 0, ""},
    };
    for (const Case& c : cases) {
        // The text file serves once as source and once as target. Its bytes are taken anew before
        // each run, so a failed sync that altered it would be noticed at once.
        const std::vector<uint8_t> before = ReadFileBytes(text);
        int status = 0;
        const std::string out = testing::RunCommand(
            testing::ToolPath() + " sync '" + c.source + "' '" + c.target + "' 2>&1", &status);
        EXPECT_EQ(status != 0, c.status != 0) << c.source << " " << c.target << "\n" << out;
        // The length check that follows allows for one more character after the expected piece. A
        // message that ends right there with a line break is therefore still taken as giving no
        // reason.
        EXPECT_NE(out.find(c.output), std::string::npos) << c.source << " " << c.target << "\n" << out;
        // The reason follows the colon: a bare colon is no reason.
        if (c.status != 0) EXPECT_GT(out.size(), out.find(c.output) + c.output.size() + 1) << out;
        EXPECT_EQ(ReadFileBytes(text), before);
    }
}

}  // namespace
}  // namespace vx
