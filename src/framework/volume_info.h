#pragma once
// Volume information of the file system that holds a path, and the 11-entry volume cache. The drive root of
// the platform is the mount point here: the file-system name comes from the mount table (or, when that is
// unreadable, from statfs), label and serial from /dev/disk, removability from sysfs.
#include <cstdint>
#include <mutex>
#include <string>

namespace vx {

struct TVolumeInformation {
    std::string VolumeName;  // the label
    uint32_t SerialNumber = 0;
    uint32_t MaximumComponentLength = 0;
    uint32_t FileSystemFlags = 0;
    std::string FileSystemName;
};

// The platform's drive types.
enum TDriveType : uint8_t {
    dtUnknown = 0,
    dtNoRootDir = 1,
    dtRemovable = 2,
    dtFixed = 3,
    dtRemote = 4,
    dtCDRom = 5,
    dtRamDisk = 6
};

// Flags reported in FileSystemFlags.
constexpr uint32_t fsCaseSensitiveSearch = 0x1, fsCasePreservedNames = 0x2, fsUnicodeOnDisk = 0x4,
                   fsReadOnlyVolume = 0x80000;

std::mutex& VolumeCacheLock();

TDriveType GetDriveTypeOfPath(const std::string& path);
// True for unknown, removable, remote, optical and RAM drives.
bool IsRemovablePath(const std::string& path);
bool GetVolumeInfo(const std::string& path, TVolumeInformation& info);

bool FindCachedVolume(const std::string& path, uint8_t& kind, TVolumeInformation& info);
// Updates an entry whose path equals ignoring case (returning its index), else puts the entry first and
// drops the eleventh (returning -1). A blank path changes nothing (-1).
int CacheVolume(const std::string& path, uint8_t kind, const TVolumeInformation& info);
void ClearVolumeCache();

// Where the probes look; tests point them at a prepared tree. Empty strings restore the system's.
struct TVolumeProbeRoots {
    std::string MountInfo = "/proc/self/mountinfo";
    std::string Dev = "/dev";
    std::string Sys = "/sys";
};
void SetVolumeProbeRoots(const TVolumeProbeRoots& roots);

}  // namespace vx
