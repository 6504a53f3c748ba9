/*
 * Implements byte streams over an owned buffer, a borrowed byte range and POSIX file descriptors,
 * plus whole-file helpers. The base class builds exact reads, exact writes and copying on the
 * virtual Read, Write and Seek, turning short transfers into exceptions. Both file streams share
 * the descriptor helpers at the top. The atomic stream writes to a temporary file and replaces its
 * target only in Commit, so a caller must write everything first and then commit.
 */
#include "platform/rtl/stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>

namespace vx {

namespace {

std::string ErrnoText() { return std::strerror(errno); }

// A target past the end is allowed; only a negative or overflowing one raises. With size 10,
// offset -3 from End gives 7 and offset -11 raises.
int64_t ResolveSeek(int64_t offset, SeekOrigin origin, int64_t pos, int64_t size) {
    int64_t base = origin == SeekOrigin::Beginning ? 0 : (origin == SeekOrigin::Current ? pos : size);
    int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) throw EStreamError("Invalid stream position");
    return target;
}

// Loops over short transfers and EINTR; returns the bytes moved.
int64_t FdRead(int fd, void* buffer, int64_t count) {
    int64_t done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < count) {
        // One call asks for at most 1 GiB, so a larger count takes several rounds.
        const ssize_t n = ::read(fd, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        // End of file and a read error both stop the loop and show up as a short count, which
        // ReadBuffer turns into an exception.
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t FdWrite(int fd, const void* buffer, int64_t count) {
    int64_t done = 0;
    auto* p = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, static_cast<size_t>(std::min<int64_t>(count - done, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        // An error such as a full disk ends the loop with a short count; WriteBuffer raises on it.
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t FdSeek(int fd, int64_t offset, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::Beginning ? SEEK_SET : (origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END);
    const off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
    if (r < 0) throw EStreamError("Invalid stream position");
    return r;
}

void FdTruncate(int fd, int64_t newSize) {
    if (::ftruncate(fd, static_cast<off_t>(newSize)) != 0) throw EWriteError("Stream write error");
}

}  // namespace

// Measures by seeking to the end and back, so the position moves for a moment. The file streams
// here rely on this version; the memory streams override it.
int64_t TStream::Size() {
    const int64_t pos = Seek(0, SeekOrigin::Current);
    const int64_t size = Seek(0, SeekOrigin::End);
    Seek(pos, SeekOrigin::Beginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    // A count of 0 succeeds without calling Read, so the buffer pointer is not used then.
    if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

std::vector<uint8_t> TStream::ReadBytes(int64_t count) {
    // Checked before the allocation, so a wrong length taken from file data raises instead of
    // reserving a huge buffer.
    if (count < 0 || count > Remaining()) throw EReadError("Stream read error");
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    ReadBuffer(bytes.data(), count);
    return bytes;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // Only count 0 rewinds the source; another count copies from the source's current position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // The buffer holds at most 1 MiB: a copy of 2.5 MiB runs in rounds of 1, 1 and 0.5 MiB. If a
    // later round raises, the earlier ones are already written.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buffer.size()));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

// ---- TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // Seek may have left the position past the end; that reads as 0 bytes.
    if (count <= 0 || pos_ >= Size()) return 0;
    const int64_t n = std::min(count, Size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    int64_t end = 0;
    if (__builtin_add_overflow(pos_, count, &end)) throw EWriteError("Stream write error");
    // resize fills any gap with zeros: writing 2 bytes at position 10 of a 4-byte stream gives
    // size 12, with bytes 4 to 9 zero.
    if (end > Size()) data_.resize(static_cast<size_t>(end));
    std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    pos_ = ResolveSeek(offset, origin, pos_, Size());
    return pos_;
}

void TMemoryStream::SetSize(int64_t newSize) {
    if (newSize < 0) throw EStreamError("Invalid stream size");
    data_.resize(static_cast<size_t>(newSize));
    // Shrinking pulls the position back to the new end; growing leaves it alone and adds zero
    // bytes.
    pos_ = std::min(pos_, newSize);
}

// Takes the whole source from its start, wherever it was positioned, and leaves this stream at
// position 0.
void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const int64_t size = source.Size();
    data_.resize(static_cast<size_t>(size));
    source.ReadBuffer(data_.data(), size);
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
    // The file is read completely before the assignment, so a failed read leaves the old contents
    // in place.
    data_ = ReadFileBytes(path);
    pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& target) const {
    // Writes all bytes at the target's current position, regardless of this stream's own position.
    target.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TMemoryStream::SaveToFile(const std::string& path) const { WriteFileAtomic(path, data_); }

// ---- TReadOnlyMemoryStream

int64_t TReadOnlyMemoryStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || pos_ >= size_) return 0;
    const int64_t n = std::min(count, size_ - pos_);
    std::memcpy(buffer, data_ + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

int64_t TReadOnlyMemoryStream::Write(const void*, int64_t) { throw EWriteError("Stream write error"); }

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    pos_ = ResolveSeek(offset, origin, pos_, size_);
    return pos_;
}

void TReadOnlyMemoryStream::SetSize(int64_t) { throw EStreamError("Stream is read-only"); }

// ---- TFileStream

TFileStream::TFileStream(const std::string& path, FileMode mode) : path_(path) {
    // O_CLOEXEC keeps the descriptor from passing to programs started through exec.
    int flags = O_CLOEXEC;
    switch (mode) {
        // Create empties an existing file; the other modes need the file to exist already.
        case FileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        case FileMode::OpenRead: flags |= O_RDONLY; break;
        case FileMode::OpenWrite: flags |= O_WRONLY; break;
        case FileMode::OpenReadWrite: flags |= O_RDWR; break;
    }
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) {
        if (mode == FileMode::Create) throw EFCreateError("Cannot create file \"" + path + "\". " + ErrnoText());
        throw EFOpenError("Cannot open file \"" + path + "\". " + ErrnoText());
    }
    struct stat st {};
    // open accepts a directory for reading, so it has to be turned away here. A constructor that
    // throws gets no destructor call, which is why the descriptor is closed by hand.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + path + "\". Is a directory");
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) { return FdRead(fd_, buffer, count); }

int64_t TFileStream::Write(const void* buffer, int64_t count) { return FdWrite(fd_, buffer, count); }

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) { return FdSeek(fd_, offset, origin); }

void TFileStream::SetSize(int64_t newSize) {
    FdTruncate(fd_, newSize);
    // ftruncate does not move the file offset; left past the new end, the next write would leave a
    // gap of zeros.
    if (Position() > newSize) SetPosition(newSize);
}

void TFileStream::Flush() {
    if (::fsync(fd_) != 0) throw EWriteError("Stream write error");
}

// ---- TAtomicFileStream

namespace {

// Must match the %016llx in the TAtomicFileStream constructor, or stale files are no longer
// recognised.
constexpr size_t kTempHexDigits = 16;
constexpr time_t kStaleTempAge = 60 * 60;

// ".<name>.<16 hex digits>.tmp": what a save of <name> creates and nothing else.
bool IsTempNameOf(std::string_view entry, std::string_view name) {
    constexpr std::string_view ext = ".tmp";
    // For the name "a.png" the length must be 1 + 5 + 1 + 16 + 4 = 27. Checking it first keeps the
    // fixed offsets below inside the entry.
    if (entry.size() != 1 + name.size() + 1 + kTempHexDigits + ext.size()) return false;
    if (entry[0] != '.' || entry.substr(1, name.size()) != name || entry[1 + name.size()] != '.') return false;
    const std::string_view hex = entry.substr(name.size() + 2, kTempHexDigits);
    if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    return entry.substr(entry.size() - ext.size()) == ext;
}

// Temporary files of a save that was killed before its rename. One younger than an hour may belong to a save
// still running in another process, so it stays.
void RemoveStaleTemps(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    // Cleaning up is best effort: a folder that cannot be listed does not stop the save.
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTempNameOf(e->d_name, name)) continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Removes only regular files of the effective user whose last modification is more than an
        // hour old. Links are not followed above, so a symbolic link fails the S_ISREG test.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || now - st.st_mtime <= kStaleTempAge) continue;
        ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

TAtomicFileStream::TAtomicFileStream(const std::string& target) : target_(target) {
    // Seeded once per thread, so threads draw names without sharing a generator.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    const size_t slash = target.rfind('/');
    // "a.png" gives folder "." and an empty prefix; "/a.png" gives "/" for both. The temporary
    // file stays in the target's folder because rename cannot cross file systems.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    RemoveStaleTemps(folder, name);
    // Hidden, so a save killed before its rename leaves nothing a file list shows.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
        temp_ = prefix + "." + name + suffix;
        fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL reports a taken name as EEXIST, and only that is retried with a new name. Another
        // error, such as a missing folder, would fail again, so it ends the loop.
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throw EFCreateError("Cannot create file \"" + target + "\". " + ErrnoText());
}

TAtomicFileStream::~TAtomicFileStream() {
    if (fd_ >= 0) ::close(fd_);
    // A Commit that raised leaves committed_ false, so a failed save also discards its temporary
    // file here.
    if (!committed_) ::unlink(temp_.c_str());
}

int64_t TAtomicFileStream::Read(void* buffer, int64_t count) { return FdRead(fd_, buffer, count); }

int64_t TAtomicFileStream::Write(const void* buffer, int64_t count) { return FdWrite(fd_, buffer, count); }

int64_t TAtomicFileStream::Seek(int64_t offset, SeekOrigin origin) { return FdSeek(fd_, offset, origin); }

void TAtomicFileStream::SetSize(int64_t newSize) { FdTruncate(fd_, newSize); }

void TAtomicFileStream::Commit() {
    // A second call does nothing; the descriptor is already closed and the temporary name gone.
    if (committed_) return;
    struct stat st {};
    // Rename puts a new file in place of the target, so the old permission bits must be copied
    // over first.
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
    }
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on incomplete content.
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
        fd_ = -1;
        throw EWriteError("Cannot write file \"" + target_ + "\". " + ErrnoText());
    }
    fd_ = -1;
    // rename swaps the target in one step: another process opening the path gets either the old
    // file or the complete new one.
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        throw EWriteError("Cannot write file \"" + target_ + "\". " + ErrnoText());
    committed_ = true;
}

// ---- whole files

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    TFileStream in(path, FileMode::OpenRead);
    const int64_t size = in.Size();
    // The size is taken once. If the file shrinks before the read, ReadBuffer raises; bytes
    // appended later are not included.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.ReadBuffer(bytes.data(), size);
    return bytes;
}

void WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    // If the write or Commit raises, this object's destructor removes the temporary file and the
    // existing target keeps its content.
    TAtomicFileStream out(path);
    out.WriteBuffer(data, static_cast<int64_t>(size));
    out.Commit();
}

}  // namespace vx
