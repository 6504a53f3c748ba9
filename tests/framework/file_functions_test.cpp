/*
 * Exercises the file helpers against real files in temporary folders and against memory streams.
 * The search tests place patterns at offsets chosen around the 10240-byte read windows, because
 * matches cut by a window edge are the hard case. The naming tests create the colliding files
 * first, since the result depends on what exists on disk. Dates, sizes and permissions are
 * compared with what the file system itself reports.
 */
#include "framework/file_functions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "testing/temp_dir.h"

namespace vx {
namespace {

void Touch(const std::string& name, size_t size = 1) {
    WriteFileAtomic(name, std::vector<uint8_t>(size, 'x'));
}

TEST(FindInStream, ForwardFindsAPatternStraddlingTwoWindowsAndLaterOccurrences) {
    std::vector<uint8_t> bytes(25000, 0);
    const std::string pattern = "NEEDLE";
    auto put = [&](size_t at) { std::copy(pattern.begin(), pattern.end(), bytes.begin() + at); };
    // The six bytes occupy 10237 to 10242, so neither window alone holds the whole pattern and the
    // search has to carry bytes over the edge.
    put(10240 - 3);  // straddles the first window's end
    put(20000);
    TMemoryStream stream(bytes);
    int64_t pos = -1;
    ASSERT_TRUE(FindInStream(stream, pattern, pos, 0, false, 1));
    EXPECT_EQ(pos, 10237);
    // The last argument is the number of the occurrence wanted, counted from the start offset, and
    // the position reported is absolute in the stream.
    ASSERT_TRUE(FindInStream(stream, pattern, pos, 0, false, 2));
    EXPECT_EQ(pos, 20000);
    EXPECT_FALSE(FindInStream(stream, pattern, pos, 0, false, 3));
    EXPECT_FALSE(FindInStream(stream, "", pos, 0, false, 1));
    // The last match starts at 20000, so a start offset one byte later finds nothing.
    EXPECT_FALSE(FindInStream(stream, pattern, pos, 20001, false, 1));
}

TEST(FindInStream, BackwardNeverReportsBytesAtOrAfterItsStart) {
    std::vector<uint8_t> bytes(25000, 0);
    const std::string pattern = "ABCD";
    auto put = [&](size_t at) { std::copy(pattern.begin(), pattern.end(), bytes.begin() + at); };
    put(100);
    put(500);
    // Going back 10240 bytes from 25000 gives 14760, and the pattern covers 14758 to 14761, two
    // bytes on each side of that edge.
    put(14760 - 2);  // straddles the boundary between the first backward window and the next
    TMemoryStream stream(bytes);
    int64_t pos = -1;
    // From 502 the match at 500 is not wholly before the start: the one at 100 is reported.
    ASSERT_TRUE(FindInStream(stream, pattern, pos, 502, true, 1));
    EXPECT_EQ(pos, 100);
    ASSERT_TRUE(FindInStream(stream, pattern, pos, 504, true, 1));
    EXPECT_EQ(pos, 100);  // the nearest window holding a match reports its lowest match
    ASSERT_TRUE(FindInStream(stream, pattern, pos, 25000, true, 1));
    EXPECT_EQ(pos, 14758);
    // The second hit is 100 rather than 500, because both lie in the same earlier window and the
    // lower one is reported. Callers can't rely on getting the nearest match.
    ASSERT_TRUE(FindInStream(stream, pattern, pos, 25000, true, 2));
    EXPECT_EQ(pos, 100);
    // The match at 100 ends just before offset 104, so from 103 its last byte is not before the
    // start.
    EXPECT_FALSE(FindInStream(stream, pattern, pos, 103, true, 1));
}

TEST(FindInStream, StreamErrorsGiveFalse) {
    struct Broken : TMemoryStream {
        int64_t Read(void*, int64_t) override { throw EReadError("boom"); }
    } broken;
    // A size above zero makes the search attempt a read, which then throws. Both directions have
    // to turn the exception into false.
    broken.SetSize(100);
    int64_t pos = 0;
    EXPECT_FALSE(FindInStream(broken, "x", pos, 0, false, 1));
    EXPECT_FALSE(FindInStream(broken, "x", pos, 50, true, 1));
}

TEST(MakeUniqueFileName, CountersAndModes) {
    testing::TempDir dir;
    const std::string a = dir.file("a.jpg");
    EXPECT_EQ(MakeUniqueFileName(a, 2, "_", ""), a);
    Touch(a);
    // Mode 2 pads the counter to four digits, and mode 0 writes it bare. The last two arguments
    // enclose the counter, which goes before the extension.
    EXPECT_EQ(MakeUniqueFileName(a, 2, "_", ""), dir.file("a_0001.jpg"));
    EXPECT_EQ(MakeUniqueFileName(a, 0, " (", ")"), dir.file("a (1).jpg"));
    Touch(dir.file("a (1).jpg"));
    EXPECT_EQ(MakeUniqueFileName(a, 1, " (", ")"), dir.file("a (2).jpg"));
    Touch(dir.file("noext"));
    // Without an extension the counter simply ends the name.
    EXPECT_EQ(MakeUniqueFileName(dir.file("noext"), 0, "-", ""), dir.file("noext-1"));
}

TEST(MakeSafeFileName, ReplacesAndCutsByCodePoints) {
    EXPECT_EQ(MakeSafeFileName("a b&c(1).jpg"), "a_b_c_1_.jpg");
    // Accented letters lose their accents and "Æ" becomes "AE", but "ø" stays as its two UTF-8
    // bytes.
    EXPECT_EQ(MakeSafeFileName("Crème brûlée à Ærø.JPG"), "Creme_brulee_a_AEr\xC3\xB8.JPG");
    EXPECT_EQ(MakeSafeFileName(std::string(70, 'n') + ".jpg"), std::string(64, 'n') + ".jpg");
    // 70 characters that are two bytes each in UTF-8: still cut to 64 characters, never mid-character.
    std::string wide;
    for (int i = 0; i < 70; ++i) wide += "\xC3\xB8";  // ø, kept as it is
    const std::string safe = MakeSafeFileName(wide + ".png");
    // 64 characters of two bytes plus the 4 bytes of ".png" make 132. The limit counts the
    // characters of the stem and leaves out the extension.
    EXPECT_EQ(safe.size(), 64u * 2 + 4);
    EXPECT_EQ(MakeSafeFileName("dir/sub/x.y.txt"), "dir_sub_x.y.txt");
    EXPECT_EQ(MakeSafeFileName("x.y\\z"), "x.y_z");
}

TEST(IsValidFileName, PlainNamesOnly) {
    // A question mark is refused before the last dot but accepted after it, whereas separators and
    // colons are refused in both places.
    const std::pair<const char*, bool> cases[] = {
        {"photo.jpg", true}, {".jpg", true},   {"", false},          {"a/b.jpg", false}, {"a:b", false},
        {"a?.jpg", false},   {"a\x7f", false}, {"tab\there", false}, {"x.j?g", true},    {"été.png", true},
        // A backslash or colon after the last dot belongs to the name, not to an extension.
        {"x.y\\z", false}, {"x.y:z", false},  {"a\\b.jpg", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidFileName(name), valid) << name;
}

TEST(FileDates, TwoSecondResolutionInLocalTime) {
    testing::TempDir dir;
    const std::string f = dir.file("f.txt");
    Touch(f);
    // 2024-05-17 13:45:31 local
    const double dt = 45429.0 + (13 * 3600 + 45 * 60 + 31) / 86400.0;
    ASSERT_TRUE(SetFileDateTime(f, dt));
    const double back = GetFileDateTime(f);
    EXPECT_NEAR(back, 45429.0 + (13 * 3600 + 45 * 60 + 30) / 86400.0, 1e-9);
    EXPECT_EQ(GetFileDateTime(dir.file("missing")), 0);
    EXPECT_EQ(GetFileDateTime(""), 0);
    EXPECT_FALSE(SetFileDateTime(dir.file("missing"), dt));
    // FileTimeToLocalDateTime: an odd second gives the even second below; outside the DOS range 0.
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // The file now carries an even second, so one more second gives 31, which is rounded down to
    // the same value.
    EXPECT_EQ(FileTimeToLocalDateTime(st.st_mtim.tv_sec + 1), back);
    // Zero is the start of 1970, before the DOS date range begins in 1980.
    EXPECT_EQ(FileTimeToLocalDateTime(0), 0);
}

TEST(FileSizes, SixtyFourBitAndMissing) {
    testing::TempDir dir;
    const std::string f = dir.file("big.bin");
    {
        TFileStream s(f, FileMode::Create);
        // 5 GiB doesn't fit in 32 bits; a truncated size would read as 1 GiB. The inner scope
        // closes the stream before the size is asked by name.
        s.SetSize(int64_t(5) << 30);  // sparse 5 GiB
    }
    EXPECT_EQ(GetFileSizeByName(f), int64_t(5) << 30);
    EXPECT_EQ(GetFileSizeByName(dir.file("missing")), 0);
    // A folder counts as having no size, just like a missing file.
    EXPECT_EQ(GetFileSizeByName(dir.path().string()), 0);
}

TEST(Folders, PrivateTempFolderAndTrueCase) {
    const std::string tmp = GetTempFolder();
    ASSERT_FALSE(tmp.empty());
    EXPECT_EQ(tmp.back(), '/');
    struct stat st {};
    ASSERT_EQ(::stat(tmp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A repeated call returns the same folder, so callers can build paths from it at different
    // times until RemoveTempFolder deletes it.
    EXPECT_EQ(GetTempFolder(), tmp);
    RemoveTempFolder();
    EXPECT_FALSE(std::filesystem::exists(tmp));

    testing::TempDir dir;
    Touch(dir.file("Name.JPG"));
    // The "./" part is dropped from the result. On a file system that tells case apart, "name.jpg"
    // below matches no existing file and comes back unchanged.
    EXPECT_EQ(GetTrueCaseFileName(dir.file("./Name.JPG")), dir.file("Name.JPG"));
    EXPECT_EQ(GetTrueCaseFileName(dir.file("name.jpg")), dir.file("name.jpg"));  // another file here
}

TEST(GetMimeType, RegisteredTypesElseOctetStream) {
    EXPECT_EQ(GetMimeType("/x/photo.jpg"), "image/jpeg");
    EXPECT_EQ(GetMimeType("PHOTO.PNG"), "image/png");
    EXPECT_EQ(GetMimeType("page.html"), "text/html");
    EXPECT_EQ(GetMimeType("Makefile"), "application/octet-stream");
    // The dot belongs to the folder name, so there is no extension to look up.
    EXPECT_EQ(GetMimeType("a.dir/noext"), "application/octet-stream");
    EXPECT_EQ(GetMimeType("x.unknownextension"), "application/octet-stream");
    EXPECT_EQ(GetMimeType("trailing."), "application/octet-stream");
}

}  // namespace
}  // namespace vx
