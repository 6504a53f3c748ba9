// Saving and carrying metadata, judged by exiftool and exiv2.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "jpeg_wrap.h"
#include "meta_test_util.h"
#include "metadata/tif.h"
#include "platform/codecs/jpeg_graphic.h"
#include "tiff_builder.h"

namespace vx {
namespace {

using vx::testing::Exiftool;
using vx::testing::FakeIcc;
using vx::testing::HaveJudges;
using vx::testing::Lines;
using vx::testing::RunCommand;
using vx::testing::Sh;
using vx::testing::TempDir;
using vx::testing::ToolPath;

// Keeps the lines that begin with "Warning"; since the result is a set, a warning that is printed
// twice counts once.
std::set<std::string> Warnings(const std::string& file) {
    std::set<std::string> out;
    for (const auto& l : Lines(RunCommand("exiftool -validate -warning -a '" + file + "' 2>&1")))
        if (l.rfind("Warning", 0) == 0) out.insert(l);
    return out;
}

// Values exiftool reports, without those that name file positions or the writing software.
std::set<std::string> Values(const std::string& file, const std::string& groups) {
    std::set<std::string> out;
    // The -G1 option puts the directory name on each line, so the same tag in two directories
    // stays two entries, and -n prints raw numbers instead of formatted text. UserComment lines
    // are left out as well, so the comparison says nothing about them.
    for (const auto& l : Lines(RunCommand("exiftool -a -s -G1 -n " + groups + " '" + file + "'")))
        if (l.find("ThumbnailOffset") == std::string::npos && l.find("Software") == std::string::npos &&
            l.find("UserComment") == std::string::npos)
            out.insert(l);
    return out;
}

// The bytes from the start-of-scan header on: the coded picture.
std::vector<uint8_t> CodedData(const std::vector<uint8_t>& j) {
    // The field s.at is the position of the marker's 0xFF byte, so the result begins with the
    // marker itself and runs to the end of the file. With no scan header the result is empty.
    for (const auto& s : vx::testing::JpegSegments(j))
        if (s.code == 0xDA) return {j.begin() + static_cast<long>(s.at), j.end()};
    return {};
}

// Gives the marker codes in file order as two upper-case hex digits, so 0xE1 becomes "E1" and an
// expected order can be written as plain strings.
std::vector<std::string> SegmentOrder(const std::vector<uint8_t>& j) {
    std::vector<std::string> out;
    for (const auto& s : vx::testing::JpegSegments(j)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02X", s.code);
        out.push_back(buf);
    }
    return out;
}

// Makes a JPEG with Exif, GPS, IPTC, XMP, a thumbnail and an ICC profile. The thumbnail and the
// profile must be on disk before the second command reads them through "<=". A segment holds at
// most 65533 bytes of payload, so the 100000-byte profile has to span two. Both helper files stay
// in the directory beside the source.
void MakeSource(const TempDir& dir, const std::string& file, const std::string& extra = "") {
    const std::string thumb = dir.file("thumb.jpg"), icc = dir.file("p.icc");
    WriteFileAtomic(icc, FakeIcc(100000));
    Sh("convert -size 64x48 xc:red '" + file + "' && convert -size 16x12 xc:blue '" + thumb + "'");
    Sh("exiftool -q -overwrite_original -Make=Canon '-Model=Canon EOS 10D' -ExposureTime=1/250 -FNumber=2.8"
       " -ISO=100 '-DateTimeOriginal=2024:05:06 07:08:09' -GPSLatitude=48.85 -GPSLatitudeRef=N -Artist=Me"
       " -InteropIndex=R98 -ExifImageWidth=64 -ExifImageHeight=48 -Keywords=sea -Keywords=sky"
       " '-Caption-Abstract=A caption' -XMP:Title=Hello '-ThumbnailImage<=" +
       thumb + "' '-ICC_Profile<=" + icc + "' " + extra + " '" + file + "'");
}

TEST(CarryMetadata, IntoAFreshJpegLikeTheTargetSizeSave) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string src = dir.file("src.jpg"), dst = dir.file("out.jpg");
    MakeSource(dir, src);
    Sh("convert -size 64x48 xc:green -strip '" + dst + "'");
    // Taken before the carry command rewrites the file, as this is the only record of the target's
    // own coded picture.
    const auto coded = CodedData(ReadFileBytes(dst));
    Sh(ToolPath() + " carry '" + src + "' '" + dst + "'");

    for (const auto& w : Warnings(dst)) EXPECT_TRUE(Warnings(src).count(w)) << "new warning: " << w;
    EXPECT_EQ(Values(dst, "-EXIF:all -IPTC:all -XMP-dc:all"), Values(src, "-EXIF:all -IPTC:all -XMP-dc:all"));
    EXPECT_EQ(Sh("exiftool -b -ICC_Profile '" + dst + "' | md5sum"),
              Sh("exiftool -b -ICC_Profile '" + src + "' | md5sum"));
    const auto out = ReadFileBytes(dst);
    EXPECT_EQ(CodedData(out), coded) << "the picture itself is untouched";
    // Exif first, new segments before the tables and frame header, the profile in two chunks.
    const auto order = SegmentOrder(out);
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(order[0], "E1");
    // Both counts stop at the first DB segment, the quantization tables. A profile chunk or APP13
    // segment written behind it would not be counted, and the test would fail.
    const auto firstTable = std::find(order.begin(), order.end(), "DB");
    EXPECT_EQ(std::count(order.begin(), firstTable, "E2"), 2);
    EXPECT_EQ(std::count(order.begin(), firstTable, "ED"), 1);
    const std::string structure = Sh("exiv2 -pS '" + dst + "'");
    EXPECT_NE(structure.find("chunk 2/2"), std::string::npos) << structure;
    // A second reader joins the profile chunks here, so the chunk numbering has to suit exiv2 as
    // well as exiftool.
    EXPECT_EQ(Sh("exiv2 -pC '" + dst + "' | md5sum"), Sh("exiv2 -pC '" + src + "' | md5sum"));
    // The document itself keeps its profile.
    TTif doc;
    // LoadFromFile takes no path, so FileName has to be set before the call.
    doc.FileName = src;
    doc.LoadFromFile(false, false);
    EXPECT_TRUE(doc.WriteMetadataToFile(dst));
    EXPECT_EQ(doc.GetIccProfile(), FakeIcc(100000));
    // The XMP packet travels in its own segment only, not again as a Photoshop resource.
    TTif back;
    back.FileName = dst;
    back.LoadFromFile(false, false);
    EXPECT_NE(back.IPTCResources.FindResource(kResourceIptc), nullptr);
    EXPECT_EQ(back.IPTCResources.FindResource(kResourceXmp), nullptr);
    EXPECT_TRUE(back.HasXmp());
}

TEST(CarryMetadata, XmpOnlyAndIccOnlySources) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string xmp = dir.file("x.jpg"), icc = dir.file("i.jpg"), dst = dir.file("d.jpg"), p = dir.file("p.icc");
    Sh("convert -size 8x8 xc:red -strip '" + xmp + "' && cp '" + xmp + "' '" + icc + "'");
    Sh("exiftool -q -overwrite_original -XMP:Title=OnlyXmp '" + xmp + "'");
    WriteFileAtomic(p, FakeIcc(5000));
    Sh("exiftool -q -overwrite_original '-ICC_Profile<=" + p + "' '" + icc + "'");
    // The target is made anew for each source, so nothing carried in the first round can satisfy
    // the checks of the second.
    for (const std::string& src : {xmp, icc}) {
        Sh("convert -size 8x8 xc:blue -strip '" + dst + "'");
        Sh(ToolPath() + " carry '" + src + "' '" + dst + "'");
        if (src == xmp) {
            EXPECT_EQ(Exiftool("-XMP:Title", dst), "OnlyXmp");
        } else {
            EXPECT_EQ(Sh("exiftool -b -ICC_Profile '" + dst + "' | md5sum"), Sh("md5sum < '" + p + "'"));
        }
        // No Exif segment that would hold only an empty TIFF header.
        for (const auto& s : vx::testing::JpegSegments(ReadFileBytes(dst)))
            EXPECT_FALSE(vx::testing::IsExifSegment(ReadFileBytes(dst), s));
    }
}

TEST(CarryMetadata, XmpPacketFillingItsSegmentStillFits) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string src = dir.file("s.jpg"), dst = dir.file("d.jpg");
    Sh("convert -size 8x8 xc:red -strip '" + src + "'");
    // A packet with LF line ends and padding that fills the APP1 segment to the last byte.
    const std::string id("http://ns.adobe.com/xap/1.0/\0", 29);
    std::string head =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>AtTheLimit</rdf:li></rdf:Alt></dc:title>\n"
        "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n";
    const std::string tail = "<?xpacket end='w'?>";
    // The 16-bit segment length counts its own two bytes, so 65535 leaves 65533 for the payload.
    // The loop adds lines of 101 bytes while one more still fits together with the 19-byte tail.
    // That leaves a gap of 0 to 100 bytes, which the next statement fills with spaces before the
    // tail.
    std::string payload = id + head;
    while (payload.size() + 101 + tail.size() <= 65533) payload += std::string(100, ' ') + "\n";
    payload += std::string(65533 - payload.size() - tail.size(), ' ') + tail;
    ASSERT_EQ(payload.size(), 65533u);
    auto j = ReadFileBytes(src);
    // The length FF FF is 65535: the 65533 bytes of payload plus the two bytes of the length
    // itself.
    std::vector<uint8_t> seg = {0xFF, 0xE1, 0xFF, 0xFF};
    seg.insert(seg.end(), payload.begin(), payload.end());
    // The segment goes in behind the two-byte start-of-image marker, ahead of the segments the
    // file already has.
    j.insert(j.begin() + 2, seg.begin(), seg.end());
    WriteFileAtomic(src, j);
    // Exiftool must be able to read the hand-made segment first, so that a failure further down
    // points to the writing and not to the setup.
    ASSERT_EQ(Exiftool("-XMP:Title", src), "AtTheLimit");

    Sh("convert -size 8x8 xc:blue -strip '" + dst + "'");
    TTif doc;
    doc.FileName = src;
    doc.LoadFromFile(false, false);
    ASSERT_TRUE(doc.WriteMetadataToFile(dst));
    // A block that was left out would be reported as a note, so an empty list means the full
    // packet went in.
    EXPECT_TRUE(doc.WriteNotes().empty());
    EXPECT_EQ(Exiftool("-XMP:Title", dst), "AtTheLimit");
    // The user's own file is rewritten too, instead of being refused.
    EXPECT_TRUE(doc.SaveMetadata());
    EXPECT_EQ(Exiftool("-XMP:Title", src), "AtTheLimit");
}

// UTF-16 packets were corrupted by the CR LF re-join of their lines; a packet in another encoding is read
// as text, carried as its own bytes while unchanged, and written as UTF-8 once changed.
TEST(CarryMetadata, XmpPacketInAnotherEncodingIsReadAndCarriedWhole) {
    if (!HaveJudges()) GTEST_SKIP();
    const std::string lines[] = {"<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>",
                                 "<x:xmpmeta xmlns:x='adobe:ns:meta/'>",
                                 "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>",
                                 "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'",
                                 " xmp:Rating='3' xmp:Label='caf\xC3\xA9'/>",
                                 "</rdf:RDF>",
                                 "</x:xmpmeta>",
                                 "<?xpacket end='w'?>"};
    std::string utf8;
    for (const auto& l : lines) utf8 += l + "\n";
    // Encodes the packet again with 2 or 4 bytes a character, in either byte order. The mark
    // U+FEFF with two bytes a character comes out as FE FF when big is set, because the shifts are
    // 8 and then 0, and as FF FE otherwise. No character lies above U+FFFF, so UTF-16 needs no
    // surrogate pairs.
    auto wide = [&](bool big, int unit) {
        std::string out;
        size_t pos = 0;
        while (pos < utf8.size()) {
            // The packet is ASCII but for the mark and one e with an accent.
            uint32_t c = static_cast<uint8_t>(utf8[pos]);
            // EF starts the three-byte mark and C3 the two-byte accented e. The position moves
            // past the whole sequence, so its later bytes are not taken for characters of their
            // own.
            if (c == 0xEF)
                c = 0xFEFF, pos += 3;
            else if (c == 0xC3)
                c = 0xE9, pos += 2;
            else
                ++pos;
            for (int k = 0; k < unit; ++k) out += static_cast<char>(c >> (8 * (big ? unit - 1 - k : k)));
        }
        return out;
    };
    // Windows-1252 has no code for the byte-order mark, so the mark is taken out of the begin
    // attribute, and the accented e shrinks from two bytes to the single byte E9.
    std::string latin1 = utf8;
    latin1.replace(latin1.find("\xEF\xBB\xBF"), 3, "");
    latin1.replace(latin1.find("\xC3\xA9"), 2, "\xE9");
    // The lengths of the leading marks are given explicitly because the UTF-32 mark contains zero
    // bytes, at which a plain C string would end.
    struct Case {
        const char* name;
        std::string packet;
    } cases[] = {
        {"UTF-16LE", std::string("\xFF\xFE", 2) + wide(false, 2)},
        {"UTF-16BE", std::string("\xFE\xFF", 2) + wide(true, 2)},
        {"UTF-16BE without a mark", wide(true, 2)},
        {"UTF-32LE", std::string("\xFF\xFE\0\0", 4) + wide(false, 4)},
        {"Windows-1252", latin1},
    };
    // The identifier is 28 characters and a closing zero byte. The explicit length of 29 keeps
    // that zero, which separates it from the packet.
    const std::string id("http://ns.adobe.com/xap/1.0/\0", 29);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string src = dir.file("s.jpg"), dst = dir.file("d.jpg"), changed = dir.file("c.jpg");
        Sh("convert -size 8x8 xc:red -strip '" + src + "' && convert -size 8x8 xc:blue -strip '" + dst + "' && cp '" +
           dst + "' '" + changed + "'");
        auto j = ReadFileBytes(src);
        const std::string payload = id + c.packet;
        // JPEG lengths are stored high byte first and include their own two bytes. A payload of
        // 600 bytes would give 602, or 0x025A, written as 02 5A; the second cast keeps only the
        // low eight bits.
        std::vector<uint8_t> seg = {0xFF, 0xE1, static_cast<uint8_t>((payload.size() + 2) >> 8),
                                    static_cast<uint8_t>(payload.size() + 2)};
        seg.insert(seg.end(), payload.begin(), payload.end());
        j.insert(j.begin() + 2, seg.begin(), seg.end());
        WriteFileAtomic(src, j);

        TTif doc;
        doc.FileName = src;
        doc.LoadFromFile(false, false);
        // The text is UTF-8 whatever the encoding of the packet, so the accented e is looked for
        // as C3 A9 in all five cases.
        EXPECT_NE(doc.XMPText().find("xmp:Label='caf\xC3\xA9'"), std::string::npos) << doc.XMPText();
        ASSERT_TRUE(doc.WriteMetadataToFile(dst));
        const auto written = ReadFileBytes(dst);
        // The search skips the four bytes of marker and length and needs the identifier and the
        // packet in one unbroken run. A packet that had been decoded and encoded again would not
        // match.
        EXPECT_NE(std::search(written.begin(), written.end(), seg.begin() + 4, seg.end()), written.end())
            << "the packet's own bytes";
        if (c.name != std::string("UTF-16BE without a mark")) {  // exiftool wants the mark to read UTF-16
            EXPECT_EQ(Exiftool("-XMP:Rating", src), "3");
            EXPECT_EQ(Exiftool("-XMP:Rating -XMP:Label", dst), Exiftool("-XMP:Rating -XMP:Label", src));
            EXPECT_EQ(Warnings(dst), Warnings(src));
        }

        // The lines are edited directly and no setter is called, so the writer has to find out by
        // itself that the text differs from the packet it loaded. The pattern and its replacement
        // are both 14 characters long.
        for (auto& l : doc.XMPData)
            if (auto at = l.find("xmp:Rating='3'"); at != std::string::npos) l.replace(at, 14, "xmp:Rating='4'");
        ASSERT_TRUE(doc.WriteMetadataToFile(changed));
        EXPECT_EQ(Exiftool("-XMP:Rating -XMP:Label", changed), "4\ncaf\xC3\xA9");
        // The message is built only when the check fails, and then the set has a first element to
        // print.
        EXPECT_TRUE(Warnings(changed).empty()) << *Warnings(changed).begin();
    }
}

// The new picture is 32x24 and the source 64x48, so the size shows that the pixels come from the
// graphic, while the camera make and the keywords can only come from the document.
TEST(CarryMetadata, SavingAPictureWithMetadataWritesBoth) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string src = dir.file("s.jpg"), dst = dir.file("framed.jpg");
    MakeSource(dir, src);
    TTif doc;
    doc.FileName = src;
    doc.LoadFromFile(false, false);
    TJpegGraphic picture;
    picture.NewImage(32, 24, ifTrueColor);
    EXPECT_TRUE(doc.SaveGraphicWithMetadata(picture, dst));
    EXPECT_EQ(Exiftool("-ImageSize", dst), "32x24");
    EXPECT_EQ(Exiftool("-Make", dst), "Canon");
    EXPECT_EQ(Exiftool("-Keywords", dst), "sea, sky");
}

// A profile that does not match the target's colour space is left out and gives one note, but the
// call still succeeds and the Exif data is written. Leaving out one block does not count as
// failure when carrying into another file.
TEST(CarryMetadata, GrayPictureGetsNoRgbProfile) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string src = dir.file("s.jpg"), dst = dir.file("g.jpg");
    MakeSource(dir, src);
    Sh("convert -size 8x8 xc:gray -colorspace Gray -strip '" + dst + "'");
    TTif doc;
    doc.FileName = src;
    doc.LoadFromFile(false, false);
    EXPECT_TRUE(doc.WriteMetadataToFile(dst));
    EXPECT_EQ(Exiftool("-ICC_Profile -b", dst), "");
    ASSERT_EQ(doc.WriteNotes().size(), 1u);
    EXPECT_NE(doc.WriteNotes()[0].find("colour space"), std::string::npos);
    EXPECT_EQ(Exiftool("-Make", dst), "Canon");
}

// The counterpart of the gray picture test: here too the profile does not match the RGB picture,
// but it was already in the file. Saving a document to its own file must keep it byte for byte.
TEST(SaveMetadata, OwnFileKeepsAProfileOfAnotherColourSpace) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string file = dir.file("lab.jpg"), icc = dir.file("lab.icc");
    const auto profile = FakeIcc(3000, "Lab ");
    WriteFileAtomic(icc, profile);
    Sh("convert -size 8x8 xc:red '" + file + "'");
    Sh("exiftool -q -overwrite_original -Make=Canon '-ICC_Profile<=" + icc + "' '" + file + "'");
    TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    ASSERT_EQ(doc.GetIccProfile(), profile);
    ASSERT_TRUE(doc.SaveMetadata());
    EXPECT_EQ(Sh("exiftool -b -ICC_Profile '" + file + "' | md5sum"), Sh("md5sum < '" + icc + "'"));
}

// Strip offsets name positions in the TIFF they came from and would mean nothing inside a JPEG, so
// they must go while the descriptive tags stay. Model and ISO are both checked because they come
// from different directories, the main one and the Exif one.
TEST(CarryMetadata, TiffSourceLosesItsImageDataPointers) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string tif = dir.file("s.tif"), dst = dir.file("d.jpg");
    Sh("convert -size 16x16 xc:red -compress none '" + tif + "'");
    Sh("exiftool -q -overwrite_original -Make=Nikon -Model=Scan -ISO=200 '" + tif + "'");
    Sh("convert -size 16x16 xc:red -strip '" + dst + "'");
    Sh(ToolPath() + " carry '" + tif + "' '" + dst + "'");
    EXPECT_EQ(Exiftool("-Model", dst), "Scan");
    EXPECT_EQ(Exiftool("-ISO", dst), "200");
    EXPECT_EQ(Exiftool("-StripOffsets", dst), "");
    for (const auto& w : Warnings(dst)) {
        EXPECT_EQ(w.find("not allowed"), std::string::npos) << w;
        EXPECT_EQ(w.find("Strip"), std::string::npos) << w;
    }
}

TEST(SaveMetadata, JpegRewriteKeepsOrderAndPicture) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string file = dir.file("own.jpg");
    Sh("convert -size 32x32 xc:red '" + file + "'");
    Sh("exiftool -q -overwrite_original -Make=Canon -Keywords=one '" + file + "'");
    // APP0, APP1 Exif, APP13 -> APP1 Exif, APP0, APP13 after the rewrite.
    auto before = ReadFileBytes(file);
    auto order = SegmentOrder(before);
    ASSERT_EQ(order[0], "E0");
    TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    // The entry can be used without a null check because exiftool has just written a keyword. The
    // comma in the new value separates two keywords, which exiftool then lists as "one, two".
    TTifTag& kw = *doc.IPTCIFD.FindTag(25);
    kw.SetValue("one,two");
    ASSERT_TRUE(doc.SaveMetadata());
    auto after = ReadFileBytes(file);
    order = SegmentOrder(after);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3), (std::vector<std::string>{"E1", "E0", "ED"}));
    EXPECT_EQ(CodedData(after), CodedData(before));
    EXPECT_EQ(Exiftool("-Keywords", file), "one, two");
    // A save also puts the program's own name into the Software tag, which is why the Values
    // helper above ignores that tag.
    EXPECT_EQ(Exiftool("-Software", file), MetadataSoftwareName());
    EXPECT_TRUE(Warnings(file).empty() || Warnings(file) == Lines(RunCommand("true")));
    // Nothing else is left in the folder.
    int files = 0;
    // The source is made without helper files here, so any second file would be a temporary one
    // left by the save.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

// The file with every APP1 segment (Exif and XMP) written twice in a row.
std::vector<uint8_t> WithApp1Twice(const std::vector<uint8_t>& j) {
    // The two bytes of the start-of-image marker come first, then the segments one by one. A
    // segment takes its length plus two bytes, because the length does not include the marker: one
    // at position 2 with length 16 ends before position 20. From there rest points to the first
    // byte not yet copied.
    std::vector<uint8_t> out(j.begin(), j.begin() + 2);
    size_t rest = 2;
    for (const auto& s : vx::testing::JpegSegments(j)) {
        // A scan header or a segment without a length ends the walk. Everything from that point on
        // is copied below in one piece.
        if (s.code == 0xDA || s.length == 0) break;
        const auto from = j.begin() + static_cast<long>(s.at), to = from + 2 + static_cast<long>(s.length);
        out.insert(out.end(), from, to);
        if (s.code == 0xE1) out.insert(out.end(), from, to);
        rest = s.at + 2 + s.length;
    }
    out.insert(out.end(), j.begin() + static_cast<long>(rest), j.end());
    return out;
}

// Exif and XMP share the marker E1 and differ only in the identifier that follows the marker and
// the length, four bytes in. The length is tested first, so that the comparison stays inside the
// segment.
int CountApp1(const std::vector<uint8_t>& j, const std::string& id) {
    int n = 0;
    for (const auto& s : vx::testing::JpegSegments(j))
        if (s.code == 0xE1 && s.length >= id.size() + 2 &&
            std::string(j.begin() + static_cast<long>(s.at) + 4, j.begin() + static_cast<long>(s.at + 4 + id.size())) == id)
            ++n;
    return n;
}

TEST(SaveMetadata, DuplicateExifAndXmpSegmentsAreReplacedNotKept) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string src = dir.file("src.jpg"), dst = dir.file("dst.jpg");
    Sh("convert -size 16x16 xc:red '" + src + "' && cp '" + src + "' '" + dst + "'");
    Sh("exiftool -q -overwrite_original -Make=Canon -XMP:Title=New '" + src + "'");
    Sh("exiftool -q -overwrite_original -Make=Old -Model=Stale -XMP:Title=Old '" + dst + "'");
    // The Exif identifier ends in two zero bytes and needs its explicit length. The XMP one is
    // given without its closing zero, which is enough because CountApp1 compares only the start.
    const std::string exifId("Exif\0\0", 6), xmpId = "http://ns.adobe.com/xap/1.0/";
    auto doubled = WithApp1Twice(ReadFileBytes(dst));
    ASSERT_EQ(CountApp1(doubled, exifId), 2);
    ASSERT_EQ(CountApp1(doubled, xmpId), 2);
    WriteFileAtomic(dst, doubled);

    // Carried into a target that has its own (doubled) Exif and XMP.
    TTif doc;
    doc.FileName = src;
    doc.LoadFromFile(false, false);
    ASSERT_TRUE(doc.WriteMetadataToFile(dst));
    auto out = ReadFileBytes(dst);
    EXPECT_EQ(CountApp1(out, exifId), 1);
    EXPECT_EQ(CountApp1(out, xmpId), 1);
    // With -a exiftool prints duplicates too, so an old segment left in the file would add a
    // second value here.
    EXPECT_EQ(Exiftool("-a -Make", dst), "Canon");
    EXPECT_EQ(Exiftool("-a -Title", dst), "New");
    for (const auto& w : Warnings(dst)) EXPECT_EQ(w.find("Duplicate"), std::string::npos) << w;

    // Rewriting the user's own doubled file leaves one of each too.
    WriteFileAtomic(dst, doubled);
    // When the file is its own source, the values must survive while the copies go, so the make is
    // still the old one.
    TTif own;
    own.FileName = dst;
    own.LoadFromFile(false, false);
    ASSERT_TRUE(own.SaveMetadata());
    out = ReadFileBytes(dst);
    EXPECT_EQ(CountApp1(out, exifId), 1);
    EXPECT_EQ(CountApp1(out, xmpId), 1);
    EXPECT_EQ(Exiftool("-a -Make", dst), "Old");
}

TEST(SaveMetadata, PhotoshopResourcesSpreadOverTwoSegmentsAreReadAndWrittenWhole) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string file = dir.file("many.jpg"), args = dir.file("args");
    Sh("convert -size 16x16 xc:red '" + file + "'");
    std::string list;
    // The keywords are 32 to 35 characters long, 58393 in all. IPTC adds a five-byte header to
    // each, which makes 66893 bytes, just above the 65533 that one segment can hold.
    for (int i = 1; i <= 1700; ++i) list += "-Keywords=keyword_" + std::to_string(i) + "_with_some_length_to_it\n";
    WriteFileAtomic(args, std::vector<uint8_t>(list.begin(), list.end()));
    Sh("exiftool -q -m -overwrite_original -@ '" + args + "' '" + file + "'");
    auto countApp13 = [](const std::vector<uint8_t>& j) {
        int n = 0;
        for (const auto& s : vx::testing::JpegSegments(j)) n += s.code == 0xED;
        return n;
    };
    const auto original = ReadFileBytes(file);
    ASSERT_EQ(countApp13(original), 2) << "exiftool continues the list in a second segment";
    const std::string keywords = Exiftool("-Keywords", file);

    TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    const TTifTag* kw = doc.IPTCIFD.FindTag(25);
    ASSERT_NE(kw, nullptr);
    // The last keyword lies in the second segment, so finding it shows that the two parts were
    // joined before they were parsed.
    EXPECT_NE(std::string(kw->Data().begin(), kw->Data().end()).find("keyword_1700_"), std::string::npos);

    // Rewritten unchanged: every keyword survives, split over segments each within the limit.
    ASSERT_TRUE(doc.SaveMetadata());
    EXPECT_EQ(Exiftool("-Keywords", file), keywords);
    // The writer may divide the list at other places than exiftool does, so the count is only
    // bounded from below.
    EXPECT_GE(countApp13(ReadFileBytes(file)), 2);
    EXPECT_TRUE(Warnings(file).empty()) << *Warnings(file).begin();

    // Stripped: no continuation segment is left behind.
    WriteFileAtomic(file, original);
    // The first save has rewritten the file, so the original bytes are put back and loaded into
    // the same document, which must drop what it held before.
    doc.LoadFromFile(false, false);
    ASSERT_TRUE(doc.RemoveIptc());
    ASSERT_TRUE(doc.SaveMetadata());
    EXPECT_EQ(countApp13(ReadFileBytes(file)), 0);
    EXPECT_TRUE(Warnings(file).empty()) << *Warnings(file).begin();
}

TEST(SaveMetadata, PhotoshopSegmentItCannotReadIsNotRewritten) {
    TempDir dir;
    const std::string file = dir.file("odd.jpg");
    // A Photoshop segment with a known resource (1005) and then bytes that are no resource at all.
    const std::string known = std::string("8BIM\x03\xed\0\0\0\0\0\x04", 12) + "\x01\x02\x03\x04";
    // Three endings follow the valid resource: nothing, text that is no resource, and four zero
    // bytes. Zeros count as padding and must not block a save; only the text may. The resource
    // number 1005 is stored as 03 ED.
    for (const std::string& tail : {std::string(), std::string("XXXXjunk"), std::string(4, '\0')}) {
        const std::string payload = std::string("Photoshop 3.0\0", 14) + known + tail;
        std::vector<uint8_t> j = {0xFF, 0xD8, 0xFF, 0xED, static_cast<uint8_t>((payload.size() + 2) >> 8),
                                  static_cast<uint8_t>(payload.size() + 2)};
        j.insert(j.end(), payload.begin(), payload.end());
        // A scan header with an empty body, two bytes of data and the end marker are enough to
        // make the file a JPEG for the loader and the writer.
        j.insert(j.end(), {0xFF, 0xDA, 0x00, 0x02, 0x11, 0x22, 0xFF, 0xD9});
        WriteFileAtomic(file, j);
        TTif doc;
        doc.FileName = file;
        doc.LoadFromFile(false, false);
        ASSERT_NE(doc.IPTCResources.FindResource(1005), nullptr);
        const bool junk = tail.find('X') != std::string::npos;
        // The refusal is a false return, not an exception, and it comes before anything is
        // written.
        EXPECT_EQ(doc.SaveMetadata(), !junk) << "tail of " << tail.size();
        if (junk) {
            EXPECT_EQ(ReadFileBytes(file), j) << "what it cannot read, it leaves alone";
        } else {
            TTif back;
            back.FileName = file;
            back.LoadFromFile(false, false);
            ASSERT_NE(back.IPTCResources.FindResource(1005), nullptr);
            EXPECT_EQ(back.IPTCResources.FindResource(1005)->Data, (std::vector<uint8_t>{1, 2, 3, 4}));
        }
    }
}

TEST(SaveMetadata, PsdWhoseResourceSectionRunsPastTheEndIsLeftAlone) {
    TempDir dir;
    const std::string file = dir.file("short.psd");
    std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1};
    psd.resize(26, 0);
    psd.insert(psd.end(), {0, 0, 0, 0});        // no colour-mode data
    psd.insert(psd.end(), {0, 0, 0x03, 0xE8});  // 1000 bytes of resources claimed
    // This resource takes 16 bytes and 8 bytes of filler follow, so 24 bytes remain where the
    // section claims 1000.
    const std::string res = std::string("8BIM\x03\xed\0\0\0\0\0\x04", 12) + "\x01\x02\x03\x04";
    psd.insert(psd.end(), res.begin(), res.end());
    psd.insert(psd.end(), {9, 9, 9, 9, 9, 9, 9, 9});
    WriteFileAtomic(file, psd);
    TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    // Loading puts up with the short section and only saving throws, since a rewrite would have to
    // know where the section ends.
    EXPECT_THROW(doc.SaveMetadata(), EMetadataError);
    EXPECT_EQ(ReadFileBytes(file), psd);
}

TEST(SaveMetadata, ExifSegmentItCannotReadIsNotRewritten) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string good = dir.file("good.jpg"), file = dir.file("odd.jpg");
    Sh("convert -size 8x8 xc:red '" + good + "'");
    Sh("exiftool -q -overwrite_original -Make=Canon '" + good + "'");
    const auto base = ReadFileBytes(good);
    // An unreadable Exif segment first (a bad byte-order mark, a directory beyond the block), the file's
    // real one behind it.
    for (const std::string& tiff : {std::string("XX*\0\x08\0\0\0", 8), std::string("II*\0\0\0\xff\x7f", 8)}) {
        // The first block fails on its byte-order mark. The second has a valid header, but its
        // directory offset reads as 0x7FFF0000 in little-endian order, far beyond the block. The
        // payload is 24 bytes, so the segment length is 26 and its high byte can be a fixed zero.
        const std::string payload = std::string("Exif\0\0", 6) + tiff + "more bytes";
        std::vector<uint8_t> j(base.begin(), base.begin() + 2);
        j.insert(j.end(), {0xFF, 0xE1, 0, static_cast<uint8_t>(payload.size() + 2)});
        j.insert(j.end(), payload.begin(), payload.end());
        j.insert(j.end(), base.begin() + 2, base.end());
        WriteFileAtomic(file, j);
        TTif doc;
        doc.FileName = file;
        doc.LoadFromFile(true, false);
        EXPECT_FALSE(doc.SaveMetadata());
        EXPECT_EQ(ReadFileBytes(file), j) << "neither Exif segment is lost";
    }
}

TEST(SaveMetadata, RefusesWhatWouldLoseData) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string file = dir.file("big.jpg");
    Sh("convert -size 16x16 xc:red '" + file + "'");
    Sh("exiftool -q -overwrite_original -Make=Canon -Artist=Me -ExposureTime=1/10 '" + file + "'");
    const auto original = ReadFileBytes(file);

    // A quick document is never written back over its own file.
    TTif quick;
    quick.FileName = file;
    // The second argument makes the document a quick one. Its save returns false without touching
    // the file, even though nothing was edited.
    quick.LoadFromFile(false, true);
    EXPECT_FALSE(quick.SaveMetadata());
    EXPECT_EQ(ReadFileBytes(file), original);

    // An Exif block that cannot fit even without thumbnail and maker notes: the file stays as it was.
    TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    TTifTag& huge = *doc.ExifIFD.Tags.Add();
    huge.TagNumber = 37510;
    huge.DataFormat = tdfUndefined;
    // One value of 70000 bytes is already larger than a whole segment, so no choice of what to
    // drop can make the block fit.
    huge.SetData(std::vector<uint8_t>(70000, 'x'));
    EXPECT_THROW(doc.SaveMetadata(), EMetadataError);
    EXPECT_EQ(ReadFileBytes(file), original);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file is left";

    // Carried into another file, it is left out and reported; the picture is still written.
    const std::string other = dir.file("other.jpg");
    Sh("convert -size 16x16 xc:blue -strip '" + other + "'");
    EXPECT_TRUE(doc.WriteMetadataToFile(other));
    EXPECT_FALSE(doc.WriteNotes().empty());
    // The whole Exif block is left out, not just the oversized entry, so the make is missing too.
    EXPECT_EQ(Exiftool("-Make", other), "");

    // A big thumbnail goes first so that the Exif block fits.
    doc.ExifIFD.Tags.Remove(37510);
    // The identifier and the TIFF header take 14 bytes, which with the 65500 of the thumbnail
    // leaves 19 of the 65533: not enough for even two directory entries of 12 bytes. The next line
    // turns the first two bytes into FF D8, the start of a JPEG.
    doc.IFDs.Add()->Thumbnail = std::vector<uint8_t>(65500, 0xFF);
    doc.IFDs[1].Thumbnail[1] = 0xD8;
    EXPECT_TRUE(doc.WriteMetadataToFile(other));
    EXPECT_EQ(Exiftool("-Make", other), "Canon");
    ASSERT_EQ(doc.WriteNotes().size(), 1u);
    EXPECT_NE(doc.WriteNotes()[0].find("thumbnail"), std::string::npos);
}

TEST(SaveMetadata, TiffInPlaceAndPsd) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string tif = dir.file("t.tif");
    Sh("convert -size 16x16 gradient:red-blue -compress none '" + tif + "'");
    // The hash is taken over decoded pixels and not over the file, because the file itself is
    // expected to change.
    const std::string pixels = Sh("convert '" + tif + "' rgb:- | md5sum");
    const auto tifWarnings = Warnings(tif);
    // The first round has to add the artist entry, and the second finds the one saved before and
    // changes it. This also shows that a file which has already been extended once can be loaded
    // and extended again.
    for (int round = 0; round < 2; ++round) {
        const auto size = ReadFileBytes(tif).size();
        TTif doc;
        doc.FileName = tif;
        doc.LoadFromFile(false, false);
        TTifTag* found = doc.IFDs[0].FindTag(315);
        TTifTag& artist = found ? *found : *doc.IFDs[0].Tags.Add();
        artist.TagNumber = 315;
        artist.DataFormat = tdfAsciiString;
        artist.SetValue("Round " + std::to_string(round));
        ASSERT_TRUE(doc.SaveMetadata());
        EXPECT_GT(ReadFileBytes(tif).size(), size) << "new directories are appended";
        EXPECT_EQ(Exiftool("-Artist", tif), "Round " + std::to_string(round));
        EXPECT_EQ(Sh("convert '" + tif + "' rgb:- | md5sum"), pixels);
        for (const auto& w : Warnings(tif)) EXPECT_TRUE(tifWarnings.count(w)) << "new warning: " << w;
    }

    const std::string psd = dir.file("p.psd"), jpg = dir.file("p.jpg");
    // The keyword is written to a JPEG, and convert carries it over into the PSD, so the document
    // finds an IPTC entry to change there.
    Sh("convert -size 8x8 xc:red '" + jpg + "' && exiftool -q -overwrite_original -Keywords=old '" + jpg +
       "' && convert '" + jpg + "' '" + psd + "'");
    const std::string psdPixels = Sh("convert '" + psd + "[0]' rgb:- | md5sum");
    TTif doc;
    doc.FileName = psd;
    doc.LoadFromFile(false, false);
    doc.IPTCIFD.FindTag(25)->SetValue("new,newer");
    ASSERT_TRUE(doc.SaveMetadata());
    EXPECT_EQ(Exiftool("-Keywords", psd), "new, newer");
    EXPECT_EQ(Sh("convert '" + psd + "[0]' rgb:- | md5sum"), psdPixels);
}

TEST(SaveMetadata, IndexedPsdKeepsItsColourTableAndPixels) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string psd = dir.file("pal.psd");
    Sh("convert -size 8x8 gradient:red-blue -type Palette -colors 8 '" + psd + "'");
    const auto before = ReadFileBytes(psd);
    ASSERT_GE(before.size(), 30u + 768u);
    // The length of the colour-mode data follows the 26-byte header. The number 768 is stored as
    // 00 00 03 00, which a little-endian read turns into 0x00030000.
    ASSERT_EQ(GetLE32(before.data() + 26), 0x00030000u) << "768 bytes of colour-mode data, big-endian";
    const std::string pixels = Sh("convert '" + psd + "[0]' rgb:- | md5sum");
    TTif doc;
    doc.FileName = psd;
    doc.LoadFromFile(false, false);
    TTifTag& kw = *doc.IPTCIFD.Tags.Add();
    kw.TagNumber = 25;
    kw.DataFormat = tdfAsciiString;
    kw.SetValue("indexed");
    ASSERT_TRUE(doc.SaveMetadata());
    const auto after = ReadFileBytes(psd);
    // The range is 798 bytes: 26 of header, 4 of length and 768 of colour table. The new keyword
    // belongs in the resource section behind it, so nothing before that point may change.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 30 + 768, after.begin())) << "header and colour table";
    EXPECT_EQ(Exiftool("-Keywords", psd), "indexed");
    EXPECT_EQ(Sh("convert '" + psd + "[0]' rgb:- | md5sum"), pixels);
}

TEST(SaveMetadata, TiffOfFourGigabytesIsRefusedUntouched) {
    TempDir dir;
    const std::string tif = dir.file("huge.tif");
    vx::testing::TiffBytes ii(false);
    WriteFileAtomic(tif, ii.Build({vx::testing::TDir{{ii.Ascii(271, "Big"), ii.Short(256, {1})}}}));
    std::error_code ec;
    // TIFF offsets have 32 bits, so at 2^32 bytes a directory appended to the end can no longer be
    // pointed to. The small valid file is stretched to exactly that size, the first one that is
    // too large.
    std::filesystem::resize_file(tif, 0x100000000LL, ec);  // sparse: no disk space is used
    if (ec) GTEST_SKIP() << "no sparse files here";
    TTif doc;
    doc.FileName = tif;
    doc.LoadFromFile(false, false);
    // The tags at the start of the file still load, so the exception below comes from saving and
    // not from a failed load.
    ASSERT_EQ(doc.GetCameraMake(), "Big");
    EXPECT_THROW(doc.SaveMetadata(), EMetadataError);
    EXPECT_EQ(std::filesystem::file_size(tif), 0x100000000ULL);
}

TEST(RemoveGroups, StripLeavesNoExifIptcOrGps) {
    if (!HaveJudges()) GTEST_SKIP();
    TempDir dir;
    const std::string file = dir.file("s.jpg");
    MakeSource(dir, file);
    Sh(ToolPath() + " strip '" + file + "'");
    // Naming several tags at once and expecting no output at all covers the main, Exif, GPS, IPTC
    // and thumbnail data in one check.
    EXPECT_EQ(Exiftool("-Make -Model -GPSLatitude -Keywords -ThumbnailLength -ExposureTime", file), "");
    EXPECT_EQ(Exiftool("-XMP:Title", file), "Hello") << "XMP is not one of the stripped groups";

    TTif doc;
    TTifTag& kw = *doc.IPTCIFD.Tags.Add();
    kw.TagNumber = 25;
    kw.DataFormat = tdfAsciiString;
    kw.SetValue("x");
    // The return value says whether there was anything to remove. This document was never loaded
    // and holds a single keyword, so Exif gives false, and IPTC gives true once and then false.
    EXPECT_FALSE(doc.RemoveExif());
    EXPECT_TRUE(doc.RemoveIptc());
    EXPECT_FALSE(doc.RemoveIptc());
}

}  // namespace
}  // namespace vx
