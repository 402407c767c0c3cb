// SPDX-License-Identifier: GPL-3.0-or-later
#include "uSearch.h"

#include "FileNames.h"
#include "SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Which mount a folder lies on. The mount id tells bind mounts of one file system apart, which the device
// number cannot, and keeps btrfs subvolumes, which have device numbers of their own, inside their mount.
struct TMount {
    bool HasId = false;
    std::uint64_t Id = 0;
    std::uint32_t Major = 0, Minor = 0;

    explicit TMount(const struct statx& S)
        : HasId((S.stx_mask & STATX_MNT_ID) != 0), Id(S.stx_mnt_id), Major(S.stx_dev_major),
          Minor(S.stx_dev_minor) {}
    bool operator==(const TMount& Other) const {
        if (HasId && Other.HasId) return Id == Other.Id;
        return Major == Other.Major && Minor == Other.Minor;
    }
};

// A folder by what it is, whatever path names it.
struct TFolderId {
    std::uint32_t Major = 0, Minor = 0;
    std::uint64_t Ino = 0;

    explicit TFolderId(const struct statx& S)
        : Major(S.stx_dev_major), Minor(S.stx_dev_minor), Ino(S.stx_ino) {}
    bool operator==(const TFolderId& Other) const = default;
};

// The user's Trash, $XDG_DATA_HOME/Trash, when there is one.
std::optional<TFolderId> UserTrash() {
    const std::string data = XdgDataHome();
    struct statx s {};
    if (data.empty() ||
        statx(AT_FDCWD, JoinPath(data, "Trash").c_str(), 0, STATX_TYPE | STATX_INO, &s) != 0 ||
        !S_ISDIR(s.stx_mode))
        return std::nullopt;
    return TFolderId(s);
}

// The Trash a file system keeps at its top for its users: ".Trash", or ".Trash-" and a user number.
bool IsTopTrashName(std::string_view Name) {
    if (Name == ".Trash") return true;
    constexpr std::string_view prefix = ".Trash-";
    if (Name.size() <= prefix.size() || Name.substr(0, prefix.size()) != prefix) return false;
    for (char c : Name.substr(prefix.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

struct TDirCloser {
    void operator()(DIR* Dir) const { closedir(Dir); }
};

struct TWalk {
    std::string Upper; // the name looked for, upper-cased
    std::vector<std::string>& List;
    const std::function<void()>& ProcessMessages;
    // Asked after every entry; once it answers true, the walk ends where it is.
    const std::function<bool()>& Stop;
    TMount Mount;
    // What deleted files were moved to is no installation: a copy there is not proposed.
    std::optional<TFolderId> Trash;

    bool Matches(const char* Name) const {
        std::size_t i = 0;
        for (; Name[i] != '\0'; ++i)
            if (i >= Upper.size() || UpperAscii(Name[i]) != Upper[i]) return false;
        return i == Upper.size();
    }

    void Processed() {
        if (ProcessMessages) ProcessMessages();
        if (Stop && Stop()) Stopped = true;
    }
    bool Stopped = false;

    // Walks the folder open as Fd, which it takes over; Top: the folder the search started at.
    void Walk(int Fd, const std::string& Path, bool Top) {
        std::unique_ptr<DIR, TDirCloser> dir(fdopendir(Fd));
        if (!dir) {
            close(Fd);
            return;
        }
        while (!Stopped) {
            const dirent* entry = readdir(dir.get());
            if (!entry) break;
            Visit(dirfd(dir.get()), Path, *entry, Top);
            Processed();
        }
        Processed();
    }

    bool IsTrash(const struct statx& S, const char* Name, bool Top) const {
        return (Trash && TFolderId(S) == *Trash) || (Top && IsTopTrashName(Name));
    }

    void Visit(int DirFd, const std::string& Path, const dirent& Entry, bool Top) {
        const char* name = Entry.d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return;
        unsigned char type = Entry.d_type;
        if (type == DT_DIR || type == DT_UNKNOWN) {
            struct statx s {};
            if (statx(DirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                      STATX_TYPE | STATX_INO | STATX_MNT_ID, &s) != 0)
                return;
            if (S_ISDIR(s.stx_mode)) {
                if (!(TMount(s) == Mount) || IsTrash(s, name, Top)) return;
                const int fd = openat(DirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd >= 0) Walk(fd, JoinPath(Path, name), false);
                return;
            }
            type = S_ISREG(s.stx_mode) ? DT_REG : S_ISLNK(s.stx_mode) ? DT_LNK : DT_UNKNOWN;
        }
        if ((type != DT_REG && type != DT_LNK) || !Matches(name)) return;
        // A link counts when it leads to a file; a linked folder is never entered.
        struct stat target {};
        if (type == DT_LNK && (fstatat(DirFd, name, &target, 0) != 0 || !S_ISREG(target.st_mode))) return;
        List.push_back(JoinPath(Path, name));
    }
};

class TBusyCursor {
public:
    explicit TBusyCursor(const std::function<void(bool)>& Set) : Set_(Set) {
        if (Set_) Set_(true);
    }
    ~TBusyCursor() {
        if (Set_) Set_(false);
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    std::function<void(bool)> Set_;
};
} // namespace

std::string GetWinDir() { return XdgConfigHome(); }

void SearchFolder(const std::string& Folder, const std::string& FileName, std::vector<std::string>& List,
                  const TSearchHooks& Hooks) {
    TBusyCursor busy(Hooks.SetBusyCursor);
    const int fd = open(Folder.empty() ? "/" : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct statx s {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MNT_ID, &s) != 0) {
        close(fd);
        return;
    }
    TWalk walk{UpperCase(FileName), List, Hooks.ProcessMessages, Hooks.Stop, TMount(s), UserTrash()};
    walk.Walk(fd, Folder, true);
}

void SearchAllDrives(const std::string& FileName, std::vector<std::string>& List,
                     const std::vector<TDrive>& Drives, const TSearchHooks& Hooks) {
    for (const TDrive& d : Drives) {
        if (Hooks.Stop && Hooks.Stop()) return;
        if (d.Type == DRIVE_FIXED || d.Type == DRIVE_REMOTE || d.Type == DRIVE_NO_ROOT_DIR)
            SearchFolder(d.Root, FileName, List, Hooks);
    }
}
