/*
 * Checks how a path is resolved to its volume's file system, label, serial number and drive type,
 * and how the volume cache orders and replaces entries. The look-ups read a mount table, a device
 * folder and a sysfs tree whose roots can be moved, so a fake system in a temporary folder stands
 * in for the machine. The roots and the cache are shared by the whole process, so the tests set
 * them back when they are done.
 */
#include "framework/volume_info.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// A memory card mounted at <tmp>/media/MY CARD as vfat from /dev/sdz1 (8:17), with udev links and sysfs.
struct FakeSystem {
    testing::TempDir dir;
    std::string card, disk;
    FakeSystem() {
        card = dir.file("media/MY CARD");
        disk = dir.file("disk");
        fs::create_directories(card);
        fs::create_directories(disk);
        fs::create_directories(dir.path() / "dev/disk/by-uuid");
        fs::create_directories(dir.path() / "dev/disk/by-label");
        // Empty files are enough here: they only give the links below something to resolve to.
        std::ofstream(dir.path() / "dev/sdz1") << "";
        std::ofstream(dir.path() / "dev/sda2") << "";
        fs::create_symlink("../../sdz1", dir.path() / "dev/disk/by-uuid/ABCD-1234");
        // udev writes a blank in a label as \x20, so the label has to be decoded to read "MY
        // CARD".
        fs::create_symlink("../../sdz1", dir.path() / "dev/disk/by-label/MY\\x20CARD");
        fs::create_symlink("../../sda2", dir.path() / "dev/disk/by-uuid/0f1e2d3c-aaaa-bbbb-cccc-000000000000");
        // The removable mark sits in the folder of the whole disk, not of the partition. From 8:17
        // the look-up reaches sdz1 and must go one level up to sdz to find it.
        const fs::path usb = dir.path() / "sys/devices/pci0000:00/usb2/2-1/block/sdz";
        fs::create_directories(usb / "sdz1");
        std::ofstream(usb / "removable") << "1\n";
        const fs::path sata = dir.path() / "sys/devices/pci0000:00/ata1/block/sda";
        fs::create_directories(sata / "sda2");
        std::ofstream(sata / "removable") << "0\n";
        fs::create_directories(dir.path() / "sys/dev/block");
        fs::create_symlink(usb / "sdz1", dir.path() / "sys/dev/block/8:17");
        fs::create_symlink(sata / "sda2", dir.path() / "sys/dev/block/8:2");
        // The mount table writes a blank as \040, so the card's path matches only after decoding.
        // Fields such as "shared:7" may be missing, so the file system name has to be found by the
        // "-" before it and not by position. The malformed last line must not spoil the others.
        std::ofstream(dir.path() / "mountinfo")
            << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            << "40 21 8:2 / " << disk << " rw,relatime - ext4 /dev/sda2 rw\n"
            << "41 21 8:17 / " << dir.file("media/MY\\040CARD") << " rw,nosuid shared:7 - vfat /dev/sdz1 rw\n"
            << "42 21 0:50 / " << dir.file("net") << " rw - nfs4 server:/export rw\n"
            << "malformed line\n";
        fs::create_directories(dir.file("net"));
        // Comes last, when the whole tree is in place.
        SetVolumeProbeRoots({dir.file("mountinfo"), dir.file("dev"), dir.file("sys")});
    }
    // The body runs before dir is destroyed, so the probes stop pointing into the tree before it
    // is removed.
    ~FakeSystem() { SetVolumeProbeRoots({"", "", ""}); }
};

TEST(VolumeInfo, LabelSerialAndRemovabilityOfAMemoryCard) {
    FakeSystem sys;
    TVolumeInformation info;
    ASSERT_TRUE(GetVolumeInfo(sys.card + "/DCIM", info) || GetVolumeInfo(sys.card, info));
    ASSERT_TRUE(GetVolumeInfo(sys.card, info));
    EXPECT_EQ(info.FileSystemName, "vfat");
    EXPECT_EQ(info.VolumeName, "MY CARD");
    // The serial is the link name "ABCD-1234" without its dash, read as a hexadecimal number.
    EXPECT_EQ(info.SerialNumber, 0xABCD1234u);
    EXPECT_EQ(info.FileSystemFlags & fsCaseSensitiveSearch, 0u);
    EXPECT_EQ(GetDriveTypeOfPath(sys.card), dtRemovable);
    EXPECT_TRUE(IsRemovablePath(sys.card));

    ASSERT_TRUE(GetVolumeInfo(sys.disk, info));
    EXPECT_EQ(info.FileSystemName, "ext4");
    // The second disk has no by-label link, so its label is empty, though the look-up as a whole
    // succeeds.
    EXPECT_EQ(info.VolumeName, "");
    // Of a long UUID only the first eight hexadecimal digits are used.
    EXPECT_EQ(info.SerialNumber, 0x0f1e2d3cu);
    EXPECT_EQ(GetDriveTypeOfPath(sys.disk), dtFixed);
    EXPECT_FALSE(IsRemovablePath(sys.disk));

    // The type nfs4 marks a network mount; the table gives it no device under the fake dev folder.
    EXPECT_EQ(GetDriveTypeOfPath(sys.dir.file("net")), dtRemote);
    EXPECT_EQ(GetDriveTypeOfPath(sys.dir.file("missing/folder")), dtNoRootDir);
    EXPECT_FALSE(IsRemovablePath(sys.dir.file("missing/folder")));
    EXPECT_FALSE(GetVolumeInfo(sys.dir.file("missing/folder"), info));
}

// With none of the three sources present, a file system name and a name length must still be
// found, so the look-up cannot depend on the mount table alone.
TEST(VolumeInfo, AFileSystemNameEvenWithoutProcSysOrDevDisk) {
    testing::TempDir dir;
    SetVolumeProbeRoots({dir.file("no-mountinfo"), dir.file("no-dev"), dir.file("no-sys")});
    TVolumeInformation info;
    ASSERT_TRUE(GetVolumeInfo(dir.path().string(), info));
    EXPECT_FALSE(info.FileSystemName.empty());
    EXPECT_GT(info.MaximumComponentLength, 0u);
    EXPECT_NE(GetDriveTypeOfPath(dir.path().string()), dtNoRootDir);
    SetVolumeProbeRoots({"", "", ""});
    ASSERT_TRUE(GetVolumeInfo("/", info));
    EXPECT_FALSE(info.FileSystemName.empty());
}

// The cache is cleared first because entries from earlier look-ups would change which one is
// pushed out.
TEST(VolumeCache, ElevenEntriesMostRecentFirst) {
    ClearVolumeCache();
    TVolumeInformation info;
    uint8_t kind = 0;
    for (int i = 0; i < 12; ++i) {
        info.VolumeName = std::string("v").append(std::to_string(i));
        // The result is -1 when the path was not cached before. Twelve new paths go into eleven
        // places, so "/media/v0" is gone afterwards.
        EXPECT_EQ(CacheVolume(std::string("/media/v").append(std::to_string(i)), static_cast<uint8_t>(i), info), -1);
    }
    EXPECT_FALSE(FindCachedVolume("/media/v0", kind, info));  // the twelfth pushed the oldest out
    ASSERT_TRUE(FindCachedVolume("/media/v1", kind, info));
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(FindCachedVolume("/MEDIA/V5", kind, info));  // look-ups compare case
    info.VolumeName = "renamed";
    // The result is the position where the path was found. "/media/v11" is still in front although
    // "/media/v1" was looked up since, so a look-up does not reorder the cache.
    EXPECT_EQ(CacheVolume("/MEDIA/V11", 99, info), 0);  // caching ignores case and updates in place
    // Look-ups compare case, so finding the path in capitals shows that its stored spelling was
    // replaced too.
    ASSERT_TRUE(FindCachedVolume("/MEDIA/V11", kind, info));
    EXPECT_EQ(kind, 99);
    EXPECT_EQ(info.VolumeName, "renamed");
    EXPECT_EQ(CacheVolume("   ", 1, info), -1);
    EXPECT_EQ(CacheVolume(std::string("\x01 \x1f", 3), 1, info), -1);  // control characters are blanks too
    // The cache is full, so a blank path taken as an entry would have pushed out "/media/v1", the
    // oldest one.
    ASSERT_TRUE(FindCachedVolume("/media/v1", kind, info));  // the blank path moved nothing out
    ClearVolumeCache();
}

}  // namespace
}  // namespace vx
