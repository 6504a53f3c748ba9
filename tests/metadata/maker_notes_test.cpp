// Maker notes read per make and rebuilt when written; exiftool decodes the rebuilt notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "jpeg_wrap.h"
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
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) note.push_back(static_cast<uint8_t>(mm ? v >> (8 * (n - 1 - i)) : v >> (8 * i)));
    };
    uint32_t data = static_cast<uint32_t>(note.size()) + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    std::vector<uint8_t> tail;
    put(static_cast<uint32_t>(entries.size()), 2);
    for (const auto& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(e.count, 4);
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
    const TTifTag* t = doc.ExifMarkerNotesIFD.FindTag(tag);
    return t ? t->RawTagValue() : "<none>";
}

std::vector<uint8_t> CanonNote(bool mm, uint32_t origin) {
    TiffBytes b(mm);
    // Camera settings as cameras write them: the record's byte count first, 46 items in all.
    TEntry settings = b.Short(1, {92, 1, 0, 5});
    settings.data.resize(92, 0);
    settings.count = 46;
    return NoteIfd(mm, {}, {settings, b.Ascii(6, "IMG:EOS JPEG"), b.Long(8, 1234)}, origin);
}

std::vector<uint8_t> FujiNote(uint32_t) {
    TiffBytes b(false);
    std::vector<uint8_t> head = {'F', 'U', 'J', 'I', 'F', 'I', 'L', 'M', 12, 0, 0, 0};
    return NoteIfd(false, head,
                   {b.Undefined(0, {'0', '1', '3', '0'}), b.Ascii(0x1000, "NORMAL "), b.Short(0x1001, {3})}, 0);
}

std::vector<uint8_t> NikonNote() {
    TiffBytes b(true);
    std::vector<uint8_t> note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0};
    auto inner = b.Build({TDir{{b.Undefined(1, {'0', '2', '1', '0'}), b.Short(2, {0, 200}), b.Ascii(4, "FINE  ")}}});
    note.insert(note.end(), inner.begin(), inner.end());
    return note;
}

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
        EXPECT_EQ(shown.rfind("INLINE;\"Macro Mode = Macro\",\"Self Timer = 0\",\"Original Quality = Super Fine\",", 0),
                  0u)
            << shown;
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
    std::vector<uint8_t> note = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0, 'M', 'M', 0, 99, 0, 0, 0, 8, 0, 0};
    TTif doc;
    EXPECT_NO_THROW(Load(doc, Structure(true, "Nikon", [&](uint32_t) { return note; })));
    EXPECT_EQ(doc.ExifMarkerNotesIFD.IFDType, "3");
    EXPECT_TRUE(doc.ExifMarkerNotesIFD.Tags.Count() == 0);
    EXPECT_NE(doc.ExifIFD.FindTag(34855), nullptr);
}

TEST(MakerNotes, CasioWithoutHeaderWrittenBigEndianAtZero) {
    TiffBytes mm(true);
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
