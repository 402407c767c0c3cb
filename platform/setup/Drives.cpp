// SPDX-License-Identifier: GPL-3.0-or-later
#include "Drives.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {
// Compares whole names and minds case, so a type that also appears with a "fuse." prefix needs an
// entry of its own. N is deduced from the table, which can grow without a count to keep in step.
template <std::size_t N> bool IsOneOf(const std::string& Type, const std::string_view (&Types)[N]) {
    for (std::string_view t : Types)
        if (Type == t) return true;
    return false;
}

// clang-format off
constexpr std::string_view PseudoTypes[] = {
    "proc", "sysfs", "cgroup", "cgroup2", "devtmpfs", "devpts", "mqueue", "securityfs", "debugfs", "tracefs",
    "pstore", "bpf", "autofs", "binfmt_misc", "configfs", "fusectl", "hugetlbfs", "efivarfs", "nsfs",
    "rpc_pipefs", "nfsd", "selinuxfs", "smackfs", "sockfs", "pipefs", "anon_inodefs", "usbfs", "xenfs",
    "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs", "fuse.snapfuse",
};

constexpr std::string_view NetworkTypes[] = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "virtiofs", "afs", "ceph",
    "fuse.ceph-fuse", "glusterfs", "fuse.glusterfs", "lustre", "beegfs", "gpfs", "orangefs", "coda", "ncpfs",
    "davfs", "fuse.davfs2", "curlftpfs", "fuse.curlftpfs", "fuse.rclone", "fuse.s3fs", "fuse.gcsfuse",
    "vboxsf", "vmhgfs", "fuse.vmhgfs-fuse", "fuse.juicefs", "fuse.moosefs",
};

// Read-only images are mounted like discs.
constexpr std::string_view DiscTypes[] = {"iso9660", "udf", "squashfs", "erofs", "cramfs"};

constexpr std::string_view RamTypes[] = {"tmpfs", "ramfs", "rootfs"};

constexpr std::string_view DiskTypes[] = {
    "ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk",
    "zfs", "overlay", "jfs", "reiserfs", "hfs", "hfsplus", "apfs", "bcachefs", "nilfs2", "ufs", "minix",
    "ecryptfs", "aufs", "fuse.mergerfs", "fuse.encfs", "fuse.gocryptfs",
};
// clang-format on

bool IsUnder(const std::string& Path, std::string_view Folder) {
    // The folder itself does not count as under it. The size test makes the index below valid, and
    // the slash keeps "/mediafiles" from passing as under "/media". Folder must come without a
    // trailing slash.
    return Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0 &&
           Path[Folder.size()] == '/';
}

bool IsOctal(char C) { return C >= '0' && C <= '7'; }

// The kernel writes space, tab, newline and backslash in a field as \ooo.
std::string Unescape(std::string_view Field) {
    std::string out;
    out.reserve(Field.size());
    for (std::size_t i = 0; i < Field.size(); ++i) {
        // A backslash without three octal digits after it is copied as it stands.
        if (Field[i] == '\\' && i + 3 < Field.size() && IsOctal(Field[i + 1]) && IsOctal(Field[i + 2]) &&
            IsOctal(Field[i + 3])) {
            // For \040 the digits give 0 << 6 | 4 << 3 | 0 = 32, a space.
            out += static_cast<char>(((Field[i + 1] - '0') << 6) | ((Field[i + 2] - '0') << 3) |
                                     (Field[i + 3] - '0'));
            i += 3;
        } else {
            out += Field[i];
        }
    }
    return out;
}

// The views point into Line's text, which must outlive them. A run of blanks counts as one
// separator, so no field is empty.
std::vector<std::string_view> Fields(std::string_view Line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < Line.size()) {
        while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < Line.size() && Line[i] != ' ' && Line[i] != '\t')
            ++i;
        if (i > start) out.push_back(Line.substr(start, i - start));
    }
    return out;
}

// A file that is missing, unreadable or empty counts as no.
bool ReadsOne(const std::filesystem::path& File) {
    std::ifstream in(File);
    char c = 0;
    return in.get(c) && c == '1';
}
} // namespace

int DriveType(const std::string& FsType, const std::string& MountPoint, const std::string& Device,
              bool Removable) {
    // The order decides. The file system's own nature goes before the place of the mount: iso9660
    // under /media is a disc, while ext4 there is removable, and fixed only elsewhere and without
    // the removable flag.
    if (IsOneOf(FsType, PseudoTypes)) return DRIVE_UNKNOWN;
    if (IsOneOf(FsType, DiscTypes)) return DRIVE_CDROM;
    if (IsOneOf(FsType, NetworkTypes)) return DRIVE_REMOTE;
    if (IsOneOf(FsType, RamTypes)) return DRIVE_RAMDISK;
    if (Removable || IsUnder(MountPoint, "/media") || IsUnder(MountPoint, "/run/media"))
        return DRIVE_REMOVABLE;
    if (IsOneOf(FsType, DiskTypes)) return DRIVE_FIXED;
    // A file system we do not know by name is a disk when it lies on a block device.
    return IsUnder(Device, "/dev") ? DRIVE_FIXED : DRIVE_UNKNOWN;
}

std::vector<TDrive> ParseMountTable(std::string_view Table,
                                    const std::function<bool(const std::string& Device)>& IsRemovable) {
    // The map both sorts by mount point and lets a later mount replace an earlier one.
    std::map<std::string, TDrive> byRoot;
    while (!Table.empty()) {
        const std::size_t end = Table.find('\n');
        const std::string_view line = Table.substr(0, end);
        // A last line without a newline ends the loop here; npos + 1 would wrap to 0 and read the
        // same line again for ever.
        Table = end == std::string_view::npos ? std::string_view() : Table.substr(end + 1);
        const std::vector<std::string_view> fields = Fields(line);
        if (fields.size() < 3) continue;
        TDrive d;
        // Escapes are undone only after the split, or a space in a mount point would cut it into
        // two fields.
        d.Device = Unescape(fields[0]);
        d.Root = Unescape(fields[1]);
        d.FsType = Unescape(fields[2]);
        // IsRemovable may be empty, as it is by default, and calling it then would throw.
        const bool removable = IsRemovable && IsUnder(d.Device, "/dev") && IsRemovable(d.Device);
        d.Type = DriveType(d.FsType, d.Root, d.Device, removable);
        // std::move is only a cast, so d.Root is still whole when it is used as the key; the
        // strings move in the assignment.
        byRoot[d.Root] = std::move(d);
    }
    std::vector<TDrive> out;
    out.reserve(byRoot.size());
    for (auto& [root, drive] : byRoot)
        out.push_back(std::move(drive));
    return out;
}

bool IsRemovableDevice(const std::string& Device) {
    namespace fs = std::filesystem;
    if (!IsUnder(Device, "/dev")) return false;
    // With an error code, a device that cannot be resolved gives false instead of an exception.
    std::error_code ec;
    // /dev/disk/by-label/... and the like are links to the device node.
    const fs::path node = fs::canonical(Device, ec);
    if (ec) return false;
    // Resolving the link matters for the partition case: sda1 becomes a path ending in sda/sda1,
    // whose parent is the disk's folder, not /sys/class/block.
    const fs::path block = fs::canonical(fs::path("/sys/class/block") / node.filename(), ec);
    if (ec) return false;
    // A partition has no flag of its own; its disk is the folder above.
    if (fs::exists(block / "partition", ec)) return ReadsOne(block.parent_path() / "removable");
    return ReadsOne(block / "removable");
}

std::vector<TDrive> LogicalDrives() {
    std::ifstream in("/proc/self/mounts");
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until the call returns, and the drives hold copies of their text,
    // so no view is left dangling. A table that cannot be opened gives no drives.
    return ParseMountTable(text.str(), IsRemovableDevice);
}
