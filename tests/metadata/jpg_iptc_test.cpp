// JPEG segments, Photoshop resources and IPTC-IIM record 2.
#include <gtest/gtest.h>

#include <algorithm>

#include "meta_test_util.h"
#include "metadata/iptc.h"
#include "metadata/jpg_markers.h"
#include "metadata/tif.h"

namespace vx {
namespace {

// Builds one segment: FF, the code, a big-endian length and the payload. The length counts its own
// two bytes but not the marker, so "hi" gets 00 04. A payload above 65533 bytes would wrap the
// 16-bit field.
std::vector<uint8_t> Seg(uint8_t code, const std::string& payload) {
    std::vector<uint8_t> s(4 + payload.size());
    s[0] = 0xFF;
    s[1] = code;
    s[2] = static_cast<uint8_t>((payload.size() + 2) >> 8);
    s[3] = static_cast<uint8_t>(payload.size() + 2);
    std::copy(payload.begin(), payload.end(), s.begin() + 4);
    return s;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The explicit length of 29 keeps the closing zero byte, which belongs to the identifier and would
// be lost if the literal were read as a C string.
const std::string kXmpId("http://ns.adobe.com/xap/1.0/\0", 29);

TEST(JpgMarkers, WalkStopsAtCodedDataAndFindsKinds) {
    auto bytes = Cat({Seg(0xE1, std::string("Exif\0\0MM", 8)),
                      Seg(0xE1, kXmpId + "<x/>"),
                      Seg(0xFE, "comment"),
                      Seg(0xDA, std::string("\x01\x02\x03", 3)),
                      {0x12, 0x34, 0xFF, 0xD9}});
    TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
    TJpgMarkers m;
    // The scan header FFDA counts as a segment of its own, so the walk returns 4.
    EXPECT_EQ(m.LoadFromStream(s), 4);
    EXPECT_TRUE(m.ReachedScan());
    // The stream is left on the first coded byte: 12 34 FF D9 stay unread.
    EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()) - 4);
    EXPECT_EQ(m.FindSegment(skExif), &m[0]);
    EXPECT_EQ(m.FindSegment(skXMP), &m[1]);
    EXPECT_EQ(m.FindSegment(skComment), nullptr) << "a kind without identifier never matches";
    EXPECT_EQ(m[3].AppCode, 0xFFDA);
    EXPECT_EQ(m[0].MarkerAppOrder(), 0xFFE1);

    // Only one zero follows "Exif" here. The identifier is compared over all six bytes, so the 'M'
    // in the last place rules the segment out.
    auto oneZero = Seg(0xE1, std::string("Exif\0MM", 7));
    TReadOnlyMemoryStream s2(oneZero.data(), static_cast<int64_t>(oneZero.size()));
    TJpgMarkers m2;
    m2.LoadFromStream(s2);
    EXPECT_EQ(m2.FindSegment(skExif), nullptr);
    EXPECT_EQ(GetSegmentIdentifier(skPhotoshop), std::string("Photoshop 3.0\0", 14));
    // The high bit does not take part in the look-up, while an unknown kind such as 42 gives an
    // empty text instead of an error.
    EXPECT_EQ(GetSegmentIdentifier(0x80 | skExif), std::string("Exif\0\0", 6));
    EXPECT_EQ(GetSegmentIdentifier(42), "");
}

TEST(JpgMarkers, FillBytesShortLengthsAndEmptyPayloads) {
    // Extra FF bytes before a marker are skipped. E2 has the smallest valid length, 2, and so an
    // empty payload. E3 claims length 1, less than the length field itself, which ends the walk
    // before E4 is read.
    auto bytes = Cat({{0xFF, 0xFF, 0xFF},
                      Seg(0xE0, std::string("JFIF\0", 5)),
                      Seg(0xE2, ""),
                      {0xFF, 0xE3, 0x00, 0x01},
                      Seg(0xE4, "never")});
    TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
    TJpgMarkers m;
    EXPECT_EQ(m.LoadFromStream(s), 2);
    EXPECT_EQ(m[0].AppCode, 0xFFE0);
    EXPECT_TRUE(m[1].Data.empty());
    EXPECT_FALSE(m.ReachedScan());

    // A length past the end copies what is there.
    std::vector<uint8_t> cut = {0xFF, 0xE1, 0x10, 0x00, 'a', 'b'};
    TReadOnlyMemoryStream s2(cut.data(), static_cast<int64_t>(cut.size()));
    TJpgMarkers m2;
    EXPECT_EQ(m2.LoadFromStream(s2), 1);
    // The length 0x1000 announces 4094 payload bytes, but only 'a' and 'b' exist.
    EXPECT_EQ(m2[0].Data.size(), 2u);
}

TEST(JpgMarkers, OversizedSegmentIsReportedNotWritten) {
    TJpgMarkers m;
    m.Add()->AppCode = 0xFFE1;
    // 70000 bytes exceed the 65533 that a 16-bit length can describe.
    m[0].Data.assign(70000, 1);
    m.Add()->AppCode = 0xFFFE;
    m[1].Data = {'h', 'i'};
    TMemoryStream out;
    // Segments that do not fit come back to the caller, and the rest are still written, so the
    // stream holds just the comment segment.
    auto dropped = m.SaveToStream(out);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].AppCode, 0xFFE1);
    EXPECT_EQ(out.Bytes(), Seg(0xFE, "hi"));
}

// Builds one resource with big-endian numbers. The name is the raw Pascal field, with its length
// byte and padding, and size is given apart from data, so that data can carry a pad byte which
// size does not count.
std::vector<uint8_t> Resource(const char* sig, uint16_t code, std::vector<uint8_t> name, uint32_t size,
                              std::vector<uint8_t> data) {
    std::vector<uint8_t> r(sig, sig + 4);
    r.push_back(static_cast<uint8_t>(code >> 8));
    r.push_back(static_cast<uint8_t>(code));
    r.insert(r.end(), name.begin(), name.end());
    for (int i = 3; i >= 0; --i) r.push_back(static_cast<uint8_t>(size >> (8 * i)));
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

TEST(PhotoshopResources, PascalNamesOddSizesAndBounds) {
    auto bytes = Cat({Resource("8BIM", 1028, {0, 0}, 5, {1, 2, 3, 4, 5, 0}),  // empty name, padded
                      Resource("8BIM", 1000, {2, 'a', 'b', 0}, 0, {}),        // name "ab", padded to 4
                      Resource("MeSa", 2000, {1, 'x'}, 2, {7, 8}),            // another signature
                      {'J', 'U', 'N', 'K'}});
    TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
    TIPTCResources list;
    // "JUNK" is no known signature: it ends the list and the stream is put back in front of it.
    // "MeSa" is accepted beside "8BIM".
    EXPECT_EQ(list.LoadFromStream(s, tboMotorola), 3);
    EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()) - 4);
    EXPECT_EQ(list[0].Data.size(), 5u);
    EXPECT_EQ(list[1].ResourceName, "ab");
    EXPECT_TRUE(list[1].Data.empty());
    EXPECT_EQ(list[2].Code, 2000);
    EXPECT_EQ(list.FindResource(1000), &list[1]);

    // Written again: the data's own size, the pad byte behind it, names padded; reads back the same.
    TMemoryStream out;
    list.SaveToStream(out, tboMotorola);
    // The first resource takes 18 bytes: 4 signature, 2 code, 2 name, 4 size, 5 data and 1 pad.
    EXPECT_EQ(std::vector<uint8_t>(out.Bytes().begin(), out.Bytes().begin() + 18),
              Resource("8BIM", 1028, {0, 0}, 5, {1, 2, 3, 4, 5, 0}));
    out.SetPosition(0);
    TIPTCResources back;
    EXPECT_EQ(back.LoadFromStream(out, tboMotorola), 3);
    EXPECT_EQ(back[0].Data, list[0].Data);
    EXPECT_EQ(back[1].ResourceName, "ab");
    EXPECT_EQ(back[2].Data, (std::vector<uint8_t>{7, 8}));
    EXPECT_EQ(out.Bytes().size() % 2, 0u);

    // The section length bounds the list; a size past it is cut.
    TReadOnlyMemoryStream s2(bytes.data(), static_cast<int64_t>(bytes.size()));
    TIPTCResources bounded;
    // The first resource's header takes 12 of the 14 bytes, which leaves two of its five data
    // bytes.
    EXPECT_EQ(bounded.LoadFromStream(s2, tboMotorola, 14), 1);
    EXPECT_EQ(bounded[0].Data.size(), 2u);
}

// A 1-byte CopyrightFlag grew by its pad byte on a carry and read back as "Unknown (0 0)".
TEST(PhotoshopResources, OddSizedResourceKeepsItsSizeThroughACarry) {
    if (!vx::testing::HaveJudges()) GTEST_SKIP() << "exiftool or convert is missing";
    vx::testing::TempDir dir;
    const std::string src = dir.file("src.jpg"), dst = dir.file("dst.jpg");
    vx::testing::Sh("convert -size 16x16 xc:white -strip '" + src + "' && convert -size 16x16 xc:red -strip '" + dst +
                    "'");
    const std::string id("Photoshop 3.0\0", 14);
    const auto flag = Resource("8BIM", 1034, {0, 0}, 1, {0, 0});
    const auto url = Resource("8BIM", 1035, {0, 0}, 3, {'a', 'b', 'c', 0});
    // The seven counted bytes are one caption dataset: a five-byte header and "hi". The last zero
    // is the pad.
    const auto caption = Resource("8BIM", 1028, {0, 0}, 7, {0x1C, 2, 120, 0, 2, 'h', 'i', 0});
    std::vector<uint8_t> jpeg = ReadFileBytes(src);
    std::string list;
    for (const auto* r : {&caption, &flag, &url}) list.append(r->begin(), r->end());
    const auto app13 = Seg(0xED, id + list);
    // The position after the two SOI bytes puts the segment ahead of those convert wrote.
    jpeg.insert(jpeg.begin() + 2, app13.begin(), app13.end());
    WriteFileAtomic(src, jpeg);
    // Judging the hand-built source first makes a later failure point at the carry and not at the
    // input.
    ASSERT_EQ(vx::testing::Exiftool("-Photoshop:CopyrightFlag -Photoshop:URL -IPTC:Caption-Abstract", src),
              "False\nabc\nhi");

    TTif doc;
    doc.FileName = src;
    doc.LoadFromFile(false, false);
    ASSERT_TRUE(doc.WriteMetadataToFile(dst));
    EXPECT_EQ(vx::testing::Exiftool("-Photoshop:CopyrightFlag -Photoshop:URL -IPTC:Caption-Abstract", dst),
              "False\nabc\nhi");
    TTif back;
    back.FileName = dst;
    back.LoadFromFile(false, false);
    ASSERT_NE(back.IPTCResources.FindResource(1034), nullptr);
    // The stored bytes are compared too, since a pad byte taken into the data would show here as
    // {0, 0}.
    EXPECT_EQ(back.IPTCResources.FindResource(1034)->Data, std::vector<uint8_t>{0});
    EXPECT_EQ(back.IPTCResources.FindResource(1035)->Data, (std::vector<uint8_t>{'a', 'b', 'c'}));
}

// Builds one IPTC dataset: 1C, record, dataset number, big-endian length, value. Unlike a
// segment's length, this one counts the value alone.
std::vector<uint8_t> Dataset(int record, int dataset, const std::string& value) {
    std::vector<uint8_t> d(5 + value.size());
    d[0] = 0x1C;
    d[1] = static_cast<uint8_t>(record);
    d[2] = static_cast<uint8_t>(dataset);
    d[3] = static_cast<uint8_t>(value.size() >> 8);
    d[4] = static_cast<uint8_t>(value.size());
    std::copy(value.begin(), value.end(), d.begin() + 5);
    return d;
}

std::string Text(const TTifTag* t) {
    if (!t) return "<none>";
    std::string s(t->Data().begin(), t->Data().end());
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
}

TEST(Iptc, DecodeJoinsRepeatablesAndSkipsEmpty) {
    TIPTCResource r;
    // The last dataset is written by hand because Dataset always derives a true length: it claims
    // 256 bytes and has two.
    r.Data = Cat({Dataset(2, 25, "a, b"),
                  Dataset(2, 0, "xyz"),
                  Dataset(2, 120, ""),
                  Dataset(2, 25, "c"),
                  Dataset(2, 105, "Headline"),
                  {0x1C, 0x02, 80, 0x01, 0x00, 'B', 'y'}});
    TTifIFD iptc;
    DecodeIptc(r, iptc, tboMotorola);
    // Tags 25, 105 and 80 remain: the two 25s become one tag, while dataset 0 and the empty 120
    // add none.
    ASSERT_EQ(iptc.Tags.Count(), 3);
    EXPECT_EQ(Text(iptc.FindTag(25)), "a, b,c");
    EXPECT_EQ(iptc.FindTag(0), nullptr);
    EXPECT_EQ(iptc.FindTag(120), nullptr);
    EXPECT_EQ(Text(iptc.FindTag(105)), "Headline");
    EXPECT_EQ(Text(iptc.FindTag(80)), "By") << "a length past the end is cut";

    TIPTCResource out;
    // Encoding splits tag 25 at each comma, so the joined "a, b,c" gives "a", " b" and "c". The
    // comma in the first keyword separates like the others, and the blank after it stays. The
    // datasets go out in ascending number, 80 before 105, although they were read the other way
    // round.
    EncodeIptc(out, iptc, tboMotorola);
    // Three datasets 25 in their order; values are counted, without closing zero bytes.
    std::vector<uint8_t> expected =
        Cat({Dataset(2, 0, std::string("\0\x04", 2)), Dataset(2, 25, "a"), Dataset(2, 25, " b"), Dataset(2, 25, "c"),
             Dataset(2, 80, "By"), Dataset(2, 105, "Headline")});
    EXPECT_EQ(out.Data, expected);
}

TEST(Iptc, CharacterSetMarker) {
    // Without the marker, Windows-1252 bytes become UTF-8; with it, UTF-8 stays.
    TIPTCResource latin;
    latin.Data = Dataset(2, 90, "K\xF6ln");
    TTifIFD a;
    DecodeIptc(latin, a, tboMotorola);
    EXPECT_EQ(Text(a.FindTag(90)), "K\xC3\xB6ln");
    TIPTCResource encoded;
    EncodeIptc(encoded, a, tboMotorola);
    // These eight bytes are dataset 1:90 holding ESC % G, which announces UTF-8.
    EXPECT_EQ(std::vector<uint8_t>(encoded.Data.begin(), encoded.Data.begin() + 8),
              (std::vector<uint8_t>{0x1C, 0x01, 90, 0, 3, 0x1B, 0x25, 0x47}));
    TTifIFD b;
    // Without the marker the bytes C3 B6 would be converted a second time and become four.
    DecodeIptc(encoded, b, tboMotorola);
    EXPECT_EQ(Text(b.FindTag(90)), "K\xC3\xB6ln");
    // Plain ASCII needs no marker.
    TTifIFD c;
    TTifTag& t = *c.Tags.Add();
    t.TagNumber = 5;
    t.DataFormat = tdfAsciiString;
    t.SetValue("plain");
    TIPTCResource plain;
    EncodeIptc(plain, c, tboMotorola);
    // The first dataset belongs to record 2, so no marker from record 1 precedes it.
    EXPECT_EQ(plain.Data[1], 2);
    EXPECT_EQ(plain.Data[2], 0) << "the record version first";
}

}  // namespace
}  // namespace vx
