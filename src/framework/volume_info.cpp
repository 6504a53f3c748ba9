/*
 * Finds out what kind of volume holds a path and describes it from the mount table, statfs,
 * statvfs, the disk links under /dev and the block devices under /sys. A path is first made
 * absolute with links resolved, then matched to its mount; the mount's type, source and device
 * number drive the rest. A small cache of results, filled and queried by the caller, sits beside
 * this: GetVolumeInfo neither reads nor fills it. One mutex guards the probe roots and the cache,
 * and each public operation holds it throughout.
 */
#include "framework/volume_info.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <QString>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

struct MountEntry {
    std::string MountPoint;
    std::string FsType;
    std::string Source;
    std::string DevNumber;  // "major:minor"
    bool ReadOnly = false;
};

// An empty Path marks a free slot.
struct CacheEntry {
    std::string Path;
    uint8_t Kind = 0;
    TVolumeInformation Info;
};

// A twelfth distinct path pushes out the one added first.
constexpr size_t kCacheSize = 11;

TVolumeProbeRoots& Roots() {
    static TVolumeProbeRoots roots;
    return roots;
}

std::array<CacheEntry, kCacheSize>& Cache() {
    static std::array<CacheEntry, kCacheSize> cache;
    return cache;
}

// Mount table fields escape blanks and backslashes as octal (\040).
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        auto octal = [&](size_t k) { return s[k] >= '0' && s[k] <= '7'; };
        // An escape needs three octal digits after the backslash: \040 is 0*64 + 4*8 + 0 = 32, a
        // blank. Anything shorter is copied unchanged.
        if (s[i] == '\\' && i + 3 < s.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The mount that holds the path: the longest mount point that is a prefix of it.
bool FindMount(const std::string& path, MountEntry& found) {
    std::ifstream in(Roots().MountInfo);
    if (!in) return false;
    std::string line;
    size_t best = 0;
    bool any = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, dev, root, mountPoint, options, field;
        // A line looks like "36 35 8:17 / /mnt/usb rw,noatime shared:1 - ext4 /dev/sdb1 rw"; lines
        // that are too short are skipped.
        if (!(fields >> id >> parent >> dev >> root >> mountPoint >> options)) continue;
        // The number of optional fields varies, so the lone "-" is the only reliable mark before
        // type and source.
        while (fields >> field && field != "-") {
        }
        MountEntry e;
        if (!(fields >> e.FsType >> e.Source)) continue;
        e.MountPoint = Unescape(mountPoint);
        e.Source = Unescape(e.Source);
        e.DevNumber = dev;
        e.ReadOnly = options == "ro" || options.rfind("ro,", 0) == 0;
        const std::string& mp = e.MountPoint;
        // The slash check keeps "/mnt/usb" from claiming "/mnt/usb2/a", while "/mnt/usb/a"
        // matches.
        const bool prefix = mp == "/" || path == mp ||
                            (path.size() > mp.size() && path.compare(0, mp.size(), mp) == 0 && path[mp.size()] == '/');
        // On equal length the later line wins, as a later mount on the same point covers the
        // earlier one.
        if (prefix && (!any || mp.size() >= best)) {
            best = mp.size();
            found = e;
            any = true;
        }
    }
    return any;
}

// The fallback for a path without a usable mount entry. A number outside the table is still
// reported, 0x1234 as "fs-1234"; a failed call gives an empty name.
std::string FsTypeFromStatfs(const std::string& path) {
    struct statfs st {};
    if (::statfs(path.c_str(), &st) != 0) return {};
    struct Magic {
        unsigned long Value;
        const char* Name;
    };
    static constexpr Magic kMagics[] = {
        {0xEF53, "ext4"},      {0x58465342, "xfs"},  {0x9123683E, "btrfs"},    {0x4d44, "vfat"},
        {0x2011BAB0, "exfat"}, {0x5346544e, "ntfs"}, {0x01021994, "tmpfs"},    {0x858458f6, "ramfs"},
        {0x9660, "iso9660"},   {0x15013346, "udf"},  {0x6969, "nfs"},          {0xFF534D42, "cifs"},
        {0xFE534D42, "smb2"},  {0x65735546, "fuse"}, {0x794c7630, "overlay"},  {0x2FC12FC1, "zfs"},
        {0xF2F52010, "f2fs"},  {0x01021997, "9p"},   {0x73717368, "squashfs"},
    };
    for (const auto& m : kMagics)
        if (static_cast<unsigned long>(st.f_type) == m.Value) return m.Name;
    char name[32];
    std::snprintf(name, sizeof name, "fs-%lx", static_cast<unsigned long>(st.f_type));
    return name;
}

// A device path of the mount table, seen through the probe's /dev.
std::string DevPath(const std::string& source) {
    // Sources such as "tmpfs" are no device and give an empty path, which ends the label and UUID
    // lookups early.
    if (source.rfind("/dev/", 0) != 0) return {};
    std::error_code ec;
    const fs::path p = fs::path(Roots().Dev) / source.substr(5);
    // Links are resolved here and in DiskLinkName alike, so that the two paths can be compared as
    // text.
    const fs::path canonical = fs::weakly_canonical(p, ec);
    return ec ? std::string() : canonical.string();
}

// The name of the /dev/disk/<folder> link that points at the device ("" when none).
std::string DiskLinkName(const std::string& folder, const std::string& device) {
    if (device.empty()) return {};
    std::error_code ec;
    // With the error_code a missing folder yields an empty iteration instead of an exception.
    for (const auto& entry : fs::directory_iterator(fs::path(Roots().Dev) / "disk" / folder, ec)) {
        std::error_code ec2;
        if (fs::weakly_canonical(entry.path(), ec2).string() == device && !ec2) return entry.path().filename().string();
    }
    return {};
}

// udev writes blanks of labels as \x20.
std::string UnescapeUdev(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            // "My\x20Disk" becomes "My Disk": hex 20 is 32. Two hex digits were checked above, so
            // stoi cannot throw.
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The FAT serial ("ABCD-1234") or the first 32 bits of a UUID.
uint32_t SerialOfUuid(const std::string& uuid) {
    // Dashes are skipped: "ABCD-1234" collects "ABCD1234" and gives 0xABCD1234. Fewer than eight
    // hex digits give 0.
    std::string hex;
    for (char c : uuid) {
        if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
        if (hex.size() == 8) break;
    }
    return hex.size() == 8 ? static_cast<uint32_t>(std::stoul(hex, nullptr, 16)) : 0;
}

bool IsRemovableDevice(const std::string& devNumber) {
    std::error_code ec;
    const fs::path link = fs::path(Roots().Sys) / "dev" / "block" / devNumber;
    const fs::path dev = fs::canonical(link, ec);
    if (ec) return false;
    // A device on the USB bus counts as removable even where its own flag says 0.
    if (dev.string().find("/usb") != std::string::npos) return true;
    // A partition's directory usually has no such file, so its parent, the whole disk, is asked
    // next. The first flag that can be read decides.
    for (const fs::path& dir : {dev, dev.parent_path()}) {
        std::ifstream in(dir / "removable");
        int flag = 0;
        if (in >> flag) return flag == 1;
    }
    return false;
}

// Parts of the path that do not exist are allowed; an empty result means failure.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? std::string() : p.string();
}

bool IsRemoteType(const std::string& t) {
    for (const char* r :
         {"nfs", "nfs4", "cifs", "smb2", "smb3", "smbfs", "9p", "afs", "ceph", "fuse.sshfs", "davfs", "fuse.rclone"})
        if (t == r) return true;
    return false;
}

}  // namespace

std::mutex& VolumeCacheLock() {
    // Never deleted, so the lock still works while static objects are being destroyed.
    static auto* lock = new std::mutex;
    return *lock;
}

void SetVolumeProbeRoots(const TVolumeProbeRoots& roots) {
    std::lock_guard guard(VolumeCacheLock());
    // An empty field returns to the built-in default rather than keeping the previous setting.
    const TVolumeProbeRoots system;
    Roots().MountInfo = roots.MountInfo.empty() ? system.MountInfo : roots.MountInfo;
    Roots().Dev = roots.Dev.empty() ? system.Dev : roots.Dev;
    Roots().Sys = roots.Sys.empty() ? system.Sys : roots.Sys;
}

// Expects VolumeCacheLock to be held: the mutex is not recursive, so callers that own it come here
// and not to GetDriveTypeOfPath.
static TDriveType DriveTypeLocked(const std::string& path) {
    const std::string abs = Absolute(path);
    std::error_code ec;
    if (abs.empty() || !fs::exists(abs, ec)) return dtNoRootDir;
    MountEntry m;
    std::string type;
    if (FindMount(abs, m))
        type = m.FsType;
    else
        type = FsTypeFromStatfs(abs);
    if (type.empty()) return dtUnknown;
    if (IsRemoteType(type)) return dtRemote;
    if (type == "iso9660" || type == "udf") return dtCDRom;
    if (type == "tmpfs" || type == "ramfs") return dtRamDisk;
    // Without a mount entry there is no device number, and the answer falls through to dtFixed.
    if (!m.DevNumber.empty() && IsRemovableDevice(m.DevNumber)) return dtRemovable;
    return dtFixed;
}

TDriveType GetDriveTypeOfPath(const std::string& path) {
    std::lock_guard guard(VolumeCacheLock());
    return DriveTypeLocked(path);
}

bool IsRemovablePath(const std::string& path) {
    std::lock_guard guard(VolumeCacheLock());
    // An unknown type counts as removable, a missing path does not.
    switch (DriveTypeLocked(path)) {
        case dtUnknown:
        case dtRemovable:
        case dtRemote:
        case dtCDRom:
        case dtRamDisk:
            return true;
        default:
            return false;
    }
}

// info is cleared first, so after a failure it holds defaults and nothing from an earlier call.
bool GetVolumeInfo(const std::string& path, TVolumeInformation& info) {
    std::lock_guard guard(VolumeCacheLock());
    info = TVolumeInformation();
    const std::string abs = Absolute(path);
    struct statvfs vfs {};
    if (abs.empty() || ::statvfs(abs.c_str(), &vfs) != 0) return false;
    MountEntry m;
    const bool mounted = FindMount(abs, m);
    info.FileSystemName = mounted ? m.FsType : FsTypeFromStatfs(abs);
    if (info.FileSystemName.empty()) info.FileSystemName = "unknown";
    info.MaximumComponentLength = static_cast<uint32_t>(vfs.f_namemax);
    const bool foldsCase =
        info.FileSystemName == "vfat" || info.FileSystemName == "exfat" || info.FileSystemName == "msdos";
    info.FileSystemFlags = (foldsCase ? 0 : fsCaseSensitiveSearch) | fsCasePreservedNames | fsUnicodeOnDisk;
    // Either the file system or the mount entry being read-only is enough.
    if ((vfs.f_flag & ST_RDONLY) || m.ReadOnly) info.FileSystemFlags |= fsReadOnlyVolume;
    if (mounted) {
        const std::string device = DevPath(m.Source);
        info.VolumeName = UnescapeUdev(DiskLinkName("by-label", device)).substr(0, 260);
        info.SerialNumber = SerialOfUuid(DiskLinkName("by-uuid", device));
    }
    return true;
}

// Compares the exact spelling, unlike CacheVolume, which ignores case. A miss leaves kind and info
// untouched, and a hit does not move the entry forward.
bool FindCachedVolume(const std::string& path, uint8_t& kind, TVolumeInformation& info) {
    std::lock_guard guard(VolumeCacheLock());
    for (const auto& e : Cache()) {
        if (!e.Path.empty() && e.Path == path) {
            kind = e.Kind;
            info = e.Info;
            return true;
        }
    }
    return false;
}

// Gives the slot of an entry it replaced, and -1 both for a blank path and for a newly added one.
int CacheVolume(const std::string& path, uint8_t kind, const TVolumeInformation& info) {
    std::lock_guard guard(VolumeCacheLock());
    if (Trim(path).empty()) return -1;  // blank: only characters up to and including space
    auto& cache = Cache();
    for (size_t i = 0; i < cache.size(); ++i) {
        if (!cache[i].Path.empty() &&
            QString::fromStdString(cache[i].Path).compare(QString::fromStdString(path), Qt::CaseInsensitive) == 0) {
            cache[i] = CacheEntry{path, kind, info};
            return static_cast<int>(i);
        }
    }
    // Shifts from the end, overwriting the oldest entry, and frees slot 0 for the new one.
    for (size_t i = cache.size() - 1; i > 0; --i) cache[i] = std::move(cache[i - 1]);
    cache[0] = CacheEntry{path, kind, info};
    return -1;
}

void ClearVolumeCache() {
    std::lock_guard guard(VolumeCacheLock());
    Cache().fill(CacheEntry());
}

}  // namespace vx
