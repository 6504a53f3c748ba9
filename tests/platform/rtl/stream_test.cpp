/*
 * Checks memory, read-only and file streams at their bounds, then the save that replaces a file in
 * one step. The save cases share one path: seed a target with old bytes, start a save, end it by
 * commit, scope exit or a killed process, then read the target back and list the folder for
 * leftovers. A save to a target also clears stale leftovers of earlier saves to it, so those cases
 * plant their files first.
 */
#include "platform/rtl/stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <fstream>

#include "testing/temp_dir.h"

namespace vx {
namespace {

// A short read is a result for Read, which returns the count it delivered, but a failure for
// ReadBuffer, ReadValue and ReadBytes, which need the full count and throw EReadError.
TEST(Stream, ReadingPastTheEndIsAClearError) {
    TMemoryStream m(std::vector<uint8_t>{1, 2, 3, 4});
    uint8_t buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 4);  // Read returns what there is
    EXPECT_EQ(m.Read(buf, 8), 0);
    m.SetPosition(0);
    EXPECT_THROW(m.ReadBuffer(buf, 5), EReadError);
    // Three bytes are left from here, one too few for a uint32_t.
    m.SetPosition(1);
    EXPECT_THROW(m.ReadValue<uint32_t>(), EReadError);
    m.SetPosition(100);  // beyond the end is a position, not an error
    EXPECT_EQ(m.Read(buf, 1), 0);
    EXPECT_THROW(m.ReadBytes(1), EReadError);
    EXPECT_THROW(m.Seek(-1, SeekOrigin::Beginning), EStreamError);
    // The end is at 4, so this offset would push the sum past INT64_MAX; it must be refused, not
    // wrapped to a negative position.
    EXPECT_THROW(m.Seek(INT64_MAX, SeekOrigin::End), EStreamError);
    m.SetPosition(0);
    EXPECT_THROW(m.ReadBytes(-1), EReadError);
    EXPECT_THROW(m.ReadBuffer(buf, -1), EReadError);
}

TEST(Stream, ReadOnlyViewAndFileBounds) {
    const uint8_t data[3] = {9, 8, 7};
    TReadOnlyMemoryStream r(data, 3);
    EXPECT_EQ(r.ReadValue<uint8_t>(), 9);
    EXPECT_EQ(r.Remaining(), 2);
    EXPECT_THROW(r.ReadValue<uint32_t>(), EReadError);
    EXPECT_THROW(r.WriteValue<uint8_t>(1), EWriteError);

    testing::TempDir dir;
    const std::string path = dir.file("f.bin");
    {
        // The inner scope destroys the writer before the path is opened for reading, so the size
        // checked below is that of a finished file.
        TFileStream f(path, FileMode::Create);
        f.WriteValue<uint16_t>(0x1234);
    }
    TFileStream f(path, FileMode::OpenRead);
    EXPECT_EQ(f.Size(), 2);
    EXPECT_EQ(f.ReadValue<uint16_t>(), 0x1234);
    EXPECT_THROW(f.ReadValue<uint8_t>(), EReadError);
    EXPECT_THROW(TFileStream(dir.file("missing"), FileMode::OpenRead), EFOpenError);
}

TEST(Stream, AtomicWriteKeepsTheOldFileUntilCommit) {
    testing::TempDir dir;
    const std::string path = dir.file("t.txt");
    WriteFileAtomic(path, std::vector<uint8_t>{'o', 'l', 'd'});
    {
        TAtomicFileStream s(path);
        s.WriteBuffer("new", 3);
        // no Commit: the old content stays and the temporary file goes
    }
    EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>({'o', 'l', 'd'}));
    {
        TAtomicFileStream s(path);
        s.WriteBuffer("new", 3);
        s.Commit();
    }
    EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>({'n', 'e', 'w'}));
    // One regular file at the end means that neither the abandoned save nor the committed one left
    // its temporary file.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

// Directory order is unspecified, so a caller that expects several names would have to sort the
// result.
std::vector<std::string> VisibleNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n[0] != '.') names.push_back(n);
    }
    return names;
}

void MakeFile(const std::string& path, time_t ageSeconds) {
    // The unnamed stream closes at the end of this statement; a flush after utimensat would reset
    // the modification time to now.
    std::ofstream(path) << "partial";
    const timespec times[2] = {{::time(nullptr) - ageSeconds, 0}, {::time(nullptr) - ageSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(Stream, AtomicWriteKilledBeforeItsRenameLeavesNoVisibleFile) {
    testing::TempDir dir;
    const std::string path = dir.file("photo.jpg");
    WriteFileAtomic(path, std::vector<uint8_t>{'o', 'l', 'd'});
    // The pipe holds the parent back until the child is past WriteBuffer; an earlier kill could
    // hit before the save has begun.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child stays in this block until SIGKILL, so it neither runs on into the parent's checks
    // nor destroys s, whose destructor would remove the temporary file.
    if (child == 0) {
        TAtomicFileStream s(path);
        s.WriteBuffer("new", 3);
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_EQ(VisibleNames(dir.path()), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>({'o', 'l', 'd'}));
    int hidden = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        hidden += e.path().filename().string().starts_with(".photo.jpg.");
    EXPECT_EQ(hidden, 1);
}

// A leftover is removed when its name fits this target, it is a regular file and it is old enough.
// Two hours is removed and one minute is kept, so the age limit lies between them.
TEST(Stream, AtomicWriteRemovesOnlyItsOwnStaleTemporaryFiles) {
    constexpr time_t kOld = 2 * 60 * 60;
    constexpr time_t kFresh = 60;
    struct Case {
        const char* name;
        time_t age;
        bool removed;
    } cases[] = {
        {".photo.jpg.0123456789abcdef.tmp", kOld, true},  // left by a killed save
        {".photo.jpg.0123456789ABCDEF.tmp", kOld, true},
        {".photo.jpg.fedcba9876543210.tmp", kFresh, false},  // a save still running elsewhere
        {".other.jpg.0123456789abcdef.tmp", kOld, false},    // another target
        {".photo.jpeg.0123456789abcdef.tmp", kOld, false},
        {"photo.jpg.0123456789abcdef.tmp", kOld, false},    // not hidden: not ours
        {".photo.jpg.0123456789abcdeg.tmp", kOld, false},   // not hexadecimal
        {".photo.jpg.0123456789abcde.tmp", kOld, false},    // 15 digits
        {".photo.jpg.0123456789abcdef0.tmp", kOld, false},  // 17 digits
        {".photo.jpg.0123456789abcdef.tmpx", kOld, false},
        {"..photo.jpg.0123456789abcdef.tmp", kOld, false},
    };
    testing::TempDir dir;
    const std::string path = dir.file("photo.jpg");
    for (const Case& c : cases) MakeFile(dir.file(c.name), c.age);
    // Only regular files: a directory or a link of that name stays, and so does what the link points at.
    const std::string linked = dir.file("keep.txt");
    MakeFile(linked, kOld);
    std::filesystem::create_directory(dir.file(".photo.jpg.00000000000000aa.tmp"));
    std::filesystem::create_symlink(linked, dir.file(".photo.jpg.00000000000000bb.tmp"));
    const std::string foreign = dir.file(".photo.jpg.00000000000000cc.tmp");
    MakeFile(foreign, kOld);
    // Giving a file to another user takes root; without it the file stays ours and the ownership
    // check is skipped.
    const bool canChown = ::geteuid() == 0 && ::chown(foreign.c_str(), 4242, 4242) == 0;

    WriteFileAtomic(path, std::vector<uint8_t>{'n', 'e', 'w'});

    for (const Case& c : cases) EXPECT_EQ(!std::filesystem::exists(dir.file(c.name)), c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(".photo.jpg.00000000000000aa.tmp")));
    // is_symlink looks at the link itself while exists follows it, so the link and its target need
    // separate checks.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(".photo.jpg.00000000000000bb.tmp")));
    EXPECT_TRUE(std::filesystem::exists(linked));
    if (canChown) {
        EXPECT_TRUE(std::filesystem::exists(foreign)) << "another user's file";
    }
    EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>({'n', 'e', 'w'}));
}

TEST(Stream, AtomicWriteOfAFileInTheWorkingFolder) {
    testing::TempDir dir;
    // The working folder belongs to the whole process, so it is put back before the checks. The
    // target below has no folder part, and the cleanup must then search the current folder.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    MakeFile(".bare.txt.00000000000000ff.tmp", 2 * 60 * 60);
    WriteFileAtomic("bare.txt", std::vector<uint8_t>{'x'});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(ReadFileBytes(dir.file("bare.txt")), std::vector<uint8_t>({'x'}));
    EXPECT_FALSE(std::filesystem::exists(dir.file(".bare.txt.00000000000000ff.tmp")));
}

}  // namespace
}  // namespace vx
