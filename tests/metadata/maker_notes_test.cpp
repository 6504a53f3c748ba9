// Maker notes read per make and rebuilt when written; exiftool decodes the rebuilt notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "jpeg_wrap.h"
#include "meta_test_util.h"
#include "metadata/tag_dictionary.h"
#include "metadata/tif.h"
#include "testing/temp_dir.h"
#include "tiff_builder.h"

namespace vx {
namespace {

using testing::TDir;
using testing::TEntry;
using testing::TiffBytes;

// A maker-note directory: head bytes, then the entries; out-of-line values follow the directory and their
// offsets are origin + their position inside the note.
std::vector<uint8_t> NoteIfd(bool mm, std::vector<uint8_t> head, const std::vector<TEntry>& entries, uint32_t origin) {
    TiffBytes b(mm);
    std::vector<uint8_t> note = std::move(head);
    // Appends the low n bytes of v in the note's byte order: 3 in two bytes is 00 03 for Motorola
    // and 03 00 for Intel.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) note.push_back(static_cast<uint8_t>(mm ? v >> (8 * (n - 1 - i)) : v >> (8 * i)));
    };
    // Where the first out-of-line value will stand inside the note: head, two bytes of count,
    // twelve per entry and four for the next-directory link. A 12-byte head with three entries
    // gives 12 + 2 + 36 + 4 = 54. It has to be known before the entries are written, because their
    // offsets build on it.
    uint32_t data = static_cast<uint32_t>(note.size()) + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    std::vector<uint8_t> tail;
    put(static_cast<uint32_t>(entries.size()), 2);
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(e.count, 4);
        // TIFF keeps a value of up to four bytes in the entry itself, padded here with zeros at
        // the end. A longer one goes to the tail, and the entry holds origin + data + the tail's
        // length so far; the padding byte below keeps the next value at an even distance from the
        // tail's start.
        if (e.data.size() <= 4) {
            auto f = e.data;
            f.resize(4, 0);
            note.insert(note.end(), f.begin(), f.end());
        } else {
            put(origin + data + static_cast<uint32_t>(tail.size()), 4);
            tail.insert(tail.end(), e.data.begin(), e.data.end());
            if (tail.size() & 1) tail.push_back(0);
        }
    }
    put(0, 4);
    note.insert(note.end(), tail.begin(), tail.end());
    return note;
}

// Gives the first match, or hay.size() when there is none. Callers use the result as an offset
// without checking it, so the needle has to be present.
size_t Find(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    return static_cast<size_t>(std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) - hay.begin());
}

// A document with Make, an Exif directory and the maker note; build(origin) makes the note for a given
// position of the note in the structure (for notes whose offsets count from the TIFF header).
std::vector<uint8_t> Structure(bool mm, const std::string& make,
                               const std::function<std::vector<uint8_t>(uint32_t)>& build) {
    TiffBytes b(mm);
    auto note0 = build(0);
    auto tiff = b.Build(
        {TDir{{b.Ascii(271, make), b.Pointer(34665, 1)}}, TDir{{b.Undefined(37500, note0), b.Short(34855, {400})}}});
    // The note's offsets depend on where it stands, which is known only after the structure is
    // laid out. So it is built once for position 0, found, built again for the real position and
    // copied over the first. This works as long as build gives the same length for both positions.
    size_t at = Find(tiff, note0);
    auto note = build(static_cast<uint32_t>(at));
    std::copy(note.begin(), note.end(), tiff.begin() + static_cast<long>(at));
    return tiff;
}

void Load(TTif& doc, const std::vector<uint8_t>& bytes) {
    TReadOnlyMemoryStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
    doc.LoadFromTiffStream(s, 0, true, false);
}

std::vector<uint8_t> Save(TTif& doc, TTifByteOrder order) {
    TMemoryStream out;
    doc.SaveToTiffStream(out, order, true);
    return out.Bytes();
}

std::string Value(const TTif& doc, int tag) {
    // An absent tag gives a text of its own, so a failed comparison tells it apart from a tag with
    // an empty value.
    const TTifTag* t = doc.ExifMarkerNotesIFD.FindTag(tag);
    return t ? t->RawTagValue() : "<none>";
}

std::vector<uint8_t> CanonNote(bool mm, uint32_t origin) {
    TiffBytes b(mm);
    // Camera settings as cameras write them: the record's byte count first, 46 items in all.
    TEntry settings = b.Short(1, {92, 1, 0, 5});
    // The helper made four items from eight bytes; the record is filled up with zeros to 92 bytes.
    // The count has to be raised by hand to 92 / 2 = 46, or the entry would declare just the first
    // four items and the zeros would stand outside the value.
    settings.data.resize(92, 0);
    settings.count = 46;
    return NoteIfd(mm, {}, {settings, b.Ascii(6, "IMG:EOS JPEG"), b.Long(8, 1234)}, origin);
}

std::vector<uint8_t> FujiNote(uint32_t) {
    TiffBytes b(false);
    // The directory is Intel whatever the surrounding structure is, and the 12 in the head is the
    // head's own length, where the directory begins. Offsets count from the note, so origin is 0
    // and the parameter stays unused.
    std::vector<uint8_t> head = {'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M', 12, 0, 0, 0};
    return NoteIfd(false, head,
                   {b.Undefined(0, {'0', '1', '3', '0'}), b.Ascii(0x1000, "NORMAL "), b.Short(0x1001, {3})}, 0);
}

std::vector<uint8_t> NikonNote() {
    TiffBytes b(true);
    std::vector<uint8_t> note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0};
    // Behind the ten head bytes comes a complete Motorola structure with its own header. Its
    // offsets count from that header, so the note reads the same wherever it stands.
    auto inner = b.Build({TDir{{b.Undefined(1, {'0', '2', '1', '0'}), b.Short(2, {0, 200}), b.Ascii(4, "FINE  ")}}});
    note.insert(note.end(), inner.begin(), inner.end());
    return note;
}

// Four given items and 42 zeros make the 46 values of the settings tag as they read back.
const std::string kSettingsText = "92,1,0,5" + [] {
    std::string s;
    for (int i = 4; i < 46; ++i) s += ",0";
    return s;
}();

TEST(MakerNotes, CanonReadAndRebuiltInBothOrders) {
    for (bool mm : {false, true}) {
        TTif doc;
        Load(doc, Structure(mm, "Canon", [mm](uint32_t o) { return CanonNote(mm, o); }));
        EXPECT_EQ(doc.ExifMarkerNotesIFD.CameraMake, "Canon");
        ASSERT_EQ(doc.ExifMarkerNotesIFD.Tags.Count(), 3);
        EXPECT_EQ(Value(doc, 1), kSettingsText);
        EXPECT_EQ(Value(doc, 6), "IMG:EOS JPEG");
        const std::string shown =
            FormatTagValue(*doc.ExifMarkerNotesIFD.FindTag(1), *FindTagEntryByNumber(CanonTagTable, 1));
        // Finding the text at position 0 means it is a prefix. The first item, 92, is the record's
        // length and has no entry in the list; 1, 0 and 5 behind it become Macro, Self Timer 0 and
        // Super Fine.
        EXPECT_EQ(shown.rfind("INLINE;\"Macro Mode = Macro\",\"Self Timer = 0\",\"Original Quality = Super Fine\",", 0),
                  0u)
            << shown;
        // Together with the outer loop this gives four pairs of read and write order, two of which
        // need the note's numbers turned round.
        for (TTifByteOrder order : {tboIntel, tboMotorola}) {
            TTif back;
            Load(back, Save(doc, order));
            EXPECT_EQ(Value(back, 1), kSettingsText);
            EXPECT_EQ(Value(back, 6), "IMG:EOS JPEG");
            EXPECT_EQ(Value(back, 8), "1234");
        }
    }
}

TEST(MakerNotes, FujifilmOffsetsCountFromTheNote) {
    TTif doc;
    // An Intel note inside a Motorola structure, saved again as Motorola: the directory must keep
    // its own order. Byte 12 is the first of the count, so the check on it below expects 3; in
    // Motorola order 0 would stand there and 3 at byte 13.
    Load(doc, Structure(true, "FUJIFILM", FujiNote));
    EXPECT_EQ(Value(doc, 0x1000), "NORMAL ");
    auto written = Save(doc, tboMotorola);
    TTif back;
    Load(back, written);
    EXPECT_EQ(Value(back, 0x1000), "NORMAL ");
    EXPECT_EQ(Value(back, 0x1001), "3");
    const auto& note = back.ExifIFD.FindTag(37500)->Data();
    EXPECT_EQ(std::string(note.begin(), note.begin() + 8), "FUJIFILM");
    EXPECT_EQ(note[12], 3) << "Intel count at 12";
}

TEST(MakerNotes, NikonType3EmbeddedStructure) {
    TTif doc;
    // The structure around the note is Intel and the inner one Motorola, so the values come out
    // right just when the inner header's order is used: read in the outer order, 200 would be
    // 51200.
    Load(doc, Structure(false, "NIKON CORPORATION", [](uint32_t) { return NikonNote(); }));
    EXPECT_EQ(doc.ExifMarkerNotesIFD.IFDType, "3");
    EXPECT_EQ(Value(doc, 4), "FINE  ");
    EXPECT_EQ(Value(doc, 2), "0,200");
    TTif back;
    Load(back, Save(doc, tboIntel));
    EXPECT_EQ(back.ExifMarkerNotesIFD.IFDType, "3");
    EXPECT_EQ(Value(back, 4), "FINE  ");
    EXPECT_EQ(Value(back, 2), "0,200");
}

TEST(MakerNotes, BrokenNikonInnerStructureCostsOnlyTheNote) {
    // The inner header has 99 where TIFF has 42, so no tags can be read from it. The type is still
    // 3 because the head shows it, and the Exif directory's own tag 34855 must survive.
    std::vector<uint8_t> note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0, 'M', 'M', 0, 99, 0, 0, 0, 8, 0, 0};
    TTif doc;
    EXPECT_NO_THROW(Load(doc, Structure(true, "Nikon", [&](uint32_t) { return note; })));
    EXPECT_EQ(doc.ExifMarkerNotesIFD.IFDType, "3");
    EXPECT_TRUE(doc.ExifMarkerNotesIFD.Tags.Count() == 0);
    EXPECT_NE(doc.ExifIFD.FindTag(34855), nullptr);
}

TEST(MakerNotes, CasioWithoutHeaderWrittenBigEndianAtZero) {
    TiffBytes mm(true);
    // Both values fit into their entries, so the note holds no offsets that could go stale. It is
    // Motorola in an Intel structure, and after an Intel save it must still begin with 0, 2: the
    // count of two entries, high byte first.
    auto note = NoteIfd(true, {}, {mm.Short(1, {1}), mm.Short(2, {3})}, 0);
    TTif doc;
    Load(doc, Structure(false, "CASIO COMPUTER", [&](uint32_t) { return note; }));
    EXPECT_EQ(doc.ExifMarkerNotesIFD.IFDType, "1");
    EXPECT_EQ(Value(doc, 2), "3");
    TTif back;
    Load(back, Save(doc, tboIntel));
    const auto& written = back.ExifIFD.FindTag(37500)->Data();
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(written[0], 0);
    EXPECT_EQ(written[1], 2);
    EXPECT_EQ(Value(back, 2), "3");
}

// Notes this program cannot rebuild or move stay byte for byte at their offset in a block of their own
// order; in the other order their offsets would be stale, so they are left out.
TEST(MakerNotes, NotesThatCannotMoveStayAtTheirOffsetOrAreLeftOut) {
    // type and tags state the expected result of reading alone: a note may give tags, two for the
    // PENTAX row, and still be one that cannot be rebuilt.
    struct Case {
        const char* make;
        std::vector<uint8_t> note;
        const char* type;
        int tags;
    };
    TiffBytes ii(false);
    auto plain = NoteIfd(false, {}, {ii.Short(1, {7}), ii.Ascii(2, "opaque text")}, 0);
    auto seiko = NoteIfd(false, {'E', 'P', 'S', 'O', 'N', 0, 1, 0}, {ii.Ascii(521, "camera id")}, 0);
    Case cases[] = {
        {"Minolta", {'M', 'L', 'Y', '0', 0, 0, 0, 0, 1, 2, 3}, "1", 0},
        {"KONICA MINOLTA", {'+', 'M', '+', 'M', '+', 'M', '+', 'M', 9}, "3", 0},
        {"PENTAX", plain, "", 2},
        {"SEIKO EPSON", seiko, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        TTif doc;
        Load(doc, Structure(false, c.make, [&](uint32_t) { return c.note; }));
        EXPECT_EQ(doc.ExifMarkerNotesIFD.IFDType, c.type);
        EXPECT_EQ(doc.ExifMarkerNotesIFD.Tags.Count(), c.tags);
        const int64_t offset = doc.ExifIFD.FindTag(37500)->ValueOffset;

        const auto same = Save(doc, tboIntel);
        TTif back;
        Load(back, same);
        const TTifTag* kept = back.ExifIFD.FindTag(37500);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->ValueOffset, offset);
        EXPECT_EQ(kept->Data(), c.note);

        TTif other;
        Load(other, Save(doc, tboMotorola));
        EXPECT_EQ(other.ExifIFD.FindTag(37500), nullptr);
        EXPECT_NE(other.ExifIFD.FindTag(34855), nullptr) << "the rest of the directory stays";
    }
    // The bytes that gave two tags under PENTAX give none without a Make: the make decides how a
    // note is read.
    TTif noMake;
    TiffBytes b(false);
    Load(noMake, b.Build({TDir{{b.Pointer(34665, 1)}}, TDir{{b.Undefined(37500, plain)}}}));
    EXPECT_TRUE(noMake.ExifMarkerNotesIFD.Tags.Count() == 0);
}

TEST(MakerNotes, ExiftoolDecodesRebuiltNotes) {
    if (!vx::testing::HaveProgram("exiftool") || !vx::testing::HaveProgram("convert")) GTEST_SKIP();
    vx::testing::TempDir dir;
    const std::string src = dir.file("src.jpg");
    vx::testing::RunCommand("convert -size 32x24 xc:green '" + src + "'");
    const auto jpeg = ReadFileBytes(src);
    struct Case {
        const char* name;
        std::vector<uint8_t> tiff;
        const char* query;
        const char* expected;
    } cases[] = {
        {"canon", Structure(true, "Canon", [](uint32_t o) { return CanonNote(true, o); }),
         "-Canon:CanonImageType -Canon:MacroMode -Canon:FileNumber", "IMG:EOS JPEG\n1\n1234\n"},
        {"fujifilm", Structure(false, "FUJIFILM", FujiNote), "-FujiFilm:Quality -FujiFilm:Sharpness", "NORMAL\n3\n"},
        {"nikon", Structure(true, "NIKON CORPORATION", [](uint32_t) { return NikonNote(); }),
         "-Nikon:Quality -Nikon:ISO", "FINE\n0 200\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTif doc;
        Load(doc, c.tiff);
        // One loaded document is written in both orders, so the first write must not spoil it for
        // the second.
        for (TTifByteOrder order : {tboIntel, tboMotorola}) {
            const std::string dst = dir.file(std::string(c.name) + (order == tboIntel ? "-ii.jpg" : "-mm.jpg"));
            WriteFileAtomic(dst, vx::testing::WithExifTiffBlock(jpeg, Save(doc, order)));
            EXPECT_EQ(vx::testing::RunCommand(std::string("exiftool -s -s -s -n ") + c.query + " '" + dst + "'"),
                      c.expected);
            const std::string warnings = vx::testing::RunCommand("exiftool -validate -warning -a '" + dst + "'");
            EXPECT_EQ(warnings.find("MakerNote"), std::string::npos) << warnings;
        }
    }
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(MakerNotes, StillDecodedAfterTheCarryIntoAFreshJpeg) {
    if (!vx::testing::HaveProgram("exiftool") || !vx::testing::HaveProgram("convert")) GTEST_SKIP();
    vx::testing::TempDir dir;
    const std::string src = dir.file("src.jpg"), dst = dir.file("dst.jpg");
    // The target is stripped, so whatever Canon data exiftool finds in it must have come with the
    // carry.
    vx::testing::RunCommand("convert -size 32x24 xc:green '" + src + "' && convert -size 32x24 xc:red -strip '" + dst +
                            "'");
    WriteFileAtomic(src, vx::testing::WithExifTiffBlock(ReadFileBytes(src), Structure(true, "Canon", [](uint32_t o) {
                                                            return CanonNote(true, o);
                                                        })));
    TTif doc;
    doc.FileName = src;
    doc.LoadFromFile(false, false);
    ASSERT_TRUE(doc.WriteMetadataToFile(dst));
    EXPECT_EQ(vx::testing::RunCommand("exiftool -s -s -s -n -Canon:CanonImageType -Canon:MacroMode '" + dst + "'"),
              "IMG:EOS JPEG\n1\n");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// Notes as cameras lay them out, each for a given position of the note in the structure. trailing: bytes
// that stand right behind the note's count in the structure (its own directories that reach past it).
struct TCameraNote {
    std::vector<uint8_t> note;
    std::vector<uint8_t> trailing;
};

// NULs inside the string are copied, but a plain literal would end at the first one: callers pass
// a std::string with an explicit length, such as 8 for OLYMPUS and its NUL.
std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<uint8_t> CanonFooter(bool mm, uint32_t offset) {
    TiffBytes b(mm);
    // Eight bytes: order mark, 42 and the offset the note was written for. A reader subtracts that
    // offset from the note's present place to learn how far its own offsets are out: written at
    // 100 and standing at 150 means 50.
    auto f = Bytes(mm ? "MM" : "II");
    for (auto part : {b.U16({42}), b.U32({offset})}) f.insert(f.end(), part.begin(), part.end());
    return f;
}

// A Canon note written at `written` and then moved, whole, to `origin` by another program.
TCameraNote MovedCanon(bool mm, uint32_t origin, uint32_t written) {
    // Offsets and footer both use the old place, so they agree with each other but not with where
    // the note stands. The table passes o - 50; in the first pass, with o at 0, that wraps round
    // to a huge number, which does no harm because that pass serves just to find the length and
    // position.
    auto note = CanonNote(mm, written);
    auto footer = CanonFooter(mm, written);
    note.insert(note.end(), footer.begin(), footer.end());
    (void)origin;
    return {note, {}};
}

TCameraNote HeaderRelative(bool mm, std::vector<uint8_t> head, std::vector<TEntry> entries, uint32_t origin) {
    return {NoteIfd(mm, std::move(head), entries, origin), {}};
}

// New Olympus: "OLYMPUS\0", the byte-order mark, version 3; offsets from the note; the Equipment
// directory behind the note's count.
TCameraNote NewOlympus(bool mm) {
    TiffBytes b(mm);
    std::vector<uint8_t> head = Bytes(std::string("OLYMPUS\0", 8) + (mm ? "MM" : "II"));
    auto three = b.U16({3});
    head.insert(head.end(), three.begin(), three.end());
    // The sub-directory's offset is the note's own length, so the note is built twice: first with
    // 0 to measure it, then with the real number. Here that is 12 + 2 + 24 + 4 = 42, as both
    // values fit into their entries.
    TEntry equipment{0x2010, 13, 1, b.U32({0})};
    const TEntry version = b.Undefined(0x0000, Bytes("0100"));
    auto note = NoteIfd(mm, head, {version, equipment}, 0);
    const uint32_t sub = static_cast<uint32_t>(note.size());
    equipment.data = b.U32({sub});
    note = NoteIfd(mm, head, {version, equipment}, 0);
    // Built with the note's length as origin, because the Equipment directory's offsets also count
    // from the start of the note, not from the directory.
    return {note, NoteIfd(mm, {}, {b.Ascii(0x0100, "D4040"), b.Ascii(0x0101, "BH1234567")}, sub)};
}

// Nikon type 3 with its preview directory and picture inside the note or behind its count.
TCameraNote NikonWithPreview(bool mm, bool pastTheNote) {
    TiffBytes b(mm);
    std::vector<uint8_t> picture = {0xFF, 0xD8, 0xFF, 0xDB, 0, 4, 0, 0, 0xFF, 0xD9};
    auto build = [&](uint32_t at) {
        return b.Build(
            {TDir{{b.Ascii(4, "FINE  "), b.Pointer(0x11, 1)}},
             TDir{{b.Short(0x103, {6}), b.Long(0x201, at), b.Long(0x202, static_cast<uint32_t>(picture.size()))}}});
    };
    // The picture goes behind both directories, at the length of the inner structure. That offset
    // counts from the inner header, not from the note, which begins ten bytes earlier.
    auto inner = build(0);
    inner = build(static_cast<uint32_t>(inner.size()));
    inner.insert(inner.end(), picture.begin(), picture.end());
    std::vector<uint8_t> note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0};
    note.insert(note.end(), inner.begin(), inner.end());
    // Both forms hold the same bytes in the same order and differ in the length that the Exif
    // entry gives. In the short form the first 56 bytes are the note and the rest becomes
    // trailing.
    if (!pastTheNote) return {note, {}};
    // The count ends after the first directory; the preview directory and picture follow it.
    const size_t first = 10 + 8 + 2 + 12 * 2 + 4 + 8;  // header, IFD0 and its one out-of-line text
    return {{note.begin(), note.begin() + static_cast<long>(first)},
            {note.begin() + static_cast<long>(first), note.end()}};
}

// The structure of a camera JPEG's Exif block: Make, the Exif directory with the note and, behind it, what
// stands past the note's count.
std::vector<uint8_t> CameraStructure(bool mm, const std::string& make,
                                     const std::function<TCameraNote(uint32_t)>& build) {
    TiffBytes b(mm);
    auto layout = [&](const TCameraNote& n) {
        std::vector<TEntry> exif = {b.Undefined(37500, n.note)};
        // The trailing bytes become the next out-of-line value of the same directory and so land
        // right behind the note. Tag 34855 fits into its entry and puts nothing between them.
        if (!n.trailing.empty()) exif.push_back(b.Undefined(0xEA1C, n.trailing));
        exif.push_back(b.Short(34855, {400}));
        return b.Build({TDir{{b.Ascii(271, make), b.Pointer(34665, 1)}}, TDir{exif}});
    };
    auto first = build(0);
    auto tiff = layout(first);
    // The position found in the first layout holds for the second too, provided that build gives a
    // note of the same length for both positions.
    const uint32_t at = static_cast<uint32_t>(Find(tiff, first.note));
    return layout(build(at));
}

struct TCarry {
    // Keeps the temporary directory beside the results, because the tests go on reading src.jpg
    // and dst.jpg after Carry has returned.
    vx::testing::TempDir dir;
    std::string dst;
    std::vector<std::string> notes;
};

// The main road: the structure in a camera JPEG, read, carried into a freshly encoded one. prepare may
// change the document first.
void Carry(TCarry& c, const std::vector<uint8_t>& tiff, const std::function<void(TTif&)>& prepare = {}) {
    const std::string src = c.dir.file("src.jpg");
    c.dst = c.dir.file("dst.jpg");
    vx::testing::Sh("convert -size 32x24 xc:green -strip '" + src + "' && convert -size 32x24 xc:red -strip '" + c.dst +
                    "'");
    WriteFileAtomic(src, vx::testing::WithExifTiffBlock(ReadFileBytes(src), tiff));
    TTif doc;
    doc.FileName = src;
    doc.LoadFromFile(false, false);
    // Runs between reading and writing, so a test can write the document elsewhere or change how
    // the note may be placed before the carry. An ASSERT that fails in it, or in Carry, ends just
    // that function; the test itself goes on.
    if (prepare) prepare(doc);
    ASSERT_TRUE(doc.WriteMetadataToFile(c.dst));
    c.notes = doc.WriteNotes();
}

std::set<std::string> NewWarnings(const std::string& src, const std::string& dst) {
    // Whole warning texts are compared: one the source already had does not count against the
    // carry, and repeats fall together in the set. Lines with Validate are dropped from the
    // result.
    auto old = vx::testing::Lines(vx::testing::RunCommand("exiftool -validate -warning -a '" + src + "'"), "Warning");
    std::set<std::string> out;
    for (const auto& w :
         vx::testing::Lines(vx::testing::RunCommand("exiftool -validate -warning -a '" + dst + "'"), "Warning"))
        if (!old.count(w) && w.find("Validate") == std::string::npos) out.insert(w);
    return out;
}

struct TNoteCase {
    const char* name;
    const char* make;
    std::function<TCameraNote(bool mm, uint32_t origin)> build;
    const char* query;
    const char* expected;
    int ownTag = -1;  // a tag this program's own reading must show, with its value
    // A null value switches the check off. The tag number is not used for that, and 0 is a real
    // tag in the new olympus row.
    const char* ownValue = nullptr;
};

std::vector<TNoteCase> NoteCases() {
    // Other tests depend on this table: one takes the first row as the Panasonic note, and others
    // look at rows by name, so a row moved or renamed has to be followed there. The expected texts
    // have one line per queried tag, in the order of the query.
    return {
        {"panasonic", "Panasonic",
         [](bool mm, uint32_t o) {
             TiffBytes b(mm);
             return HeaderRelative(mm, Bytes(std::string("Panasonic\0\0\0", 12)),
                                   {b.Short(0x0001, {2}), b.Ascii(0x0051, "LUMIX G VARIO")}, o);
         },
         "-Panasonic:ImageQuality -Panasonic:LensType", "2\nLUMIX G VARIO"},
        {"sony", "SONY",
         [](bool mm, uint32_t o) {
             TiffBytes b(mm);
             return HeaderRelative(mm, Bytes(std::string("SONY DSC \0\0\0", 12)), {b.Ascii(0xb020, "Standard")}, o);
         },
         "-Sony:CreativeStyle", "Standard"},
        {"sanyo", "SANYO Electric Co.,Ltd.",
         [](bool mm, uint32_t o) {
             TiffBytes b(mm);
             return HeaderRelative(mm, Bytes(std::string("SANYO\0\1\0", 8)),
                                   {b.Short(0x0202, {1}), b.Ascii(0x0207, "SANYO 1.02")}, o);
         },
         "-Sanyo:Macro -Sanyo:SoftwareVersion", "1\nSANYO 1.02", 0x0207, "SANYO 1.02"},
        {"canon moved 50 bytes", "Canon", [](bool mm, uint32_t o) { return MovedCanon(mm, o, o - 50); },
         "-Canon:CanonImageType -Canon:FileNumber", "IMG:EOS JPEG\n1234", 6, "IMG:EOS JPEG"},
        {"new olympus", "OLYMPUS IMAGING CORP.", [](bool mm, uint32_t) { return NewOlympus(mm); },
         "-Olympus:MakerNoteVersion -Olympus:CameraType2 -Olympus:SerialNumber", "0100\nD4040\nBH1234567", 0, "0100"},
        {"nikon preview inside", "NIKON CORPORATION", [](bool mm, uint32_t) { return NikonWithPreview(mm, false); },
         "-Nikon:Quality -PreviewIFD:PreviewImageLength", "FINE\n10"},
        {"nikon preview past the note", "NIKON CORPORATION",
         [](bool mm, uint32_t) { return NikonWithPreview(mm, true); }, "-Nikon:Quality -PreviewIFD:PreviewImageLength",
         "FINE\n10"},
        {"old olympus", "OLYMPUS OPTICAL CO.,LTD",
         [](bool mm, uint32_t o) {
             TiffBytes b(mm);
             return HeaderRelative(mm, Bytes(std::string("OLYMP\0\1\0", 8)),
                                   {b.Short(0x0201, {2}), b.Short(0x0202, {0}), b.Ascii(0x0207, "D4040")}, o);
         },
         "-Olympus:Quality -Olympus:Macro -Olympus:CameraType", "2\n0\nD4040", 0x0207, "D4040"},
        {"pentax", "PENTAX Corporation",
         [](bool mm, uint32_t o) {
             TiffBytes b(mm);
             return HeaderRelative(mm, Bytes(std::string("AOC\0", 4) + (mm ? "MM" : "II")),
                                   {b.Short(0x0008, {1}), b.Ascii(0x0229, "1234567")}, o);
         },
         "-Pentax:Quality -Pentax:SerialNumber", "1\n1234567"},
    };
}

// Carried into a fresh JPEG, every note reads back with its values and no new warning, in both orders.
TEST(MakerNotes, CarriedNotesReadBackWithEveryValue) {
    if (!vx::testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or convert is missing";
    for (const TNoteCase& c : NoteCases()) {
        for (bool mm : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (mm ? " MM" : " II"));
            TCarry carry;
            const auto tiff = CameraStructure(mm, c.make, [&](uint32_t o) { return c.build(mm, o); });
            Carry(carry, tiff);
            if (c.ownValue) {
                TTif own;
                Load(own, tiff);
                EXPECT_EQ(Value(own, c.ownTag), c.ownValue);
            }
            const std::string src = carry.dir.file("src.jpg");
            // The source is judged first, so a badly built note shows up here and not as a loss in
            // the carry.
            ASSERT_EQ(vx::testing::Exiftool(std::string("-n ") + c.query, src), c.expected) << "the source itself";
            // Exiftool has to report the shift of 50 for the source, which proves that the row
            // really tests a moved note.
            if (std::string(c.name) == "canon moved 50 bytes")
                EXPECT_NE(vx::testing::RunCommand("exiftool -validate -warning '" + src + "'")
                              .find("Adjusted MakerNotes base by 50"),
                          std::string::npos);
            EXPECT_EQ(vx::testing::Exiftool(std::string("-n ") + c.query, carry.dst), c.expected);
            for (const auto& w : NewWarnings(src, carry.dst)) ADD_FAILURE() << "new warning: " << w;
            // front() is evaluated just when the expectation fails, and then the list holds at
            // least one entry.
            EXPECT_TRUE(carry.notes.empty()) << carry.notes.front();
            // The error stream is joined in because exiv2 writes its complaints there.
            const std::string exiv2 = vx::testing::RunCommand("exiv2 -pa '" + carry.dst + "' 2>&1");
            EXPECT_EQ(exiv2.find("considered invalid"), std::string::npos) << exiv2;
            // The room before a kept note is used: the block grows by little more than the software name.
            EXPECT_LE(vx::testing::ExifTiffBlock(ReadFileBytes(carry.dst)).size(), tiff.size() + 200);
        }
    }
}

// A save to a size first writes the document into a block of its own to measure it, in Intel order: a
// write that cannot take the note takes it out of that write only, not out of the document carried next.
TEST(MakerNotes, WritingTheDocumentElsewhereKeepsItsNoteForTheCarry) {
    if (!vx::testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or convert is missing";
    for (const TNoteCase& c : NoteCases()) {
        for (bool mm : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (mm ? " MM" : " II"));
            TCarry carry;
            Carry(carry, CameraStructure(mm, c.make, [&](uint32_t o) { return c.build(mm, o); }), [&](TTif& doc) {
                // One of the two orders differs from the structure's own, so one write cannot
                // simply keep the note in place. Tag 37500 has to be in the document after both.
                for (TTifByteOrder order : {tboIntel, tboMotorola}) {
                    TMemoryStream block;
                    doc.SaveToTiffStream(block, order, true);
                }
                ASSERT_NE(doc.ExifIFD.FindTag(37500), nullptr);
            });
            EXPECT_EQ(vx::testing::Exiftool(std::string("-n ") + c.query, carry.dst), c.expected);
            EXPECT_TRUE(carry.notes.empty()) << carry.notes.front();
        }
    }
}

// Measuring the block for a save to a size leaves the document as it was: a Motorola note that an Intel
// write would rebuild (losing pointers it cannot follow) is carried afterwards byte for byte as unmeasured.
TEST(MakerNotes, MeasuringTheBlockLeavesTheCarryUnchanged) {
    if (!vx::testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or convert is missing";
    struct Case {
        const char* name;
        const char* make;
        std::function<std::vector<uint8_t>(uint32_t)> note;
        const char* query;
    };
    TiffBytes b(true);
    const std::vector<Case> cases = {
        {"old olympus", "OLYMPUS OPTICAL CO.,LTD",
         [&](uint32_t o) {
             // 999999 points far past the block. A rebuild would drop this entry, while a plain
             // carry keeps the bytes, so a document changed by the measuring shows up as a
             // different block.
             return NoteIfd(true, Bytes(std::string("OLYMP\0\1\0", 8)),
                            {b.Short(0x0201, {2}), b.Ascii(0x0207, "D4040"), b.Long(0x2010, 999999)}, o);
         },
         "-Olympus:Quality -Olympus:CameraType"},
        {"canon", "Canon",
         [&](uint32_t o) {
             auto note = NoteIfd(true, {}, {b.Ascii(6, "IMG:EOS JPEG"), b.Long(8, 1234), b.Long(0x0083, 999999)}, o);
             auto footer = CanonFooter(true, o);
             note.insert(note.end(), footer.begin(), footer.end());
             return note;
         },
         "-Canon:CanonImageType -Canon:FileNumber"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tiff = CameraStructure(true, c.make, [&](uint32_t o) { return TCameraNote{c.note(o), {}}; });
        TCarry plain, measured;
        Carry(plain, tiff);
        // Measured in Intel while the source is Motorola, which is the case that calls for a
        // rebuild. A size over 8 means that more than a bare TIFF header came out.
        Carry(measured, tiff, [](TTif& doc) { EXPECT_GT(doc.TiffBlockSize(tboIntel, true), 8); });
        const std::vector<uint8_t> expected = vx::testing::ExifTiffBlock(ReadFileBytes(plain.dst));
        // Without this, two carries that both wrote nothing would count as equal.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(vx::testing::ExifTiffBlock(ReadFileBytes(measured.dst)), expected);
        EXPECT_EQ(vx::testing::Exiftool(std::string("-n ") + c.query, measured.dst),
                  vx::testing::Exiftool(std::string("-n ") + c.query, plain.dst));
        EXPECT_EQ(measured.notes, plain.notes);
    }
}

TEST(MakerNotes, RebuiltCanonNoteKeepsItsFooterAndDropsPointersOutside) {
    for (bool mm : {false, true}) {
        SCOPED_TRACE(mm ? "MM" : "II");
        TiffBytes b(mm);
        auto build = [&](uint32_t o) {
            // Tags 8 and 0x0083 have the same format, yet 1234 must survive as a plain value and
            // 999999 must go as a pointer that leads nowhere: the tag number tells them apart, not
            // the type.
            auto note = NoteIfd(mm, {}, {b.Ascii(6, "IMG:EOS JPEG"), b.Long(8, 1234), b.Long(0x0083, 999999)}, o);
            auto footer = CanonFooter(mm, o);
            note.insert(note.end(), footer.begin(), footer.end());
            return TCameraNote{note, {}};
        };
        TTif doc;
        Load(doc, CameraStructure(mm, "Canon", build));
        ASSERT_EQ(Value(doc, 6), "IMG:EOS JPEG");
        // The other order: the note cannot stay, so it is rebuilt there.
        TTif back;
        Load(back, Save(doc, mm ? tboIntel : tboMotorola));
        const TTifTag* note = back.ExifIFD.FindTag(37500);
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(Value(back, 6), "IMG:EOS JPEG");
        EXPECT_EQ(Value(back, 8), "1234");
        EXPECT_EQ(back.ExifMarkerNotesIFD.FindTag(0x0083), nullptr) << "points at data that did not travel";
        const auto& bytes = note->Data();
        // Guards the step back of eight bytes below. Those bytes must be a footer in the new order
        // that names the offset where the rebuilt note now stands, not the one it came from.
        ASSERT_GE(bytes.size(), 8u);
        TiffBytes w(!mm);
        EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()),
                  CanonFooter(!mm, static_cast<uint32_t>(note->ValueOffset)));
    }
}

// A thumbnail that is not written takes its directory with it: Compression 6 without 513 and 514 is a
// broken IFD1. The reasons: refused on reading, too large, dropped to fit.
TEST(MakerNotes, ThumbnailDirectoryWithoutItsThumbnailIsNotCarried) {
    if (!vx::testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or convert is missing";
    for (bool mm : {false, true}) {
        SCOPED_TRACE(mm ? "MM" : "II");
        TiffBytes b(mm);
        std::vector<uint8_t> fake(28, 0x55);  // not a JPEG: refused on reading
        auto build = [&](uint32_t at) {
            // The first directory links to the one at index 1, the thumbnail's, and points to the
            // Exif directory at index 2. The thumbnail bytes are appended behind the block, so it
            // is built twice, the second time with its own length as their offset.
            return b.Build({TDir{{b.Ascii(271, "Maker"), b.Pointer(34665, 2)}, 1},
                            TDir{{b.Short(259, {6}), b.Long(513, at), b.Long(514, static_cast<uint32_t>(fake.size()))}},
                            TDir{{b.Short(34855, {200})}}});
        };
        auto tiff = build(0);
        tiff = build(static_cast<uint32_t>(tiff.size()));
        tiff.insert(tiff.end(), fake.begin(), fake.end());
        TCarry carry;
        Carry(carry, tiff);
        EXPECT_EQ(vx::testing::Exiftool("-IFD1:all", carry.dst), "");
        // Shows that the carry did take place, so the empty IFD1 above is no sign of a failed one.
        EXPECT_EQ(vx::testing::Exiftool("-n -ExifIFD:ISO", carry.dst), "200");
        const std::string warnings = vx::testing::RunCommand("exiftool -validate -warning -a '" + carry.dst + "'");
        EXPECT_EQ(warnings.find("IFD1"), std::string::npos) << warnings;
    }
}

// A TIFF changed in place still holds its note: the entry keeps pointing at it, nothing is moved.
TEST(MakerNotes, TiffChangedInPlaceKeepsPointingAtItsOwnNote) {
    vx::testing::TempDir dir;
    const std::string file = dir.file("own.tif");
    const auto cases = NoteCases();
    // This note's offsets count from the TIFF header, so it would read wrongly if it were moved
    // without being rebuilt.
    const auto tiff = CameraStructure(true, "Panasonic", [&](uint32_t o) { return cases[0].build(true, o); });
    WriteFileAtomic(file, tiff);
    TTif doc;
    doc.FileName = file;
    doc.LoadFromFile(false, false);
    const TTifTag* before = doc.ExifIFD.FindTag(37500);
    ASSERT_NE(before, nullptr);
    const int64_t offset = before->ValueOffset;
    const auto bytes = before->Data();
    // The number has to be set first, as the next two lines find the new tag by it.
    doc.IFDs[0].Tags.Add()->TagNumber = 270;
    doc.IFDs[0].FindTag(270)->DataFormat = tdfAsciiString;
    doc.IFDs[0].FindTag(270)->SetValue("changed");
    ASSERT_TRUE(doc.SaveMetadata());
    const auto written = ReadFileBytes(file);
    // Only the header's first-directory offset changes in the old part of the file.
    EXPECT_EQ(std::vector<uint8_t>(written.begin() + 8, written.begin() + static_cast<long>(tiff.size())),
              std::vector<uint8_t>(tiff.begin() + 8, tiff.end()));
    TTif back;
    back.FileName = file;
    back.LoadFromFile(false, false);
    ASSERT_NE(back.ExifIFD.FindTag(37500), nullptr);
    EXPECT_EQ(back.ExifIFD.FindTag(37500)->ValueOffset, offset);
    EXPECT_EQ(back.ExifIFD.FindTag(37500)->Data(), bytes);
    EXPECT_EQ(back.GetTagValueByNumber(270), "changed");
}

// Under the segment limit: the note at its offset first, then moved or rebuilt, then without thumbnails,
// then without the note.
TEST(MakerNotes, SegmentLimitGivesUpTheNotesPlaceBeforeTheThumbnail) {
    if (!vx::testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or convert is missing";
    std::vector<uint8_t> thumb(15000, 0);
    thumb[0] = 0xFF, thumb[1] = 0xD8, thumb[thumb.size() - 2] = 0xFF, thumb[thumb.size() - 1] = 0xD9;
    const bool mm = false;
    TiffBytes b(mm);
    // The note stands behind the thumbnail: kept there, the block would hold the thumbnail twice over.
    std::vector<uint8_t> filler(65000 - thumb.size() - 600, 0);
    // The filler is 65000 - 15000 - 600 = 49400 bytes, so thumbnail and note together come near
    // the 65535 bytes a JPEG segment can hold. Keeping the note at its offset would leave the old
    // thumbnail's room in front of it and add the thumbnail again, about 80000 in all; with the
    // note moved or rebuilt, everything fits.
    auto note = [&](uint32_t o) {
        TiffBytes n(mm);
        return NoteIfd(mm, {}, {n.Ascii(6, "IMG:EOS JPEG"), n.Long(8, 1234), n.Undefined(0x0099, filler)}, o);
    };
    auto build = [&](uint32_t thumbAt, uint32_t noteAt) {
        TEntry mn = b.Undefined(37500, note(noteAt));
        // Puts the note where the test wants it, behind the thumbnail; its bytes are appended at
        // the end of the structure below.
        mn.rawOffset = noteAt;
        return b.Build(
            {TDir{{b.Ascii(271, "Canon"), b.Pointer(34665, 2)}, 1},
             TDir{{b.Short(259, {6}), b.Long(513, thumbAt), b.Long(514, static_cast<uint32_t>(thumb.size()))}},
             TDir{{mn}}});
    };
    auto head = build(0, 0);
    const uint32_t thumbAt = static_cast<uint32_t>(head.size());
    // Rounded up to an even offset; the padding byte pushed further down must follow the same
    // rule, or the note would stand one byte off its entry.
    const uint32_t noteAt = static_cast<uint32_t>(thumbAt + thumb.size() + (thumb.size() & 1));
    auto tiff = build(thumbAt, noteAt);
    tiff.insert(tiff.end(), thumb.begin(), thumb.end());
    if (thumb.size() & 1) tiff.push_back(0);
    const auto bytes = note(noteAt);
    tiff.insert(tiff.end(), bytes.begin(), bytes.end());

    TCarry carry;
    Carry(carry, tiff);
    EXPECT_TRUE(carry.notes.empty()) << carry.notes.front();
    EXPECT_EQ(vx::testing::Exiftool("-n -Canon:CanonImageType -Canon:FileNumber", carry.dst), "IMG:EOS JPEG\n1234");
    EXPECT_EQ(vx::testing::Exiftool("-n -IFD1:ThumbnailLength", carry.dst), std::to_string(thumb.size()));
}

// Footers, widening and sub-directory walks stay inside the structure that holds the note.
TEST(MakerNotes, DamagedNotePointersStayInsideTheirStructure) {
    auto olympus = [&](std::vector<uint32_t> subs) {
        // The returned builder outlives this call, so it copies subs. The offsets go into tags
        // 0x2010, 0x2020 and so on. The head is 12 bytes long, so 12 names the very directory that
        // holds the entry, and a walk that did not notice would circle for ever.
        return [=](bool, uint32_t) {
            TiffBytes b(false);
            std::vector<uint8_t> head = Bytes(std::string("OLYMPUS\0II\3\0", 12));
            std::vector<TEntry> entries;
            for (size_t i = 0; i < subs.size(); ++i)
                entries.push_back(TEntry{static_cast<uint16_t>(0x2010 + 0x10 * i), 13, 1, b.U32({subs[i]})});
            return TCameraNote{NoteIfd(false, head, entries, 0), std::vector<uint8_t>(40, 0xEE)};
        };
    };
    struct Case {
        const char* name;
        const char* make;
        std::function<TCameraNote(bool, uint32_t)> build;
    } cases[] = {
        {"olympus directory at itself and far away", "OLYMPUS", olympus({12, 12, 0x7FFFFFF0})},
        {"olympus directory past the structure", "OLYMPUS", olympus({0xFFF0})},
        {"nikon preview past the structure", "NIKON",
         [](bool, uint32_t) {
             // 0x10000 is 65536, far past an inner structure of a few dozen bytes.
             TiffBytes b(false);
             auto inner = b.Build({TDir{{b.Ascii(4, "FINE  "), b.Long(0x11, 0x10000)}}});
             std::vector<uint8_t> note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0};
             note.insert(note.end(), inner.begin(), inner.end());
             return TCameraNote{note, {}};
         }},
        {"canon footer naming a place past the note", "Canon",
         [](bool, uint32_t o) {
             auto note = CanonNote(false, o);
             // The footer claims a place 100000 bytes further on than the note, so a correction by
             // the difference would send the note's offsets far outside.
             auto footer = CanonFooter(false, o + 100000);
             note.insert(note.end(), footer.begin(), footer.end());
             return TCameraNote{note, {}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tiff = CameraStructure(false, c.make, [&](uint32_t o) { return c.build(false, o); });
        TTif doc;
        ASSERT_NO_THROW(Load(doc, tiff));
        const TTifTag* note = doc.ExifIFD.FindTag(37500);
        ASSERT_NE(note, nullptr);
        // Reading may widen the note to take in directories behind its count. The end must still
        // lie inside the structure, and the component count has to follow the new length, as each
        // component is one byte.
        EXPECT_LE(note->ValueOffset + static_cast<int64_t>(note->Data().size()), static_cast<int64_t>(tiff.size()));
        EXPECT_EQ(note->Components, note->Data().size());
        TTif back;
        // What comes back is not compared; writing and reading in both orders just must not throw.
        ASSERT_NO_THROW(Load(back, Save(doc, tboMotorola)));
        ASSERT_NO_THROW(Load(back, Save(doc, tboIntel)));
    }
}

// A kept Pentax note points at its preview by offsets from the TIFF header: a preview behind the note
// travels with it at the same offset; one before it cannot, so the note cannot stay and is left out.
TEST(MakerNotes, KeptPentaxNoteTakesItsPreviewAlongOrIsLeftOut) {
    if (!vx::testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or convert is missing";
    const std::vector<uint8_t> preview = {0xFF, 0xD8, 0xFF, 0xDB, 0, 4, 1, 2, 0xFF, 0xD9};
    for (bool mm : {false, true}) {
        SCOPED_TRACE(mm ? "MM" : "II");
        TiffBytes b(mm);
        auto note = [&](uint32_t origin, uint32_t previewAt) {
            return NoteIfd(mm, Bytes(std::string("AOC\0", 4) + (mm ? "MM" : "II")),
                           {b.Short(0x0008, {1}), b.Long(0x0003, static_cast<uint32_t>(preview.size())),
                            b.Long(0x0004, previewAt), b.Ascii(0x0229, "1234567")},
                           origin);
        };
        // Behind the note.
        auto behind = CameraStructure(mm, "PENTAX Corporation", [&](uint32_t o) {
            // Built once just for its length: 6 bytes of head, 2 + 48 + 4 of directory and 8 of
            // text give 68, so the preview stands at o + 68, where the trailing bytes land.
            const auto n = note(o, 0);
            return TCameraNote{note(o, o + static_cast<uint32_t>(n.size() + (n.size() & 1))), preview};
        });
        TCarry kept;
        Carry(kept, behind);
        EXPECT_TRUE(kept.notes.empty()) << kept.notes.front();
        EXPECT_EQ(vx::testing::Exiftool("-n -Pentax:Quality -Pentax:SerialNumber", kept.dst), "1\n1234567");
        EXPECT_EQ(vx::testing::RunCommand("exiftool -b -PreviewImage '" + kept.dst + "'"),
                  std::string(preview.begin(), preview.end()));

        // Before it: in a value of the first directory.
        auto layout = [&](uint32_t previewAt, uint32_t noteAt) {
            // The preview now is a value of the first directory and so comes before the note. A
            // first layout with zeros gives both places; the second has the same lengths, so they
            // still hold.
            TEntry mn = b.Undefined(37500, note(noteAt, previewAt));
            return b.Build(
                {TDir{{b.Ascii(271, "PENTAX Corporation"), b.Pointer(34665, 1), b.Undefined(0xEA1C, preview)}},
                 TDir{{mn, b.Short(34855, {400})}}});
        };
        auto first = layout(0, 0);
        const uint32_t previewAt = static_cast<uint32_t>(Find(first, preview));
        const uint32_t noteAt = static_cast<uint32_t>(Find(first, note(0, 0)));
        TCarry left;
        Carry(left, layout(previewAt, noteAt));
        EXPECT_EQ(vx::testing::Exiftool("-n -Pentax:Quality", left.dst), "");
        ASSERT_EQ(left.notes.size(), 1u);
        EXPECT_NE(left.notes[0].find("Maker notes left out"), std::string::npos);
    }
}

// A note that cannot stay at its offset (here: none is known, as after a model file): self-relative notes
// move whole, the known directories are rebuilt, the rest are left out with a note.
TEST(MakerNotes, NotesThatCannotStayMoveRebuildOrAreLeftOut) {
    if (!vx::testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or convert is missing";
    const auto cases = NoteCases();
    auto find = [&](const std::string& name) {
        return *std::find_if(cases.begin(), cases.end(), [&](const TNoteCase& c) { return c.name == name; });
    };
    TNoteCase fuji{"fujifilm", "FUJIFILM",
                   [](bool, uint32_t o) {
                       return TCameraNote{FujiNote(o), {}};
                   },
                   "-FujiFilm:Quality -FujiFilm:Sharpness", "NORMAL\n3"};
    struct Case {
        TNoteCase note;
        bool leftOut;
    } table[] = {
        {fuji, false},
        {find("nikon preview past the note"), false},
        {find("new olympus"), false},
        {find("canon moved 50 bytes"), false},
        {find("old olympus"), false},
        {find("panasonic"), true},
        {find("pentax"), true},
    };
    for (const Case& c : table) {
        for (bool mm : {false, true}) {
            SCOPED_TRACE(std::string(c.note.name) + (mm ? " MM" : " II"));
            TCarry carry;
            // The bytes stay in the document, but without a known order their old offset can be
            // used in neither write order, so the carry has to find another way for the note.
            Carry(carry, CameraStructure(mm, c.note.make, [&](uint32_t o) { return c.note.build(mm, o); }),
                  [](TTif& doc) { doc.ExifIFD.FindTag(37500)->PlacedOrder = tboUnknown; });
            const std::string got = vx::testing::Exiftool(std::string("-n ") + c.note.query, carry.dst);
            const std::string warnings = vx::testing::RunCommand("exiftool -validate -warning -a '" + carry.dst + "'");
            // Panasonic and Pentax notes count their offsets from the TIFF header and are not
            // among those rebuilt here, so moving them would break them. They must go entirely and
            // leave one message.
            if (c.leftOut) {
                EXPECT_EQ(got, "");
                EXPECT_EQ(vx::testing::Exiftool("-MakerNote", carry.dst), "");
                ASSERT_EQ(carry.notes.size(), 1u);
                EXPECT_NE(carry.notes[0].find("Maker notes left out"), std::string::npos) << carry.notes[0];
            } else {
                EXPECT_EQ(got, c.note.expected);
                EXPECT_TRUE(carry.notes.empty()) << carry.notes.front();
            }
            // A rebuilt Canon note's footer holds where it now stands.
            EXPECT_EQ(warnings.find("Adjusted MakerNotes base"), std::string::npos) << warnings;
            EXPECT_EQ(warnings.find("MakerNote"), std::string::npos) << warnings;
        }
    }
}

}  // namespace
}  // namespace vx
