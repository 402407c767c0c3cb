// SPDX-License-Identifier: GPL-3.0-or-later
// The mount table read as drives: which mounts there are, in which order, and what kind of drive each is.
#include "Drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {
// Checks the reading of mount tables on text written out here, the choice of a drive type on
// single mounts, and last the real table of the machine. ExpectDrives compares position by
// position, so the order is part of what is tested. ParseMountTable can be given a function that
// says whether a device is removable, and the first test runs it both with and without one. The
// test on the real table checks only what does not depend on which disks the machine has.
struct TExpected {
    std::string Root, FsType, Device;
    int Type;
};

void ExpectDrives(const std::vector<TDrive>& Drives, const std::vector<TExpected>& Expected) {
    // A differing count ends the helper here, before the loop could index past the end of
    // Expected.
    ASSERT_EQ(Drives.size(), Expected.size());
    for (std::size_t i = 0; i < Drives.size(); ++i) {
        SCOPED_TRACE(Expected[i].Root);
        EXPECT_EQ(Drives[i].Root, Expected[i].Root);
        EXPECT_EQ(Drives[i].FsType, Expected[i].FsType);
        EXPECT_EQ(Drives[i].Device, Expected[i].Device);
        EXPECT_EQ(Drives[i].Type, Expected[i].Type);
    }
}
} // namespace

// The table is out of order on purpose. Of its 16 lines, the blank one and the one without a type
// give no drive, and "/" and "/srv/data" appear twice, where the later mount hides the earlier:
// "/" comes out as overlay, not ext4. That leaves 12 drives.
TEST(DrivesTest, MountTableGivesOneDrivePerMountPointInOrderOfThePoints) {
    const char* table = "/dev/vda1 / ext4 rw,relatime 0 0\n"
                        "/dev/vda2 /home ext4 rw,relatime 0 0\n"
                        "tmpfs /tmp tmpfs rw,nosuid,nodev 0 0\n"
                        "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
                        "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
                        "server:/export /mnt/net nfs4 rw,relatime,vers=4.2 0 0\n"
                        "/dev/sr0 /media/u/CD iso9660 ro,nosuid,nodev 0 0\n"
                        "/dev/sdb1 /media/u/STICK vfat rw,nosuid,nodev 0 0\n"
                        "\n"
                        "//srv/share /mnt/win\\040share cifs rw,relatime 0 0\n"
                        "/dev/sdc1 /mnt/usb ext4 rw 0 0\n"
                        "/dev/vdb1 /srv/data ext4 rw 0 0\n"
                        "overlay / overlay rw,lowerdir=/l,upperdir=/u,workdir=/w 0 0\n"
                        "devtmpfs /dev devtmpfs rw,nosuid,size=4k 0 0\n"
                        "broken-line-without-type /x\n"
                        "tmpfs /srv/data tmpfs rw 0 0"; // the last line has no line end
    // Records which devices the parser asks about, so that the questions can be checked as well as
    // the answers.
    std::set<std::string> asked;
    const auto removable = [&](const std::string& Device) {
        asked.insert(Device);
        // The stick lies below /media and would be removable anyway; /dev/sdc1, mounted at
        // /mnt/usb, becomes removable only through this answer.
        return Device == "/dev/sdb1" || Device == "/dev/sdc1";
    };
    ExpectDrives(ParseMountTable(table, removable),
                 {
                     {"/", "overlay", "overlay", DRIVE_FIXED},
                     {"/dev", "devtmpfs", "devtmpfs", DRIVE_UNKNOWN},
                     {"/home", "ext4", "/dev/vda2", DRIVE_FIXED},
                     {"/media/u/CD", "iso9660", "/dev/sr0", DRIVE_CDROM},
                     {"/media/u/STICK", "vfat", "/dev/sdb1", DRIVE_REMOVABLE},
                     {"/mnt/net", "nfs4", "server:/export", DRIVE_REMOTE},
                     {"/mnt/usb", "ext4", "/dev/sdc1", DRIVE_REMOVABLE},
                     {"/mnt/win share", "cifs", "//srv/share", DRIVE_REMOTE},
                     {"/proc", "proc", "proc", DRIVE_UNKNOWN},
                     {"/srv/data", "tmpfs", "tmpfs", DRIVE_RAMDISK},
                     {"/sys", "sysfs", "sysfs", DRIVE_UNKNOWN},
                     {"/tmp", "tmpfs", "tmpfs", DRIVE_RAMDISK},
                 });
    // Only block devices are asked about.
    for (const std::string& device : asked)
        EXPECT_EQ(device.rfind("/dev/", 0), 0u) << device;
    // The loop above would also pass on an empty set, so this makes sure that the function was
    // called at all.
    EXPECT_TRUE(asked.count("/dev/sdc1"));

    // Without a way to ask, a disk outside /media is fixed.
    const std::vector<TDrive> plain = ParseMountTable(table);
    // The same table without the function: /mnt/usb now falls back to DRIVE_FIXED.
    const auto usb =
        std::find_if(plain.begin(), plain.end(), [](const TDrive& d) { return d.Root == "/mnt/usb"; });
    ASSERT_NE(usb, plain.end());
    EXPECT_EQ(usb->Type, DRIVE_FIXED);
}

// The mount table writes blanks, tabs, line ends and backslashes as a backslash and three octal
// digits, since a plain blank separates its fields. In \040 the digits give 4 × 8 = 32, the blank;
// \134 gives 64 + 24 + 4 = 92, the backslash. In \09 the 9 is no octal digit, so the text stays.
TEST(DrivesTest, OctalEscapesInFieldsAreDecoded) {
    const struct {
        const char* Field;
        const char* Decoded;
    } cases[] = {
        {"/mnt/a\\040b", "/mnt/a b"},
        {"/mnt/tab\\011here", "/mnt/tab\there"},
        {"/mnt/back\\134slash", "/mnt/back\\slash"},
        {"/mnt/new\\012line", "/mnt/new\nline"},
        {"/mnt/\\040\\040", "/mnt/  "},
        // Not three octal digits: kept as written.
        {"/mnt/x\\09", "/mnt/x\\09"},
        {"/mnt/x\\04", "/mnt/x\\04"},
        {"/mnt/x\\", "/mnt/x\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        // The device holds an escape as well. Fields must be split before they are decoded, or the
        // blank in "/dev/my disk" would shift the mount point into the wrong field. A field that
        // ends in a lone backslash also checks that decoding stops at the field's end.
        const std::vector<TDrive> drives =
            ParseMountTable(std::string("/dev/my\\040disk ") + c.Field + " ext4 rw 0 0\n");
        ASSERT_EQ(drives.size(), 1u);
        EXPECT_EQ(drives[0].Root, c.Decoded);
        EXPECT_EQ(drives[0].Device, "/dev/my disk");
    }
}

// Several cases carry hints that disagree and so fix which one wins. A CD below /media is a CD-ROM
// even when its device is removable, and tmpfs below /media stays a RAM disk, so these types
// outrank the place. ext4 is removable by its device or by its place. The place must match whole
// path parts: /mediafiles is not below /media.
TEST(DrivesTest, FileSystemTypesMapToDriveTypes) {
    const struct {
        const char* FsType;
        const char* MountPoint;
        const char* Device;
        bool Removable;
        int Type;
    } cases[] = {
        {"ext4", "/", "/dev/sda2", false, DRIVE_FIXED},
        {"btrfs", "/home", "/dev/nvme0n1p3", false, DRIVE_FIXED},
        {"xfs", "/srv", "/dev/mapper/vg-srv", false, DRIVE_FIXED},
        {"fuseblk", "/mnt/windows", "/dev/sda3", false, DRIVE_FIXED},
        {"zfs", "/tank", "tank", false, DRIVE_FIXED},
        {"overlay", "/", "overlay", false, DRIVE_FIXED},
        {"nfs", "/net/home", "nas:/home", false, DRIVE_REMOTE},
        {"smb3", "/mnt/share", "//nas/share", false, DRIVE_REMOTE},
        {"fuse.sshfs", "/mnt/ssh", "u@host:", false, DRIVE_REMOTE},
        {"9p", "/mnt/host", "hostshare", false, DRIVE_REMOTE},
        {"ceph", "/mnt/ceph", "10.0.0.1:/", false, DRIVE_REMOTE},
        {"ext4", "/mnt/usb", "/dev/sdb1", true, DRIVE_REMOVABLE},
        {"exfat", "/media/u/CARD", "/dev/mmcblk0p1", false, DRIVE_REMOVABLE},
        {"ntfs3", "/run/media/u/DISK", "/dev/sdc1", false, DRIVE_REMOVABLE},
        {"ext4", "/mediafiles", "/dev/sda4", false, DRIVE_FIXED},
        {"ext4", "/run/mediafiles", "/dev/sda4", false, DRIVE_FIXED},
        {"iso9660", "/media/u/CD", "/dev/sr0", true, DRIVE_CDROM},
        {"udf", "/mnt/dvd", "/dev/sr1", false, DRIVE_CDROM},
        {"tmpfs", "/tmp", "tmpfs", false, DRIVE_RAMDISK},
        {"ramfs", "/mnt/ram", "ramfs", false, DRIVE_RAMDISK},
        {"tmpfs", "/media/u/ram", "tmpfs", false, DRIVE_RAMDISK},
        {"proc", "/proc", "proc", false, DRIVE_UNKNOWN},
        {"cgroup2", "/sys/fs/cgroup", "cgroup2", false, DRIVE_UNKNOWN},
        {"autofs", "/net", "systemd-1", false, DRIVE_UNKNOWN},
        {"binfmt_misc", "/proc/sys/fs/binfmt_misc", "binfmt_misc", false, DRIVE_UNKNOWN},
        {"devpts", "/dev/pts", "devpts", false, DRIVE_UNKNOWN},
        {"fuse.portal", "/run/user/1000/doc", "portal", false, DRIVE_UNKNOWN},
        // Types not known by name: a disk when they lie on a block device.
        {"newfs", "/data", "/dev/sdd1", false, DRIVE_FIXED},
        {"newfs", "/data", "something", false, DRIVE_UNKNOWN},
        {"fuse.phonefs", "/media/u/PHONE", "phonefs", false, DRIVE_REMOVABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.FsType) + " on " + c.MountPoint);
        EXPECT_EQ(DriveType(c.FsType, c.MountPoint, c.Device, c.Removable), c.Type);
    }
}

TEST(DrivesTest, ThisMachinesDrivesIncludeTheRootOnce) {
    const std::vector<TDrive> drives = LogicalDrives();
    ASSERT_FALSE(drives.empty());
    // The drives are sorted by mount point, and "/" comes before any longer path that starts with
    // it.
    EXPECT_EQ(drives.front().Root, "/");
    EXPECT_NE(drives.front().Type, DRIVE_UNKNOWN);
    // Strictly rising roots prove both the order and that no mount point is listed twice.
    for (std::size_t i = 1; i < drives.size(); ++i)
        EXPECT_LT(drives[i - 1].Root, drives[i].Root);
    // /proc is checked only where it is listed, so its absence does not fail the test.
    for (const TDrive& d : drives) {
        if (d.Root == "/proc") {
            EXPECT_EQ(d.Type, DRIVE_UNKNOWN);
        }
    }
}
