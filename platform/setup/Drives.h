// SPDX-License-Identifier: GPL-3.0-or-later
// The mounted file systems seen as drives, each with the kind of drive it stands for.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The kinds of drive. The installer searches the fixed (local disks) and remote (network) ones, and those
// without a root folder (DRIVE_NO_ROOT_DIR), which no mount table gives.
constexpr int DRIVE_UNKNOWN = 0, DRIVE_NO_ROOT_DIR = 1, DRIVE_REMOVABLE = 2, DRIVE_FIXED = 3,
              DRIVE_REMOTE = 4, DRIVE_CDROM = 5, DRIVE_RAMDISK = 6;

struct TDrive {
    std::string Root; // the mount point
    std::string FsType;
    std::string Device;
    int Type = DRIVE_UNKNOWN;
};

// The mounted file systems as drives, in order of their mount point, from a mount table in the format of
// /proc/self/mounts (device, mount point with \040-style octal escapes, type, options ...). A mount point
// that appears more than once is the last mount there, which hides the earlier ones. IsRemovable is asked
// about devices under /dev only.
std::vector<TDrive> ParseMountTable(std::string_view Table,
                                    const std::function<bool(const std::string& Device)>& IsRemovable = {});

// The drives of this process's mount table; a block device counts as removable by its flag in /sys/block.
std::vector<TDrive> LogicalDrives();

// True when the kernel marks the block device (or the disk a partition lies on) removable.
bool IsRemovableDevice(const std::string& Device);

// The kind of drive a mount stands for, by its file system type, mount point and device.
int DriveType(const std::string& FsType, const std::string& MountPoint, const std::string& Device,
              bool Removable);
