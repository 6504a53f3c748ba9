/*
 * Reads and sets file times, examines and builds file names, provides standard folders and MIME
 * types, and searches streams for a byte pattern. File times are exchanged as local date-times in
 * days and cut to even seconds in both directions. The name functions and the MIME lookup share
 * one rule for where an extension begins. The temporary folder is made on first use and remembered
 * until it is removed, under the common lock. Many failures are reported through the result, as 0,
 * false, an empty text or a default.
 */
#include "framework/file_functions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMimeDatabase>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cstring>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "framework/common_lock.h"

namespace vx {

namespace {

constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 as a date-time
// The window size also limits the pattern: one longer than this is reported as not found.
constexpr int kFindWindow = 10240;

bool Exists(const std::string& name) {
    struct stat st {};
    // The link itself is examined, so a symbolic link whose target is gone still counts as an
    // existing name.
    return ::lstat(name.c_str(), &st) == 0;
}

// Splits at the last dot of the last path component. A backslash or colon ends the extension search
// too, as they do in the names these functions were made for: "x.y\z" has no extension, so its
// backslash is part of the name that is checked and made safe.
size_t ExtensionStart(const std::string& name) {
    const size_t last = name.find_last_of("./\\:");
    // Without an extension the result is the length of the name, so cutting there gives the whole
    // name and an empty rest. "a.tar.gz" is cut before ".gz".
    if (last == std::string::npos || name[last] != '.') return name.size();
    return last;
}

// Empty while no folder has been made; otherwise the path with a closing slash. Read and changed
// under the common lock.
std::string TempFolderCache;

}  // namespace

TDateTime FileTimeToLocalDateTime(std::time_t fileTime) {
    std::tm local{};
    if (!::localtime_r(&fileTime, &local)) return 0;
    const int year = local.tm_year + 1900;
    // The years a DOS date can hold, 1980 plus 0 to 127; others give 0.
    if (year < 1980 || year > 2107) return 0;
    local.tm_sec &= ~1;  // DOS times count two-second steps
    // The local fields read as if they were UTC give the local date-time as a plain count of seconds.
    const std::time_t asUtc = ::timegm(&local);
    // Noon on 2000-01-01 is 946728000 seconds, or 10957.5 days, and gives 36526.5.
    return static_cast<double>(asUtc) / 86400.0 + kUnixEpochDays;
}

int64_t GetFileSizeByName(const std::string& fileName) {
    std::lock_guard guard(CommonLock());
    struct stat st {};
    // A directory, an empty name and a failed call all give 0, the same as an empty file.
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

bool SetFileDateTime(const std::string& fileName, TDateTime dateTime) {
    if (!std::isfinite(dateTime)) return false;
    // Rounds to the nearest second, since a fraction of a day seldom holds a whole second exactly;
    // cutting it off could lose one.
    const double seconds = std::floor((dateTime - kUnixEpochDays) * 86400.0 + 0.5);
    // Bounds the value before the cast, which is undefined for numbers the integer type cannot
    // hold.
    if (std::fabs(seconds) > 1e12) return false;
    std::time_t fields = static_cast<std::time_t>(seconds);
    std::tm local{};
    // This only splits the count into calendar fields; mktime then reads those fields as local
    // time.
    if (!::gmtime_r(&fields, &local)) return false;
    local.tm_sec &= ~1;
    // Lets mktime find out whether summer time applies on that date.
    local.tm_isdst = -1;
    const std::time_t when = ::mktime(&local);
    if (when == static_cast<std::time_t>(-1)) return false;
    // Nothing is created here: a missing file, or one that cannot be opened for writing, gives
    // false.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    // The access time is left as it is; only the modification time changes.
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    const bool ok = ::futimens(fd, times) == 0;
    ::close(fd);
    return ok;
}

TDateTime GetFileDateTime(const std::string& fileName) {
    std::lock_guard guard(CommonLock());
    struct stat st {};
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0) return 0;
    return FileTimeToLocalDateTime(st.st_mtim.tv_sec);
}

bool IsValidFileName(const std::string& name) {
    std::lock_guard guard(CommonLock());
    if (name.empty()) return false;
    // Only the part before the extension is checked.
    const std::string_view base(name.data(), ExtensionStart(name));
    return std::none_of(base.begin(), base.end(), [](char c) {
        // Bytes of multi-byte characters are 128 or more and pass; as signed values they would
        // fall below 32 and be refused.
        const auto b = static_cast<unsigned char>(c);
        return b < 32 || b == 127 || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos;
    });
}

std::string GetTrueCaseFileName(const std::string& fileName) {
    std::lock_guard guard(CommonLock());
    std::error_code ec;
    if (fileName.empty() || !std::filesystem::exists(fileName, ec)) return fileName;
    const auto full = std::filesystem::absolute(fileName, ec);
    // Makes the path absolute and folds "." and ".." by text alone, without following links. The
    // letters keep the case they were given in.
    return ec ? fileName : full.lexically_normal().string();
}

std::string MakeUniqueFileName(const std::string& fileName, int mode, const std::string& before,
                               const std::string& after) {
    std::lock_guard guard(CommonLock());
    if (!Exists(fileName)) return fileName;
    const size_t dot = ExtensionStart(fileName);
    const std::string stem = fileName.substr(0, dot), ext = fileName.substr(dot);
    std::string candidate;
    for (int counter = 1; counter <= 10000; ++counter) {
        char digits[16];
        // From mode 2 on the number is padded to four digits: if "a.jpg" exists, "_" before the
        // number gives "a_0001.jpg".
        std::snprintf(digits, sizeof digits, mode >= 2 ? "%04d" : "%d", counter);
        candidate = stem + before + digits + after + ext;
        if (!Exists(candidate)) break;
    }
    return candidate;
}

std::string MakeSafeFileName(const std::string& fileName) {
    std::lock_guard guard(CommonLock());
    struct Replacement {
        char32_t From;
        const char* To;
    };
    static constexpr Replacement kTable[] = {
        {U'é', "e"},  {U'ê', "e"},  {U'ë', "e"}, {U'è', "e"}, {U'É', "E"}, {U'ï', "i"}, {U'î', "i"}, {U'ì', "i"},
        {U'í', "i"},  {U'ü', "u"},  {U'û', "u"}, {U'ù', "u"}, {U'ú', "u"}, {U'â', "a"}, {U'ä', "a"}, {U'à', "a"},
        {U'å', "a"},  {U'á', "a"},  {U'ª', "a"}, {U'Ä', "A"}, {U'Å', "A"}, {U'ç', "c"}, {U'Ç', "c"}, {U'¢', "c"},
        {U'æ', "ae"}, {U'Æ', "AE"}, {U'ô', "o"}, {U'ö', "o"}, {U'ò', "o"}, {U'ó', "o"}, {U'º', "o"}, {U'Ö', "O"},
        {U'Ü', "U"},  {U'ÿ', "y"},  {U'£', "L"}, {U'¥', "Y"}, {U'ƒ', "f"}, {U'ñ', "n"}, {U'Ñ', "N"},
    };
    static constexpr std::u32string_view kUnderscore = U" '\"^&?*#!$,;|+`:><%{}[]¿()/\\@";
    const size_t dot = ExtensionStart(fileName);
    const std::u32string base = QString::fromStdString(fileName.substr(0, dot)).toStdU32String();
    std::u32string safe;
    for (char32_t c : base) {
        // Tested before the letter table. Together they turn "Été æ.jpg" into "Ete_ae.jpg".
        if (kUnderscore.find(c) != std::u32string_view::npos) {
            safe += U'_';
            continue;
        }
        auto it = std::find_if(std::begin(kTable), std::end(kTable), [c](const Replacement& r) { return r.From == c; });
        if (it == std::end(kTable)) {
            safe += c;
        } else {
            for (const char* p = it->To; *p; ++p) safe += static_cast<char32_t>(*p);
        }
    }
    // Cut after the replacement, because "æ" grows to two characters. The limit counts code
    // points, and the extension comes on top.
    if (safe.size() > 64) safe.resize(64);
    return QString::fromStdU32String(safe).toStdString() + fileName.substr(dot);
}

std::string GetTempFolder() {
    std::lock_guard guard(CommonLock());
    // The folder may have been deleted since it was made; then a new one is created.
    if (!TempFolderCache.empty() && std::filesystem::is_directory(TempFolderCache)) return TempFolderCache;
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over, so the path does not depend on the working directory.
    // mkdtemp writes the final name over the X characters.
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/vendrix-XXXXXX";
    // mkdtemp makes a fresh folder of mode 0700 that nobody else can have prepared.
    if (!::mkdtemp(pattern.data())) return {};
    TempFolderCache = pattern + "/";
    return TempFolderCache;
}

void RemoveTempFolder() {
    std::lock_guard guard(CommonLock());
    if (TempFolderCache.empty()) return;
    std::error_code ec;
    // The form with an error code does not throw when something cannot be removed.
    std::filesystem::remove_all(TempFolderCache, ec);
    // Forgetting the path makes the next request create a new folder.
    TempFolderCache.clear();
}

std::string GetMyPicturesFolder() {
    std::lock_guard guard(CommonLock());
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
}

std::string GetPersonalFolder() {
    std::lock_guard guard(CommonLock());
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

std::string GetMimeType(const std::string& fileName) {
    static const std::string kDefault = "application/octet-stream";
    const size_t dot = ExtensionStart(fileName);
    // True for a name without an extension and for one that ends in a dot.
    if (dot + 1 >= fileName.size()) return kDefault;
    try {
        static const QMimeDatabase db;
        // A made-up name leaves the extension as the only clue: "/a/b.png" is looked up as
        // "x.png". The file is not opened.
        const QString probe = QStringLiteral("x") + QString::fromStdString(fileName.substr(dot));
        const QMimeType type = db.mimeTypeForFile(probe, QMimeDatabase::MatchExtension);
        if (!type.isValid() || type.isDefault()) return kDefault;
        return type.name().toStdString();
    } catch (...) {
        return kDefault;
    }
}

namespace {

// One search; a match must lie wholly at or after start (forward) or wholly before it (backward).
bool FindOnce(TStream& stream, const std::string& pattern, int64_t& position, int64_t start, bool backward) {
    // Set before anything is searched, so position is a match only when the result is true.
    position = start;
    const int64_t length = static_cast<int64_t>(pattern.size());
    if (length == 0 || start < 0) return false;
    std::vector<char> buffer(kFindWindow);
    auto scan = [&](int64_t windowStart, int64_t n) {
        if (n < length) return false;
        // glibc's memmem is many times faster than a plain search over megabytes of picture data
        const void* at = memmem(buffer.data(), static_cast<size_t>(n), pattern.data(), pattern.size());
        if (!at) return false;
        position = windowStart + (static_cast<const char*>(at) - buffer.data());
        return true;
    };
    if (!backward) {
        int64_t windowStart = start;
        for (;;) {
            stream.SetPosition(windowStart);
            const int64_t n = stream.Read(buffer.data(), kFindWindow);
            if (n < length) return false;
            if (scan(windowStart, n)) return true;
            // Consecutive windows share length - 1 bytes, so a match across the edge is not
            // missed. With 4 bytes to find, a full window at 0 is followed by one at 10237.
            windowStart += n - (length - 1);
        }
    }
    // Bytes from start on stay outside the windows, and a start beyond the end counts as the end.
    const int64_t limit = std::min(start, stream.Size());
    int64_t windowStart = std::max<int64_t>(0, limit - kFindWindow);
    for (;;) {
        const int64_t n = std::min<int64_t>(kFindWindow, limit - windowStart);
        if (n < length) return false;
        stream.SetPosition(windowStart);
        stream.ReadBuffer(buffer.data(), n);
        if (scan(windowStart, n)) return true;
        if (windowStart == 0) return false;
        // The same overlap towards the front: from limit 30000 with 4 bytes to find, the windows
        // start at 19760 and then 9523.
        windowStart = std::max<int64_t>(0, windowStart - kFindWindow + length - 1);
    }
}

}  // namespace

bool FindInStream(TStream& stream, const std::string& pattern, int64_t& position, int64_t start, bool backward,
                  int occurrence) {
    std::lock_guard guard(CommonLock());
    try {
        if (!FindOnce(stream, pattern, position, start, backward)) return false;
        // An occurrence of 1 or less means the first match. Going forward, the search resumes one
        // byte after the last match, so overlapping ones count: "aa" stands in "aaa" at 0 and 1.
        for (int left = occurrence; left > 1; --left)
            if (!FindOnce(stream, pattern, position, backward ? position - 1 : position + 1, backward)) return false;
        return true;
    } catch (...) {
        // An exception from the stream counts as not found; the stream position is not restored.
        return false;
    }
}

}  // namespace vx
