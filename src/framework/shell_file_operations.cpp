/*
 * Carries out copy, move, rename and delete requests on the file system, asking the user where the
 * flags demand it. ShellFileOperation is the centre: the wrappers below it only choose flags, and
 * it passes each source to CopyOne, MoveOne, MoveToTrash or a permanent removal. Moves and renames
 * try the kernel's rename first, and a move falls back to copy and remove across file systems.
 * Trashing picks a trash folder on the file's own file system, reserves a name there with an info
 * file and then renames the file in. No state is kept between calls; results travel as booleans,
 * and errno carries the reason from a failed rename to MoveOne.
 */
#include "framework/shell_file_operations.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "framework/common_strings.h"
#include "framework/message_dialogs.h"
#include "framework/translation.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

// Uses lstat, so a link counts as existing even when what it points to is gone.
bool Exists(const std::string& name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0;
}

// Renames without replacing: the kernel refuses when the target exists.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean that the flag is unsupported. Others, such as EEXIST or EXDEV,
    // end here with errno untouched, because MoveOne looks at it.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link cannot replace either; folders fall back to a checked rename.
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0) return false;
        ::unlink(from.c_str());
        return true;
    }
    return !Exists(to) && ::rename(from.c_str(), to.c_str()) == 0;
}

// Percent-encodes a path for a .trashinfo file (RFC 2396 unreserved characters and "/" stay).
std::string EncodeTrashPath(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : path) {
        // The shifts below need an unsigned byte; a negative char would index outside the hex
        // table. "é" is C3 A9 in UTF-8: C3 gives digits 12 and 3, so the result is "%C3%A9", and a
        // space becomes "%20".
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            std::string_view("/-_.!~*'()").find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

// A path that cannot be examined gives -1, so a home trash that could not be created does not
// match the device of an existing file.
dev_t DeviceOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_dev : dev_t(-1);
}

// The top folder of the mount that holds the path.
std::string TopDirOf(const fs::path& path) {
    const dev_t dev = DeviceOf(path.string());
    fs::path top = path;
    // Climbs while the parent is on the same device. With a disk mounted at /media/usb,
    // "/media/usb/a/b.txt" climbs to "/media/usb" and stops, as "/media" is on another device. The
    // root is its own parent, which ends the loop there. The path must be absolute, or the climb
    // ends too early.
    while (top.has_parent_path() && top.parent_path() != top && DeviceOf(top.parent_path().string()) == dev)
        top = top.parent_path();
    return top.string();
}

bool MakePrivateFolder(const fs::path& folder) {
    std::error_code ec;
    // An existing folder is taken with the permissions it has. A new one is restricted to its
    // owner, while parents made on the way keep the default mode.
    if (fs::is_directory(fs::symlink_status(folder, ec))) return true;
    fs::create_directories(folder, ec);
    if (ec) return false;
    fs::permissions(folder, fs::perms::owner_all, ec);
    return true;
}

// Trash folders for a file, in the order to try: the home trash when on the same file system, else the
// top folder's shared .Trash/<uid> (sticky, not a link) or its .Trash-<uid>.
std::vector<std::pair<fs::path, bool>> TrashCandidates(const fs::path& file) {
    std::vector<std::pair<fs::path, bool>> out;  // folder, whether Path= is relative to the top folder
    const fs::path home = HomeTrashFolder();
    // Created before the device comparison: a home trash that does not exist yet has no device,
    // and the first file ever trashed would miss it.
    MakePrivateFolder(home);
    const dev_t dev = DeviceOf(file.string());
    if (DeviceOf(home.string()) == dev) {
        out.emplace_back(home, false);
        return out;
    }
    const fs::path top = TopDirOf(file);
    const std::string uid = std::to_string(::getuid());
    struct stat st {};
    const fs::path shared = top / ".Trash";
    if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX))
        out.emplace_back(shared / uid, true);
    out.emplace_back(top / (".Trash-" + uid), true);
    return out;
}

bool TrashInto(const fs::path& trash, bool relative, const fs::path& file) {
    if (!MakePrivateFolder(trash / "files") || !MakePrivateFolder(trash / "info")) return false;
    // The file is moved in by rename, which cannot cross file systems, so a trash folder on
    // another device is refused before an info file is written.
    if (DeviceOf((trash / "files").string()) != DeviceOf(file.string())) return false;
    const std::string base = file.filename().string();
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    // For a disk mounted at /media/usb, "/media/usb/a/b.txt" is recorded as "a/b.txt", which stays
    // right when the disk is mounted elsewhere. The home trash records the absolute path.
    const std::string stored = relative ? fs::relative(file, fs::path(TopDirOf(file))).string() : file.string();
    const std::string info = "[Trash Info]\nPath=" + EncodeTrashPath(stored) + "\nDeletionDate=" + date + "\n";
    // The first try keeps the file's own name, and later ones add a number: "photo.nef", then
    // "photo.nef.2", "photo.nef.3". The same name is used in "info" and "files", which ties the
    // two entries together.
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const fs::path infoFile = trash / "info" / (name + ".trashinfo");
        // The info file is made first and exclusively: it reserves the name.
        const int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool written = ::write(fd, info.data(), info.size()) == static_cast<ssize_t>(info.size());
        ::close(fd);
        // The file moves only once its info is completely written, so it never lands in the trash
        // without a record of where it came from.
        if (written && RenameNoReplace(file.string(), (trash / "files" / name).string())) return true;
        ::unlink(infoFile.c_str());
        // The reservation is given up by now. If "files" already holds this name without an info
        // file, the next number may work; after any other rename failure a new name would not
        // help, so the loop ends.
        if (!written || Exists((trash / "files" / name).string())) continue;
        return false;
    }
    return false;
}

bool ConfirmReplace(const std::string& target, unsigned flags) {
    if (flags & fofNoConfirmation) return true;
    std::string question = _("The file %s already exists. Do you want to replace it?");
    // The name is inserted as text, not through a printf format, so percent signs in it do no
    // harm. A translation that lacks "%s" is shown as it stands.
    if (const size_t at = question.find("%s"); at != std::string::npos) question.replace(at, 2, target);
    return MessageDlg(question, mtConfirmation, {mbYes, mbNo}) == mrYes;
}

// Copies a file next to its target and renames it over the target, so the old content survives a failure.
bool CopyFileAtomic(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    std::string tempName = ".";
    tempName += to.filename().string();
    tempName += ".vxcopy-";
    tempName += std::to_string(::getpid());
    // The temporary file sits in the target's folder so that the rename stays within one file
    // system and replaces the target in one step. For "a.jpg" and process 1234 it is
    // ".a.jpg.vxcopy-1234".
    const fs::path temp = to.parent_path() / tempName;
    // Clears a leftover of the same name, since copy_file without options fails when its target
    // exists.
    fs::remove(temp, ec);
    if (!fs::copy_file(from, temp, fs::copy_options::none, ec)) return false;
    if (::rename(temp.c_str(), to.c_str()) != 0) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Copies a file, or a folder with its contents. An existing target folder is merged into, not
// replaced. The first entry that fails or is declined ends the copy, and what was copied before it
// stays.
bool CopyOne(const fs::path& from, const fs::path& to, unsigned flags) {
    std::error_code ec;
    // The status is that of a link itself, so a link to a folder is not entered and the recursion
    // cannot leave the source tree or run in a circle.
    const auto status = fs::symlink_status(from, ec);
    if (ec || !fs::exists(status)) return false;
    if (fs::is_directory(status)) {
        if (!fs::exists(to, ec)) {
            if (!fs::create_directory(to, ec)) return false;
        } else if (!fs::is_directory(to, ec)) {
            return false;
        }
        for (const auto& entry : fs::directory_iterator(from, ec))
            if (!CopyOne(entry.path(), to / entry.path().filename(), flags)) return false;
        return !ec;
    }
    if (fs::exists(fs::symlink_status(to, ec))) {
        // Catches one file under two names, such as a hard link or a link to the source, before
        // the user is asked about replacing it.
        if (fs::equivalent(from, to, ec)) return false;
        if (!ConfirmReplace(to.string(), flags)) return false;
    }
    return CopyFileAtomic(from, to);
}

bool MoveOne(const fs::path& from, const fs::path& to, unsigned flags) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
        // A move does not merge: an existing folder at the target refuses it, unlike in CopyOne.
        if (fs::is_directory(to, ec) || !ConfirmReplace(to.string(), flags)) return false;
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
    } else if (RenameNoReplace(from.string(), to.string())) {
        return true;
    }
    // errno still comes from the rename that just failed, so no other system call may be put in
    // between. EXDEV means source and target are on different file systems; other failures would
    // not be cured by copying. The copy below runs without questions, because an existing target
    // was already agreed to above.
    if (errno != EXDEV) return false;
    // Across file systems: copy, then remove the source only when the copy is complete.
    if (!CopyOne(from, to, flags | fofNoConfirmation)) return false;
    fs::remove_all(from, ec);
    return !ec;
}

// Whether the target lies in the source folder or is it: copying a folder there would copy its own copy
// again and again until the disk is full.
bool InsideSource(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(source, ec))) return false;
    // Both paths are made absolute with links and ".." resolved; the weak form is needed because
    // the target may not exist yet.
    const fs::path from = fs::weakly_canonical(fs::absolute(source, ec), ec);
    const fs::path to = fs::weakly_canonical(fs::absolute(target, ec), ec);
    if (ec) return true;  // not knowing is not safe
    // Compares whole components: "/a/b/c" lies inside "/a/b", but "/a/bc" does not, though it
    // begins with the same characters. An empty last component, left by a trailing slash, ends the
    // comparison.
    auto f = from.begin(), t = to.begin();
    for (; f != from.end() && !f->empty(); ++f, ++t)
        if (t == to.end() || *f != *t) return false;
    return true;
}

// Source "a.jpg" and existing folder "/out" give "/out/a.jpg"; otherwise a single source takes the
// target name itself. Several sources without a target folder give an empty path, which the caller
// treats as failure, since they would all land on one name.
fs::path TargetFor(const fs::path& source, const std::string& target, size_t count) {
    std::error_code ec;
    if (fs::is_directory(target, ec)) return fs::path(target) / source.filename();
    return count == 1 ? fs::path(target) : fs::path();
}

}  // namespace

std::string ShellProgressTitle(TShellOperation operation) {
    switch (operation) {
        case foMove:
            return "Moving...";
        case foCopy:
            return "Copying...";
        case foDelete:
            return "Deleting...";
        case foRename:
            return "Renaming...";
    }
    return {};
}

std::string HomeTrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, and an unset or empty HOME falls back to /tmp.
    if (data && data[0] == '/') return std::string(data) + "/Trash";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "/tmp") + "/.local/share/Trash";
}

bool MoveToTrash(const std::string& name) {
    std::error_code ec;
    // TopDirOf and the recorded path need an absolute name. Normalizing works on the text alone,
    // so a link is trashed itself and not what it points to.
    const fs::path file = fs::absolute(name, ec).lexically_normal();
    if (ec || !Exists(file.string())) return false;
    for (const auto& [trash, relative] : TrashCandidates(file))
        if (TrashInto(trash, relative, file)) return true;
    return false;
}

bool ShellFileOperation(const std::vector<std::string>& sources, const std::string& target, TShellOperation operation,
                        unsigned flags) {
    if (sources.empty()) return false;
    bool ok = true;
    switch (operation) {
        case foDelete: {
            if (!(flags & fofNoConfirmation)) {
                const std::string question = sources.size() == 1
                                                 ? _("Are you sure you want to delete this item?") + "\n" + sources[0]
                                                 : _("Are you sure you want to delete these items?");
                if (MessageDlg(question, mtConfirmation, {mbYes, mbNo}) != mrYes) return false;
            }
            for (const auto& name : sources) {
                if (!Exists(name)) {
                    ok = false;
                } else if (flags & fofAllowUndo) {
                    // The call stands before "&& ok" so that an earlier failure does not skip the
                    // remaining items.
                    ok = MoveToTrash(name) && ok;
                } else {
                    std::error_code ec;
                    fs::remove_all(name, ec);
                    ok = !ec && ok;
                }
            }
            return ok;
        }
        case foRename:
            if (sources.size() != 1) return false;
            return RenameNoReplace(sources[0], target);
        case foCopy:
        case foMove:
            for (const auto& name : sources) {
                const fs::path to = TargetFor(name, target, sources.size());
                // Ends the whole operation at this source; sources handled before it stay copied
                // or moved.
                if (to.empty() || InsideSource(name, to)) return false;
                ok = (operation == foCopy ? CopyOne(name, to, flags) : MoveOne(name, to, flags)) && ok;
            }
            return ok;
    }
    return false;
}

bool DeleteFilesShell(const std::vector<std::string>& names, bool confirm, bool toRecycleBin) {
    unsigned flags = toRecycleBin ? fofAllowUndo : 0;
    if (!confirm) flags |= fofNoConfirmation;
    return ShellFileOperation(names, "", foDelete, flags);
}

bool RenameFileShell(const std::string& oldName, const std::string& newName) {
    // Equal names succeed without a look at the disk; passed on, they would fail because the
    // target exists.
    if (oldName == newName) return true;
    if (!Exists(oldName)) return false;
    return ShellFileOperation({oldName}, newName, foRename, 0);
}

bool CopyFilesShell(const std::vector<std::string>& sources, const std::string& target, bool silent) {
    // Silent copies replace existing files without asking; otherwise ConfirmReplace asks about
    // each one.
    const unsigned flags = silent ? (fofSilent | fofNoConfirmation | fofNoConfirmMkdir | fofNoErrorUI) : 0;
    return ShellFileOperation(sources, target, foCopy, flags);
}

void NotifyShellCreated(const std::string&) {}
void NotifyShellUpdated(const std::string&) {}

}  // namespace vx
