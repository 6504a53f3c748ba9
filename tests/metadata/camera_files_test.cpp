// Real camera files carried into a freshly encoded JPEG, judged by exiftool and exiv2: the maker note reads
// back with every value the camera wrote, and the carry adds no warning. The files come from the Debian
// source packages of the two judges, fetched by scripts/install-deps into a cache outside the repository.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "meta_test_util.h"
#include "metadata/tif.h"
#include "platform/rtl/stream.h"

namespace vx {
namespace {

using vx::testing::Lines;
using vx::testing::RunCommand;
using vx::testing::TempDir;

std::filesystem::path SampleFolder() {
    if (const char* dir = std::getenv("VX_CAMERA_SAMPLES")) return dir;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = cache && *cache ? cache : std::filesystem::path(home ? home : "/") / ".cache";
    return base / "vendrix" / "camera-samples";
}

// Where a value stands in the file, which a carry may change. Lengths are values (FocalLength, the size of a
// preview) and must come back.
bool IsPosition(const std::string& name) {
    for (const char* p : {"Offset", "Offsets", "Start", "JPEGInterchangeFormat"})
        if (name.ends_with(p)) return true;
    return name.find("Address") != std::string::npos || name.find("Pointer") != std::string::npos;
}

// Maker-note tags as exiftool prints them (-s: the tag name, then its value), without file positions.
std::map<std::string, std::string> MakerNoteValues(const std::string& file) {
    std::map<std::string, std::string> out;
    for (const auto& l : Lines(RunCommand("exiftool -a -s -n -G1 -MakerNotes:all '" + file + "' 2>/dev/null"))) {
        const size_t colon = l.find(" : ");
        if (colon == std::string::npos) continue;
        std::string name = l.substr(0, colon);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!IsPosition(name)) out[name] = l.substr(colon + 3);
    }
    return out;
}

// exiv2's maker-note keys (every key of a group other than the Exif standard ones) and their values.
std::map<std::string, std::string> Exiv2MakerValues(const std::string& file) {
    std::map<std::string, std::string> out;
    for (const auto& l : Lines(RunCommand("exiv2 -pa -u '" + file + "' 2>/dev/null"))) {
        if (l.rfind("Exif.", 0) != 0) continue;
        const size_t space = l.find(' ');
        const std::string key = l.substr(0, space);
        const std::string group = key.substr(5, key.find('.', 5) - 5);
        if (group == "Image" || group == "Photo" || group == "Iop" || group == "GPSInfo" || group == "Thumbnail" ||
            group == "Image2" || group == "MakerNote" || IsPosition(key))
            continue;
        std::string rest = space == std::string::npos ? "" : l.substr(space);
        // the type and count columns go with the value; a value that moved keeps them
        out[key] += rest + "\n";
    }
    return out;
}

std::set<std::string> Warnings(const std::string& file) {
    std::set<std::string> out;
    for (const auto& l : Lines(RunCommand("exiftool -validate -warning -a '" + file + "' 2>&1"), "Warning")) {
        // A source whose damaged IPTC envelope hid its datasets shows them, as they are, once rewritten.
        if (l.find("[minor] IPTC ") != std::string::npos) continue;
        if (l.find("Validate ") != std::string::npos) continue;  // the count of the others
        out.insert(l);
    }
    return out;
}

// The carried note reads back with every value of the source's, and the carry adds no warning.
void ExpectSameMakerNote(const std::string& src, const std::string& dst, const std::vector<std::string>& notes) {
    // Other notes (a profile that does not fit the new picture) are the carry's business, not the note's.
    for (const auto& note : notes)
        if (note.find("Maker") != std::string::npos || note.find("Exif") != std::string::npos)
            ADD_FAILURE() << "write note: " << note;

    const auto before = MakerNoteValues(src), after = MakerNoteValues(dst);
    const auto exivBefore = Exiv2MakerValues(src), exivAfter = Exiv2MakerValues(dst);
    ASSERT_FALSE(before.empty() && exivBefore.empty()) << "the judges read no maker note in the source";
    int lost = 0, changed = 0;
    for (const auto& [name, value] : before) {
        auto it = after.find(name);
        if (it == after.end())
            ++lost, ADD_FAILURE() << "exiftool: lost " << name << " = " << value;
        else if (it->second != value)
            ++changed, ADD_FAILURE() << "exiftool: " << name << " = " << value << " -> " << it->second;
        if (lost + changed > 12) break;
    }

    int exivBad = 0;
    for (const auto& [key, value] : exivBefore) {
        auto it = exivAfter.find(key);
        if (it == exivAfter.end() || it->second != value)
            ADD_FAILURE() << "exiv2: " << key << value << " -> " << (it == exivAfter.end() ? "lost\n" : it->second);
        if (++exivBad > 12) break;
        if (it != exivAfter.end() && it->second == value) --exivBad;
    }

    const auto oldWarnings = Warnings(src);
    for (const auto& w : Warnings(dst)) {
        if (oldWarnings.count(w)) continue;
        ADD_FAILURE() << "new warning: " << w;
    }
}

class CameraFiles : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        sample_ = SampleFolder() / GetParam();
        if (!std::filesystem::exists(sample_))
            GTEST_SKIP() << sample_ << " is missing: scripts/install-deps fetches the camera samples";
        if (!vx::testing::HaveJudges()) GTEST_SKIP() << "exiftool, exiv2 or convert is missing";
        src_ = dir_.file("source.jpg");
        dst_ = dir_.file("carried.jpg");
        std::filesystem::copy_file(sample_, src_);
        vx::testing::Sh("convert -size 64x48 xc:gray -strip '" + dst_ + "'");
    }

    std::filesystem::path sample_;
    TempDir dir_;
    std::string src_, dst_;
};

TEST_P(CameraFiles, MakerNoteReadsBackWholeAfterTheCarry) {
    TTif doc;
    doc.FileName = src_;
    doc.LoadFromFile(false, false);
    ASSERT_TRUE(doc.WriteMetadataToFile(dst_));
    ExpectSameMakerNote(src_, dst_, doc.WriteNotes());
}

// The save to a size: the document the window loaded, measured as an Intel block, then carried into each
// candidate encoding in memory.
TEST_P(CameraFiles, MakerNoteReadsBackWholeAfterASaveToSize) {
    TTif doc;
    doc.FileName = src_;
    doc.LoadFromFile(true, false);
    {
        TMemoryStream measure;
        doc.SaveToTiffStream(measure, tboIntel, true);
    }
    const std::vector<uint8_t> encoded = ReadFileBytes(dst_);
    std::vector<uint8_t> file;
    for (int candidate = 0; candidate < 2; ++candidate) {
        TReadOnlyMemoryStream in(encoded.data(), static_cast<int64_t>(encoded.size()));
        TMemoryStream out;
        doc.WriteMetadataToFreshJpeg(in, out);
        file = out.TakeBytes();
    }
    WriteFileAtomic(dst_, file);
    ExpectSameMakerNote(src_, dst_, doc.WriteNotes());
}

INSTANTIATE_TEST_SUITE_P(Samples, CameraFiles,
                         ::testing::Values("Canon1DmkIII.jpg", "Casio.jpg", "NikonD70.jpg", "NikonD2Hs.jpg",
                                           "Olympus.jpg", "OlympusE1.jpg", "Panasonic.jpg", "Pentax.jpg", "Ricoh.jpg",
                                           "Sanyo.jpg", "Sigma.jpg", "Sony.jpg", "exiv2-nikon-d70.jpg",
                                           "exiv2-bug1114.jpg", "exiv2-bug444.jpg", "exiv2-olympus-c8080wz.jpg",
                                           "exiv2-panasonic-dmc-fz5.jpg", "exiv2-sony-dsc-w7.jpg", "exiv2-bug884a.jpg",
                                           "sony-alpha-6000.jpg"),
                         [](const auto& info) {
                             std::string n = info.param;
                             n = n.substr(0, n.find('.'));
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
}  // namespace vx
