#include "platform/rtl/stream.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vx {
namespace {

TEST(Stream, ReadingPastTheEndIsAClearError) {
    TMemoryStream m(std::vector<uint8_t>{1, 2, 3, 4});
    uint8_t buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 4);  // Read returns what there is
    EXPECT_EQ(m.Read(buf, 8), 0);
    m.SetPosition(0);
    EXPECT_THROW(m.ReadBuffer(buf, 5), EReadError);
    m.SetPosition(1);
    EXPECT_THROW(m.ReadValue<uint32_t>(), EReadError);
    m.SetPosition(100);  // beyond the end is a position, not an error
    EXPECT_EQ(m.Read(buf, 1), 0);
    EXPECT_THROW(m.ReadBytes(1), EReadError);
    EXPECT_THROW(m.Seek(-1, SeekOrigin::Beginning), EStreamError);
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
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace vx
