// SPDX-License-Identifier: GPL-3.0-or-later
// The search for earlier copies: paths, the walk's order and matching, links, unreadable folders, mounts, and
// the hooks that keep the window alive.
#include "TempFolder.h"
#include "uSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The names in a folder in the order the file system lists them.
std::vector<std::string> ListingOrder(const std::string& Folder) {
    // A folder that cannot be opened gives an empty list. The names are left unsorted on purpose:
    // expected results are built from this raw order, which differs between file systems.
    std::vector<std::string> names;
    if (DIR* d = opendir(Folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Opening the listing takes a descriptor of its own, which is counted too. Two counts can
// therefore be compared with each other, but a single one is higher than the number open before
// the call.
int OpenFileCount() {
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The struct starts zeroed, so a call that fails gives 0.
std::uint64_t MountId(const std::string& Path) {
    struct statx s {};
    statx(AT_FDCWD, Path.c_str(), 0, STATX_MNT_ID, &s);
    return s.stx_mnt_id;
}

// Takes away, in this thread only, the privilege that lets root read any folder; gives it back at the end.
class TWithoutReadPrivilege {
public:
    // Only the effective bits are cleared. The capabilities stay in the permitted set, and that is
    // what lets the destructor raise them again without further rights.
    TWithoutReadPrivilege() {
        if (syscall(SYS_capget, &Header_, Saved_) != 0) return;
        // Version 3 of the interface spreads the capability bits over two 32-bit words, hence the
        // array of two. CAP_DAC_OVERRIDE is 1, so it lands in word 1 / 32 = 0 as bit 1u << 1.
        __user_cap_data_struct lowered[2] = {Saved_[0], Saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        // Stays false when either call fails, so the destructor never writes back a state that was
        // not read or not changed.
        Lowered_ = syscall(SYS_capset, &Header_, lowered) == 0;
    }
    ~TWithoutReadPrivilege() {
        if (Lowered_) syscall(SYS_capset, &Header_, Saved_);
    }
    // A copy would restore the privileges a second time, at the end of its own lifetime.
    TWithoutReadPrivilege(const TWithoutReadPrivilege&) = delete;
    TWithoutReadPrivilege& operator=(const TWithoutReadPrivilege&) = delete;

private:
    // The 0 is the thread id and means the calling thread.
    __user_cap_header_struct Header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Saved_[2]{};
    bool Lowered_ = false;
};
} // namespace

class SearchTest : public ::testing::Test {
protected:
    // Both hooks only record: how often messages were processed, and each cursor change in order.
    // A test may replace a hook before it starts its search.
    void SetUp() override {
        Hooks.ProcessMessages = [this] { ++Processed; };
        Hooks.SetBusyCursor = [this](bool Busy) { Busy_.push_back(Busy); };
    }
    // Runs before the members are destroyed, so mounts are gone and locked folders are open again
    // before Temp goes. Mounts are undone newest first, because a later one may lie inside an
    // earlier one; MNT_DETACH works even while one is in use.
    void TearDown() override {
        for (auto it = Mounts.rbegin(); it != Mounts.rend(); ++it)
            umount2(it->c_str(), MNT_DETACH);
        // The error code keeps a failed permission change from throwing out of the teardown.
        std::error_code ec;
        for (const std::string& f : Locked)
            fs::permissions(f, fs::perms::owner_all, ec);
    }

    std::string P(const std::string& Rel) const { return Root + "/" + Rel; }
    void Dir(const std::string& Rel) const { fs::create_directories(P(Rel)); }
    void File(const std::string& Rel) const {
        fs::create_directories(fs::path(P(Rel)).parent_path());
        std::ofstream(P(Rel)) << "x";
    }
    // Target is stored as given and need not exist. A relative one is resolved from the folder
    // that holds the link, not from Root.
    void Link(const std::string& Rel, const std::string& Target) const {
        fs::create_directories(fs::path(P(Rel)).parent_path());
        fs::create_symlink(Target, P(Rel));
    }
    // False means the system refused, and the caller decides whether to skip. Only mounts that
    // succeeded are noted for TearDown.
    bool Mount(const std::string& Source, const std::string& Target, const char* Type, unsigned long Flags) {
        if (mount(Source.c_str(), Target.c_str(), Type, Flags, nullptr) != 0) return false;
        Mounts.push_back(Target);
        return true;
    }

    // The place of each part of Rel in its folder's listing: sorting by it gives the depth-first walk's
    // order.
    std::vector<std::size_t> WalkKey(const std::string& Rel) const {
        // If "a" is the third name listed in Root and "deep" the first in "a", then "a/deep" gets
        // {2, 0}. Vectors compare part by part, so everything below one folder stays together. A
        // name that is not listed gets the list's size and sorts last.
        std::vector<std::size_t> key;
        fs::path folder = Root;
        for (const fs::path& part : fs::path(Rel)) {
            const std::vector<std::string> names = ListingOrder(folder.string());
            key.push_back(std::find(names.begin(), names.end(), part.string()) - names.begin());
            folder /= part;
        }
        return key;
    }
    // Takes paths relative to Root and returns them with Root in front. The files must already
    // exist, and the tree must not change during the sort, since each comparison lists the folders
    // anew.
    std::vector<std::string> InWalkOrder(std::vector<std::string> Rels) const {
        std::sort(Rels.begin(), Rels.end(),
                  [this](const std::string& A, const std::string& B) { return WalkKey(A) < WalkKey(B); });
        for (std::string& r : Rels)
            r = P(r);
        return Rels;
    }
    std::vector<std::string> Search(const std::string& Folder, const std::string& Name) {
        std::vector<std::string> found;
        SearchFolder(Folder, Name, found, Hooks);
        return found;
    }

    // Must stay above Root, which is initialised from it: members are built in the order they are
    // declared.
    TTempFolder Temp{"memlets-search"};
    const std::string Root = Temp.Path();
    TSearchHooks Hooks;
    int Processed = 0;
    std::vector<bool> Busy_;
    std::vector<std::string> Mounts, Locked;
};

TEST(SearchPathTest, WinDirIsTheConfigurationTree) {
    // The value is copied because a later setenv may invalidate the pointer from getenv. An unset
    // variable stays distinct from an empty one, so each can be put back as it was.
    const auto saved = [](const char* Name) -> std::optional<std::string> {
        const char* v = std::getenv(Name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto put = [](const char* Name, const std::optional<std::string>& Value) {
        if (Value)
            setenv(Name, Value->c_str(), 1);
        else
            unsetenv(Name);
    };
    const std::optional<std::string> config = saved("XDG_CONFIG_HOME"), home = saved("HOME");
    // An absolute XDG_CONFIG_HOME wins. Unset, empty or relative ("cfg"), it gives way to HOME
    // plus "/.config", and a slash at the end of HOME is not doubled: "/" gives "/.config".
    const struct {
        std::optional<std::string> Config, Home;
        const char* WinDir;
    } cases[] = {
        {"/srv/cfg", "/home/u", "/srv/cfg"},
        {std::nullopt, "/home/u", "/home/u/.config"},
        {"", "/home/u", "/home/u/.config"},
        {"cfg", "/home/u", "/home/u/.config"},
        {std::nullopt, "/home/u/", "/home/u/.config"},
        {std::nullopt, "/", "/.config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Config.value_or("(unset)") + " " + c.Home.value_or("(unset)"));
        put("XDG_CONFIG_HOME", c.Config);
        put("HOME", c.Home);
        EXPECT_EQ(GetWinDir(), c.WinDir);
    }
    // The checks in the loop are EXPECT, not ASSERT, so a failed case still reaches this restore.
    put("XDG_CONFIG_HOME", config);
    put("HOME", home);
}

TEST_F(SearchTest, WalksDepthFirstInTheFileSystemsOrder) {
    // Enough entries that the file system's order is unlikely to be the alphabetical one.
    for (int i = 0; i < 30; ++i)
        File("filler" + std::to_string(i));
    std::vector<std::string> copies = {"memlets", "a/Memlets", "a/deep/er/memLETS", "z/MEMLETS",
                                       // A folder named like the file is entered, not collected.
                                       "MemLets/memlets", "MemLets/MemLets/MEMLETS"};
    for (int i = 0; i < 8; ++i) {
        copies.push_back("d" + std::to_string(i) + "/memlets");
        File("d" + std::to_string(i) + "/other");
    }
    for (const std::string& c : copies)
        File(c);
    // The name matches only as a whole; a longer one that begins with it is no copy.
    File("a/deep/Memlets.txt");
    Dir("empty");

    // Worked out only after the last entry is made, because adding entries can change a folder's
    // listing order.
    const std::vector<std::string> expected = InWalkOrder(copies);
    EXPECT_EQ(Search(Root, "Memlets"), expected);
    // A slash at the end of the start folder must not show up doubled in the paths found.
    EXPECT_EQ(Search(Root + "/", "Memlets"), expected);
}

TEST_F(SearchTest, NamesMatchWithOnlyAsciiLettersIgnoringCase) {
    // In UTF-8 "é" and "É" differ in a byte outside ASCII, so they are different letters to the
    // search, while the M and LETS around them still match in either case.
    const std::vector<std::string> names = {"memlets",  "MEMLETS", "Memlets", "Memlets.txt", "memlet",
                                            "xmemlets", "Mémlets", "MéMLETS", "MÉMLETS",     "memlets "};
    for (const std::string& n : names)
        File("flat/" + n);
    const struct {
        const char* Name;
        std::vector<std::string> Found;
    } cases[] = {
        {"Memlets", {"MEMLETS", "Memlets", "memlets"}},
        {"mémlets", {"MéMLETS", "Mémlets"}},
        {"MÉMLETS", {"MÉMLETS"}},
        {"memlets.TXT", {"Memlets.txt"}},
        {"nothing", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> found = Search(P("flat"), c.Name);
        // Order is not the subject here, so both sides are sorted before they are compared.
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected;
        for (const std::string& n : c.Found)
            expected.push_back(P("flat/" + n));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

TEST_F(SearchTest, LinksToFilesCountLinkedFoldersAreNeverEntered) {
    File("target.bin");
    File("outside/memlets");
    // Following this link would lead back to the folder above "tree", and from there to
    // outside/memlets and "tree" again. The next two links make similar loops.
    Link("tree/up", "..");
    Link("tree/self", ".");
    Link("tree/sub/loop", "../..");
    Link("tree/out", P("outside"));
    Link("tree/tofile/memlets", P("target.bin"));
    // A link to a link: it counts because the chain ends at a regular file, whatever that file is
    // called.
    Link("tree/tolink/Memlets", "../tofile/memlets");
    // The name matches, but the link leads to a folder, so it is neither collected nor entered.
    // The dangling link below is not collected either.
    Link("tree/tofolder/memlets", P("outside"));
    Link("tree/dangling/memlets", P("no-such-file"));
    File("tree/sub/MEMLETS");

    EXPECT_EQ(Search(P("tree"), "memlets"),
              InWalkOrder({"tree/tofile/memlets", "tree/tolink/Memlets", "tree/sub/MEMLETS"}));
}

TEST_F(SearchTest, FolderThatCannotBeListedIsSkipped) {
    for (const char* f : {"a/memlets", "locked/memlets", "locked/inner/memlets", "z/memlets"})
        File(f);
    fs::permissions(P("locked"), fs::perms::none);
    Locked.push_back(P("locked"));

    // Comes after the files are made and the folder is locked. It is destroyed when the test body
    // ends, so TearDown has the privileges back.
    TWithoutReadPrivilege unprivileged;
    if (DIR* d = opendir(P("locked").c_str())) {
        closedir(d);
        GTEST_SKIP() << "this user can list a folder without read permission";
    }
    EXPECT_EQ(Search(Root, "memlets"), InWalkOrder({"a/memlets", "z/memlets"}));
    EXPECT_TRUE(Search(P("locked"), "memlets").empty());
    // One pair for each of the two searches: the cursor is reset even when the start folder itself
    // cannot be listed.
    EXPECT_EQ(Busy_, std::vector<bool>({true, false, true, false}));
}

TEST_F(SearchTest, MessagesAreProcessedAfterEveryEntry) {
    std::vector<std::string> copies;
    for (int i = 0; i < 12; ++i)
        copies.push_back("f" + std::to_string(i % 3) + "/c" + std::to_string(i) + "/memlets");
    for (const std::string& c : copies)
        File(c);
    File("f0/other");
    // Every file and folder below the root, as entries of their folders.
    const auto entries =
        std::distance(fs::recursive_directory_iterator(Root), fs::recursive_directory_iterator());

    // Holds the number of copies found at each call of the hook. Two copies added between calls
    // would leave a gap: 0, 1, 3 lacks 2, and the loop below would report it.
    std::vector<std::size_t> seenCounts;
    std::vector<std::string> found;
    Hooks.ProcessMessages = [&] {
        ++Processed;
        seenCounts.push_back(found.size());
    };
    SearchFolder(Root, "memlets", found, Hooks);
    EXPECT_EQ(found.size(), copies.size());
    // The tree has 28 entries: 3 "f" folders, 12 "c" folders, 12 copies and "other". More calls
    // than that are allowed, fewer are not.
    EXPECT_GE(Processed, entries);
    // No two copies are found without the messages processed in between.
    for (std::size_t n = 1; n <= found.size(); ++n)
        EXPECT_NE(std::find(seenCounts.begin(), seenCounts.end(), n), seenCounts.end()) << n;
    EXPECT_EQ(Busy_, std::vector<bool>({true, false}));
}

TEST_F(SearchTest, FailureInTheWalkResetsTheCursorAndClosesTheFolders) {
    File("a/b/c/memlets");
    const int openBefore = OpenFileCount();
    int calls = 0;
    // The tree has four entries, one inside the other, so a throw at the third call stops the walk
    // before its end.
    Hooks.ProcessMessages = [&] {
        if (++calls == 3) throw std::runtime_error("stop");
    };
    std::vector<std::string> found;
    EXPECT_THROW(SearchFolder(Root, "memlets", found, Hooks), std::runtime_error);
    EXPECT_EQ(Busy_, std::vector<bool>({true, false}));
    // Both counts include the descriptor of their own listing, so they are equal only if the walk
    // left none open.
    EXPECT_EQ(OpenFileCount(), openBefore);
}

TEST_F(SearchTest, TrashFoldersAreNotSearched) {
    // The data folder is named through a link: its Trash is known by what it is, not by how it is spelled.
    Link("alias", P("home/data"));
    const char* const saved = std::getenv("XDG_DATA_HOME");
    // Copied before setenv below, which may invalidate the pointer.
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    setenv("XDG_DATA_HOME", (P("alias") + "/").c_str(), 1);

    const std::vector<std::string> trashed = {".Trash/memlets", ".Trash-1000/memlets",
                                              ".Trash-0/files/memlets", "home/data/Trash/files/memlets"};
    // Only at the top of the walk, and only these names.
    const std::vector<std::string> kept = {
        "memlets",         "sub/.Trash/memlets", "sub/.Trash-1000/memlets", ".Trash-x/memlets",
        ".Trash-/memlets", ".Trashcan/memlets",  "home/Trash/memlets",      "home/data/Trash2/memlets"};
    for (const auto& f : trashed)
        File(f);
    for (const auto& f : kept)
        File(f);

    // Names that only resemble a trash folder's are searched, such as ".Trash-x" with no number
    // after the dash, and so is a "Trash" that is not directly in the data folder.
    EXPECT_EQ(Search(Root, "memlets"), InWalkOrder(kept));
    // The data folder's Trash is left out here too, though the walk now starts at its real path
    // and not at the alias.
    EXPECT_EQ(Search(P("home/data"), "memlets"), std::vector<std::string>{P("home/data/Trash2/memlets")});
    // Walked from "sub", its Trash folders are at the top.
    EXPECT_TRUE(Search(P("sub"), "memlets").empty());

    if (before)
        setenv("XDG_DATA_HOME", before->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(SearchTest, AllDrivesSearchesFixedNetworkAndRootlessDrivesInTheirOrder) {
    const struct {
        int Type;
        bool Searched;
    } drives[] = {
        {DRIVE_REMOTE, true}, {DRIVE_RAMDISK, false}, {DRIVE_FIXED, true},       {DRIVE_REMOVABLE, false},
        {DRIVE_CDROM, false}, {DRIVE_UNKNOWN, false}, {DRIVE_NO_ROOT_DIR, true},
    };
    std::vector<TDrive> list;
    std::vector<std::string> expected;
    // Every drive holds a copy, so the type alone decides. Drives 0, 2 and 6 are expected, in the
    // order of the list.
    for (std::size_t i = 0; i < std::size(drives); ++i) {
        const std::string root = "drive" + std::to_string(i);
        File(root + "/memlets");
        list.push_back({P(root), "ext4", "/dev/x", drives[i].Type});
        if (drives[i].Searched) expected.push_back(P(root + "/memlets"));
    }
    std::vector<std::string> found;
    SearchAllDrives("MEMLETS", found, list);
    EXPECT_EQ(found, expected);
}

TEST_F(SearchTest, EachMountIsWalkedOnItsOwn) {
    for (const char* f : {"tree/memlets", "tree/inner/.keep", "tree/bound/.keep", "elsewhere/Memlets"})
        File(f);
    // The new file system hides the .keep file, which was there only to create the folder. The
    // copy is therefore written after mounting.
    if (!Mount("none", P("tree/inner"), "tmpfs", 0)) GTEST_SKIP() << "no right to mount here";
    std::ofstream(P("tree/inner/memlets")) << "x";
    // A bind mount has the device number of its file system; only the mount tells it apart.
    ASSERT_TRUE(Mount(P("elsewhere"), P("tree/bound"), nullptr, MS_BIND));
    // Makes sure the two really are separate mounts; otherwise the searches below would prove
    // nothing.
    ASSERT_NE(MountId(P("tree/bound")), MountId(P("tree")));

    EXPECT_EQ(Search(P("tree"), "memlets"), std::vector<std::string>{P("tree/memlets")});
    EXPECT_EQ(Search(P("tree/inner"), "memlets"), std::vector<std::string>{P("tree/inner/memlets")});

    std::vector<std::string> found;
    SearchAllDrives("memlets", found,
                    {{P("tree"), "ext4", "/dev/x", DRIVE_FIXED},
                     {P("tree/bound"), "ext4", "/dev/x", DRIVE_FIXED},
                     {P("tree/inner"), "tmpfs", "none", DRIVE_RAMDISK}});
    // The bound folder is found as a drive of its own, under the path it is mounted on. The copy
    // on the tmpfs is missing because its drive is listed as a RAM disk.
    EXPECT_EQ(found, std::vector<std::string>({P("tree/memlets"), P("tree/bound/Memlets")}));
}

TEST_F(SearchTest, EmptyFolderSearchesFromTheRoot) {
    File("memlets");
    File("a/Memlets");
    // Walking this machine's whole root would take long; a child process gets the tree as its root instead.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        // chroot leaves the working folder where it was, so chdir must follow. Exit code 3 tells
        // the parent to skip, 4 that the result could not be written whole. _exit ends the child
        // without running the fixture's teardown on the folder the parent still uses.
        if (chroot(Root.c_str()) != 0 || chdir("/") != 0) _exit(3);
        std::vector<std::string> found;
        SearchFolder("", "memlets", found);
        std::string text;
        for (const std::string& f : found)
            text += f + "\n";
        _exit(write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 4);
    }
    // While the parent holds this end open, its read would never see the end of the data.
    close(out[1]);
    std::string text;
    char buffer[256];
    // Reads to the end before waiting for the child, which could otherwise block on a full pipe
    // while the parent waits for it.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no right to change the root";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::string expected;
    // The child saw Root as "/", so Root is cut off: Root + "/a/Memlets" becomes "/a/Memlets",
    // with a single slash in front.
    for (const std::string& path : InWalkOrder({"memlets", "a/Memlets"}))
        expected += path.substr(Root.size()) + "\n";
    EXPECT_EQ(text, expected);
}
