/*
 * Builds TIFF images byte by byte, or documents in memory, passes them through TTif's stream
 * reader and writer, and checks what comes back. Load and Save wrap the two stream calls, so many
 * tests are a chain of build, Load, Save and Load again into a fresh TTif. The reading tests cover
 * byte order, damaged entries, inline values, looping directory chains and header checks. The
 * writing tests cover thumbnails, pointer tags, and IPTC and XMP blocks. The last ones work on
 * single TTifTag objects and check their text, variant and set-value forms.
 */
#include <gtest/gtest.h>

#include <climits>

#include "metadata/tif.h"
#include "owned_object.h"
#include "tiff_builder.h"

namespace vx {
namespace {

using testing::TDir;
using testing::TEntry;
using testing::TiffBytes;
using testing::MakeObject;

// The literal true turns on the version check, so an Intel or Motorola header with a number other
// than 42 throws. A test that wants the check off has to call LoadFromTiffStream itself.
void Load(TTif& doc, const std::vector<uint8_t>& bytes, bool quick = false) {
    TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
    doc.LoadFromTiffStream(s, 0, true, quick);
}

// The order is chosen afresh for each save, whatever order the document was loaded in. With
// packets set to false the XMP packet is left out.
std::vector<uint8_t> Save(TTif& doc, TTifByteOrder order, bool packets = true) {
    TMemoryStream out;
    doc.SaveToTiffStream(out, order, packets);
    return out.Bytes();
}

// Gives SHORT values in the form tags hold them in memory, low byte first: 8 becomes 08 00. It is
// compared with Data() whatever order the file had.
std::vector<uint8_t> Le16(std::initializer_list<unsigned> v) {
    std::vector<uint8_t> b;
    for (unsigned x : v) b.push_back(static_cast<uint8_t>(x)), b.push_back(static_cast<uint8_t>(x >> 8));
    return b;
}

TEST(TiffRead, BigEndianValuesHeldLittleEndianAndKeptThroughRewrite) {
    TiffBytes mm(true);
    const std::vector<uint8_t> comment = {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'H', 'e', 'l', 'l', 'o'};
    // The 1 in Pointer(34665, 1) is an index into the list given to Build, so exif has to stay
    // second there.
    TDir ifd0{{mm.Short(258, {8, 8, 8}), mm.Ascii(271, "Canon"), mm.Pointer(34665, 1)}};
    TDir exif{{mm.Undefined(37510, comment), mm.Rational(33434, {{1, 250}})}};
    TTif doc;
    Load(doc, mm.Build({ifd0, exif}));
    EXPECT_EQ(doc.ByteOrder, tboMotorola);
    ASSERT_EQ(doc.IFDs.Count(), 1);
    const TTifTag* bps = doc.FindTag(258);
    ASSERT_NE(bps, nullptr);
    // The file holds 00 08 for each value, so the reader must have swapped each pair on the way
    // in.
    EXPECT_EQ(bps->Data(), Le16({8, 8, 8}));
    EXPECT_EQ(bps->RawTagValue(), "8,8,8");
    const TTifTag* uc = doc.FindTag(37510);
    ASSERT_NE(uc, nullptr);
    EXPECT_EQ(uc->Data(), comment) << "UNDEFINED bytes keep their file order";
    EXPECT_EQ(doc.GetCameraMake(), "Canon");

    // Whichever order is written, the SHORT and RATIONAL values must survive the swap while the
    // UNDEFINED comment stays the same byte for byte. Running both orders catches a swap that is
    // missing as well as one too many.
    for (TTifByteOrder order : {tboIntel, tboMotorola}) {
        TTif again;
        Load(again, Save(doc, order));
        EXPECT_EQ(again.ByteOrder, order);
        EXPECT_EQ(again.FindTag(258)->RawTagValue(), "8,8,8");
        EXPECT_EQ(again.FindTag(37510)->Data(), comment);
        EXPECT_EQ(again.FindTag(33434)->RawTagValue(), "1/250");
    }
}

TEST(TiffRead, RationalArrayInOrder) {
    for (bool motorola : {true, false}) {
        TiffBytes b(motorola);
        TTif doc;
        // 5130/100 has to come back unreduced for this tag, unlike the exposure time in tag 33434,
        // which is shortened when shown.
        Load(doc, b.Build({TDir{{b.Rational(2, {{48, 1}, {5130, 100}, {7, 3}})}}}));
        EXPECT_EQ(doc.IFDs[0].FindTag(2)->RawTagValue(), "48/1,5130/100,7/3");
    }
}

TEST(TiffRead, DirectoryCountInTheOtherOrder) {
    // An Intel document whose directory was written big-endian: count 0x0800 reads as 8 in the other order.
    TiffBytes mm(true);
    std::vector<TEntry> entries;
    for (int i = 0; i < 8; ++i) entries.push_back(mm.Short(static_cast<uint16_t>(300 + i), {static_cast<unsigned>(i)}));
    auto bytes = mm.Build({TDir{entries}});
    // The eight header bytes become Intel: the mark, 42 and the first offset of 8. The directory
    // behind them still stores its count as 00 08, which a low-byte-first read takes as 2048
    // entries.
    bytes[0] = bytes[1] = 'I';
    bytes[2] = 42, bytes[3] = 0;
    bytes[4] = 8, bytes[5] = bytes[6] = bytes[7] = 0;
    TTif doc;
    Load(doc, bytes);
    EXPECT_EQ(doc.ByteOrder, tboIntel);
    ASSERT_EQ(doc.IFDs[0].Tags.Count(), 8);
    EXPECT_EQ(doc.IFDs[0].FindTag(307)->RawTagValue(), "7");
}

TEST(TiffRead, DamagedEntriesAreDroppedAndTheNextIsRead) {
    TiffBytes ii(false);
    // The text is longer than four bytes, so the entry needs an offset. The forced one takes that
    // place and the builder writes no text for it.
    TEntry past = ii.Ascii(270, "a long description");
    past.rawOffset = 0x00FFFFF0;  // beyond the end
    TEntry highBit = ii.Ascii(305, "software name");
    // With its top bit set, this offset turns negative if held in a signed 32-bit integer, where a
    // plain test for "beyond the end" would let it through.
    highBit.rawOffset = 0x80000010;
    // Four bytes fit in the value field, so no offset is involved and the type 99 alone must get
    // this entry dropped.
    TEntry unknownType{306, 99, 4, {1, 2, 3, 4}};
    TTif doc;
    Load(doc, ii.Build({TDir{{past, highBit, unknownType, ii.Ascii(315, "Artist name")}}}));
    const TTifIFD& d = doc.IFDs[0];
    EXPECT_EQ(d.FindTag(270), nullptr) << "no count without bytes behind it";
    EXPECT_EQ(d.FindTag(305), nullptr);
    EXPECT_EQ(d.FindTag(306), nullptr);
    ASSERT_NE(d.FindTag(315), nullptr);
    EXPECT_EQ(d.FindTag(315)->RawTagValue(), "Artist name");
}

TEST(TiffRead, InlineUpToFourBytes) {
    TiffBytes mm(true);
    TTif doc;
    // The closing zero counts towards the size: "abc" takes 4 bytes and fits the value field,
    // while "abcd" takes 5 and does not.
    Load(doc, mm.Build({TDir{{mm.Ascii(305, "abc"), mm.Ascii(306, "abcd")}}}));
    EXPECT_TRUE(doc.FindTag(305)->Inline);
    EXPECT_FALSE(doc.FindTag(306)->Inline);
    auto bytes = Save(doc, tboIntel);
    // Entry 305 holds "abc\0" itself; 306's five bytes go out of line at an even offset.
    TTif again;
    Load(again, bytes);
    EXPECT_TRUE(again.FindTag(305)->Inline);
    EXPECT_FALSE(again.FindTag(306)->Inline);
    EXPECT_EQ(again.FindTag(306)->ValueOffset % 2, 0);
    EXPECT_EQ(again.FindTag(306)->RawTagValue(), "abcd");

    // A tag with no value bytes at all (found by fuzzing: its entry copied from no buffer) writes a zero field.
    TTifTag& empty = *doc.IFDs[0].Tags.Add();
    empty.TagNumber = 700;
    empty.DataFormat = tdfUndefined;
    TTif third;
    Load(third, Save(doc, tboMotorola));
    ASSERT_NE(third.FindTag(700), nullptr);
    EXPECT_TRUE(third.FindTag(700)->Data().empty());
}

TEST(TiffRead, ChainLoopsEnd) {
    TiffBytes ii(false);
    // Directory 0 links to 1, and 1 links back to 0. Reading must stop at the repeated offset and
    // keep each directory once, giving two here and one for the directory that links to itself
    // below.
    TDir a{{ii.Short(256, {1})}, 1};
    TDir b{{ii.Short(256, {2})}, 0};  // back to the first
    TTif doc;
    Load(doc, ii.Build({a, b}));
    EXPECT_EQ(doc.IFDs.Count(), 2);
    TDir self{{ii.Short(256, {1})}, 0};
    TTif doc2;
    Load(doc2, ii.Build({self}));
    EXPECT_EQ(doc2.IFDs.Count(), 1);
}

TEST(TiffRead, VersionCheckAndUnknownOrder) {
    TiffBytes ii(false);
    auto bytes = ii.Build({TDir{{ii.Short(256, {1})}}});
    // In an Intel header byte 2 is the low half of the version number, so 42 becomes 43 and the
    // rest of the file stays valid.
    bytes[2] = 43;
    TTif doc;
    EXPECT_THROW(Load(doc, bytes), EMetadataError);
    // The same bytes load when the third argument is false, which shows that the version number
    // was the sole reason for the exception.
    TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
    doc.LoadFromTiffStream(s, 0, false, false);
    EXPECT_EQ(doc.IFDs.Count(), 1);
    // A header that is neither II nor MM is not an error even with the version check on: the load
    // returns with an unknown order and no directories.
    std::vector<uint8_t> junk = {'X', 'X', 42, 0, 8, 0, 0, 0};
    TTif doc2;
    Load(doc2, junk);
    EXPECT_EQ(doc2.ByteOrder, tboUnknown);
    EXPECT_EQ(doc2.IFDs.Count(), 0);
    // EXPECT_THROW checks the type but not the message, so the exception is caught by hand. FAIL()
    // ends the test if Load returns normally.
    try {
        bytes[2] = 43;
        Load(doc2, bytes);
        FAIL();
    } catch (const EMetadataError& e) {
        EXPECT_STREQ(e.what(), "Invalid TIF file.");
    }
}

// Makes n filler bytes between the JPEG start marker FF D8 and end marker FF D9. n must be at
// least 4, or the two markers overlap or the indexes run outside the vector.
std::vector<uint8_t> FakeJpeg(size_t n) {
    std::vector<uint8_t> j(n, 0x11);
    j[0] = 0xFF, j[1] = 0xD8, j[n - 2] = 0xFF, j[n - 1] = 0xD9;
    return j;
}

TEST(Thumbnails, TakenOnlyWhenTheyLookLikePictures) {
    // length goes into tag 514, and taken says whether Thumbnail should be filled. The rows are a
    // picture with both markers, bytes without markers, and a good picture whose stated length is
    // zero.
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t length;
        bool taken;
    } cases[] = {
        {FakeJpeg(40), 40, true},
        {std::vector<uint8_t>(40, 0x22), 40, false},
        {FakeJpeg(40), 0, false},
    };
    for (const auto& c : cases) {
        TiffBytes ii(false);
        auto bytes = ii.Build({TDir{{ii.Long(513, 0), ii.Long(514, c.length)}}});
        // The picture goes behind the directory, so its offset is the size so far: 8 for the
        // header, 2 for the count, 24 for two entries and 4 for the next link, 38 in all. That is
        // known after Build, hence the 0 first given to tag 513.
        const uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
        // Patch tag 513's value (the first entry's value field).
        for (int i = 0; i < 4; ++i) bytes[8 + 2 + 8 + i] = static_cast<uint8_t>(at >> (8 * i));
        TTif doc;
        Load(doc, bytes);
        EXPECT_EQ(!doc.IFDs[0].Thumbnail.empty(), c.taken);
        // A quick load must leave the thumbnail empty even for the row that a full load accepts.
        TTif quick;
        Load(quick, bytes, true);
        EXPECT_TRUE(quick.IFDs[0].Thumbnail.empty());
    }
}

TEST(Thumbnails, WrittenAndTinyOnesDropTheirTags) {
    TTif doc;
    doc.IFDs.Add();
    // The test sets the picture and adds neither tag 513 nor 514, so the save has to create both
    // from Thumbnail.
    doc.IFDs.Add()->Thumbnail = FakeJpeg(100);
    TTif back;
    Load(back, Save(doc, tboMotorola));
    ASSERT_EQ(back.IFDs.Count(), 2);
    EXPECT_EQ(back.IFDs[1].Thumbnail, FakeJpeg(100));
    EXPECT_EQ(back.IFDs[1].FindTag(513)->DataFormat, tdfUnsignedLong);

    // The 11 bytes left still begin with FF D8 but have lost the end marker. Both tags must go
    // together, since an offset without a length, or the reverse, describes no picture.
    doc.IFDs[1].Thumbnail.resize(11);
    TTif tiny;
    Load(tiny, Save(doc, tboIntel));
    EXPECT_EQ(tiny.IFDs[1].FindTag(513), nullptr);
    EXPECT_EQ(tiny.IFDs[1].FindTag(514), nullptr);
}

TEST(TiffWrite, NoExifDirectoryWithoutPointerAndStablePointers) {
    TTif doc;
    doc.IFDs.Add();
    // This fills the Exif directory while the first directory has no pointer tag. Nothing in the
    // saved file can then lead to it, so it comes back empty.
    TTifTag& t = *doc.ExifIFD.Tags.Add();
    t.TagNumber = 36867;
    t.DataFormat = tdfAsciiString;
    t.SetValue("2024:01:02 03:04:05");
    auto bytes = Save(doc, tboIntel);
    TTif back;
    Load(back, bytes);
    EXPECT_TRUE(back.ExifIFD.Empty());

    // With the pointer, the Exif directory comes back; the pointer is LONG x 1.
    TTifTag& p = *doc.IFDs[0].Tags.Add();
    p.TagNumber = kTagExifOffset;
    // SHORT x 3 is the wrong shape for an offset. The save has to replace the type and count as
    // well as the value.
    p.DataFormat = tdfUnsignedShort;
    p.Components = 3;
    TTif back2;
    Load(back2, Save(doc, tboMotorola));
    ASSERT_EQ(back2.ExifIFD.Tags.Count(), 1);
    EXPECT_EQ(back2.ExifIFD.FindTag(36867)->RawTagValue(), "2024:01:02 03:04:05");
    EXPECT_EQ(back2.IFDs[0].FindTag(kTagExifOffset)->DataFormat, tdfUnsignedLong);
    EXPECT_EQ(back2.IFDs[0].FindTag(kTagExifOffset)->Components, 1u);
}

TEST(TiffWrite, TwiceIdenticalAndReadBackEqual) {
    TiffBytes mm(true);
    // Numbers in Pointer and the trailing 2 are positions in the Build list below: exif is 1, ifd1
    // is 2, gps is 3 and inter is 4. Changing that list's order means changing these too.
    TDir ifd0{{mm.Ascii(271, "NIKON"), mm.Ascii(272, "E995"), mm.Rational(282, {{72, 1}}), mm.Pointer(34665, 1),
               mm.Pointer(34853, 3)},
              2};
    TDir exif{{mm.Rational(33434, {{10, 1000}}), mm.Short(34855, {100}), mm.Pointer(40965, 4)}};
    TDir ifd1{{mm.Short(259, {6})}};
    TDir gps{{mm.Ascii(1, "N"), mm.Rational(2, {{48, 1}, {51, 1}, {3, 1}})}};
    TDir inter{{mm.Ascii(1, "R98")}};
    TTif doc;
    Load(doc, mm.Build({ifd0, exif, ifd1, gps, inter}));
    ASSERT_EQ(doc.IFDs.Count(), 2);
    EXPECT_EQ(doc.GpsIFD.Tags.Count(), 2);
    EXPECT_EQ(doc.ExifInterIFD.Tags.Count(), 1);

    // Saving must not alter the document in a way that shows in the next save, so the two results
    // are compared byte for byte.
    auto first = Save(doc, tboMotorola);
    auto second = Save(doc, tboMotorola);
    EXPECT_EQ(first, second);
    TTif back;
    Load(back, first);
    EXPECT_EQ(back.IFDs.Count(), 2);
    EXPECT_EQ(back.FindTag(272)->RawTagValue(), "E995");
    EXPECT_EQ(back.ExifIFD.FindTag(33434)->RawTagValue(), "1/100");
    EXPECT_EQ(back.ExifInterIFD.FindTag(1)->RawTagValue(), "R98");
    EXPECT_EQ(back.GpsIFD.FindTag(2)->RawTagValue(), "48/1,51/1,3/1");
    // A document read from the output must also write the same bytes, so the layout is stable
    // after one round.
    EXPECT_EQ(Save(back, tboMotorola), first);

    // Without a GPS directory the pointer is left out, never written stale.
    doc.GpsIFD.Clear();
    TTif noGps;
    Load(noGps, Save(doc, tboIntel));
    EXPECT_EQ(noGps.FindTag(kTagGpsOffset), nullptr);
}

TEST(TiffWrite, IptcBlockIsRawBytesPaddedToWholeLongs) {
    TTif doc;
    doc.IFDs.Add();
    TTifTag& kw = *doc.IPTCIFD.Tags.Add();
    kw.TagNumber = 25;
    kw.DataFormat = tdfAsciiString;
    kw.SetValue("sea,sky");
    TTifTag& cap = *doc.IPTCIFD.Tags.Add();
    cap.TagNumber = 120;
    cap.DataFormat = tdfAsciiString;
    cap.SetValue("odd");
    for (TTifByteOrder order : {tboMotorola, tboIntel}) {
        auto bytes = Save(doc, order);
        TTif back;
        Load(back, bytes);
        const TTifTag* block = back.FindTag(kTagIptc, tgChain);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->Data().size() % 4, 0u);
        // Components counts four-byte units here, not bytes, so a block of 20 bytes would have a
        // count of 5.
        EXPECT_EQ(block->Components * 4, block->Data().size());
        // The IIM datasets in both orders, with no Photoshop resource header, which other readers refuse.
        ASSERT_GE(block->Data().size(), 4u);
        EXPECT_EQ(block->Data()[0], 0x1C);
        EXPECT_NE(std::string(block->Data().begin(), block->Data().begin() + 4), "8BIM");
        ASSERT_NE(back.IPTCIFD.FindTag(120), nullptr);
        EXPECT_EQ(back.IPTCIFD.FindTag(120)->RawTagValue(), "odd");
        EXPECT_EQ(back.IPTCIFD.FindTag(25)->RawTagValue(), "sea,sky");
    }

    // A block stored as a whole Photoshop resource, as earlier saves did, still reads.
    TTif old;
    old.IFDs.Add();
    TTifTag& wrapped = *old.IFDs[0].Tags.Add();
    wrapped.TagNumber = kTagIptc;
    wrapped.DataFormat = tdfUndefined;
    // After 8BIM come the resource number 04 04, two zero bytes for an empty name, and the length
    // 8, high byte first. The dataset follows: 1C 02, tag 120, length 3 and "old", which is 5 + 3
    // = 8 bytes.
    const std::vector<uint8_t> resource = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 8,
                                           0x1C, 0x02, 120, 0, 3, 'o', 'l', 'd'};
    wrapped.Components = static_cast<uint32_t>(resource.size());
    wrapped.SetData(resource);
    TTif back;
    Load(back, Save(old, tboIntel));
    ASSERT_NE(back.IPTCIFD.FindTag(120), nullptr);
    EXPECT_EQ(back.IPTCIFD.FindTag(120)->RawTagValue(), "old");
}

TEST(TiffWrite, XmpPacketTravels) {
    TTif doc;
    doc.IFDs.Add();
    doc.SetXMPText("<x:xmpmeta>\n<a/>\n</x:xmpmeta>");
    TTif back;
    Load(back, Save(doc, tboMotorola));
    // The text is held as one entry per line, so two line breaks give three entries and "<a/>" is
    // the middle one.
    ASSERT_EQ(back.XMPData.size(), 3u);
    EXPECT_EQ(back.XMPData[1], "<a/>");
    TTif fresh;
    fresh.IFDs.Add();
    fresh.SetXMPText("<x/>");
    TTif noPackets;
    Load(noPackets, Save(fresh, tboIntel, false));
    EXPECT_TRUE(noPackets.XMPData.empty());
}

TEST(TagValues, RawAndVariant) {
    // Builds a one-value tag from its in-memory form, numerator then denominator, each low byte
    // first. The casts to uint32_t keep the bits of negative numbers, so the same helper serves
    // signed and unsigned types.
    auto rational = [](int number, uint8_t type, int32_t n, int32_t d) {
        auto t = MakeObject<TTifTag>();
        t->TagNumber = number;
        t->DataFormat = type;
        t->Components = 1;
        std::vector<uint8_t> b(8);
        PutLE32(b.data(), static_cast<uint32_t>(n));
        PutLE32(b.data() + 4, static_cast<uint32_t>(d));
        t->SetData(b);
        return t;
    };
    // Shortening depends on the tag number. Tags 33434 and 37386 are reduced, so 10/1000 becomes
    // 1/100 and 6/3 becomes 2/1, while 33437 keeps 28/10 and 37380 keeps -2/6.
    EXPECT_EQ(rational(33434, tdfUnsignedRational, 10, 1000)->RawTagValue(), "1/100");
    EXPECT_EQ(rational(33434, tdfUnsignedRational, 6, 3)->RawTagValue(), "2/1");
    EXPECT_EQ(rational(37386, tdfUnsignedRational, 5000, 1000)->RawTagValue(), "5/1");
    EXPECT_EQ(rational(33437, tdfUnsignedRational, 28, 10)->RawTagValue(), "28/10");
    Variant v = rational(33437, tdfUnsignedRational, 28, 10)->GetTagVariant();
    EXPECT_EQ(v.Type(), varDouble);
    EXPECT_DOUBLE_EQ(v.AsDouble(), 2.8);
    // A zero denominator cannot be divided out, so the variant falls back to the fraction as text
    // instead of a double.
    EXPECT_EQ(rational(33434, tdfUnsignedRational, 1, 0)->GetTagVariant().AsString(), "1/0");
    EXPECT_EQ(rational(37380, tdfSignedRational, -2, 6)->RawTagValue(), "-2/6");
    // A fraction that would trap with 32-bit arithmetic does not.
    EXPECT_EQ(rational(37377, tdfSignedRational, INT_MIN, -1)->GetTagVariant().AsString(), "-2147483648/-1");
    // The negated INT_MIN is 2147483648, one more than a 32-bit int can hold. The variables are 64
    // bits wide and changed in place by both calls.
    int64_t n = INT_MIN, d = -1;
    ReduceFraction(n, d);
    ReduceWholeFraction(n, d);
    EXPECT_EQ(n, 2147483648LL);

    TTifTag signedLong;
    signedLong.TagNumber = 9999;
    signedLong.DataFormat = tdfSignedLong;
    signedLong.Components = 1;
    // Four FF bytes are -1 in two's complement. Read as unsigned they would give 4294967295.
    signedLong.SetData({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(signedLong.RawTagValue(), "-1");
    EXPECT_EQ(signedLong.GetTagVariant().AsInteger(), -1);
    TTifTag odd;
    odd.DataFormat = 13;
    EXPECT_EQ(odd.RawTagValue(), "");
    EXPECT_EQ(odd.GetTagVariant().AsInteger(), 1);
}

int g_beeps = 0;

TEST(TagValues, SetValue) {
    // A string tag's size includes its closing zero, so "abc" gives 4 bytes and a count of 4. Text
    // that already ends in a zero, as in the second call, gets no further one.
    TTifTag a;
    a.DataFormat = tdfAsciiString;
    a.SetValue("abc");
    EXPECT_EQ(a.Data().size(), 4u);
    EXPECT_EQ(a.Components, 4u);
    a.SetValue(std::string("abc\0", 4));
    EXPECT_EQ(a.Data().size(), 4u);
    TTifTag s;
    s.DataFormat = tdfUnsignedShort;
    // A number given as text is parsed and stored as binary, 06 00, not as the character '6'.
    s.SetValue(Variant("6"));
    EXPECT_EQ(s.Data(), Le16({6}));
    EXPECT_EQ(s.Components, 1u);
    SetMetadataBeepHandler([] { ++g_beeps; });
    TTifTag r;
    r.DataFormat = tdfUnsignedRational;
    r.Components = 1;
    // Setting a rational from text is refused: the call returns false, leaves the data empty and
    // sounds the beep handler once.
    EXPECT_FALSE(r.SetValue("1/2"));
    EXPECT_TRUE(r.Data().empty());
    EXPECT_EQ(g_beeps, 1);
    // The handler is not tied to any tag, so it is taken off again to keep later tests from adding
    // to g_beeps.
    SetMetadataBeepHandler(nullptr);
}

}  // namespace
}  // namespace vx
