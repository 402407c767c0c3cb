// SPDX-License-Identifier: GPL-3.0-or-later
// What the installer proposes and what Uninstall deletes, without its window.
#include "InstallRules.h"
#include "ImmutableFile.h"
#include "ReadOnlyMount.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

// gtest calls this when a comparison of failure lists does not hold, so the log shows the path and
// the errno instead of the raw bytes of the struct.
void PrintTo(const TUninstallFailure& F, std::ostream* Out) {
    *Out << F.Path << " (errno " << F.Error << ")";
}

// One earlier copy is taken without a pick. With several, only a pick inside the list counts, and
// anything else falls back to the default folder.
TEST(InstallRulesTest, ProposalByTheNumberOfEarlierCopies) {
    const std::string fallback = DefaultInstallFolder();
    const std::vector<std::string> two = {"/opt/a/Memlets", "/home/u/b/Memlets"};
    const struct {
        const char* Name;
        std::vector<std::string> Copies;
        // A zero-based index into Copies: 1 picks /home/u/b/Memlets out of the two, and 2 is
        // already one past the end.
        std::optional<std::size_t> Picked;
        // The folder of the copy, with its closing slash: /opt/a/Memlets gives /opt/a/.
        std::string Proposed;
    } cases[] = {
        {"none", {}, std::nullopt, fallback},
        {"one", {"/opt/a/Memlets"}, std::nullopt, "/opt/a/"},
        {"several, the second picked", two, 1, "/home/u/b/"},
        {"several, none picked", two, std::nullopt, fallback},
        {"several, a line beyond the list", two, 2, fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposedFolder(c.Copies, c.Picked), c.Proposed) << c.Name;

    // The program shipped beside the installer is no earlier copy; a copy elsewhere is.
    EXPECT_EQ(EarlierCopies({"/opt/a/Memlets", "/media/ship/Memlets"}, "/media/ship/Memlets"),
              std::vector<std::string>{"/opt/a/Memlets"});
}

class UninstallTest : public ::testing::Test {
protected:
    // Writes each file with its own name as content. Parent folders are made as needed and files
    // already there are overwritten, so a loop may call it again on the same folder.
    void Files(const std::string& Folder, std::initializer_list<const char*> Names) const {
        fs::create_directories(Folder);
        for (const char* n : Names)
            std::ofstream(Folder + "/" + n) << n;
    }
    // The names of files and subfolders directly in Folder. The iterator throws when the folder is
    // gone, so this is for cases where it has to stay.
    std::vector<std::string> Left(const std::string& Folder) const {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(Folder))
            left.push_back(e.path().filename().string());
        // A directory is listed in no set order. Sorted by bytes, capitals come before small
        // letters.
        std::sort(left.begin(), left.end());
        return left;
    }
    // Has to stand before Root, whose initializer reads it: members are initialized in the order
    // of their declaration.
    TTempFolder Temp{"memlets-uninstall"};
    const std::string Root = Temp.Path();
};

TEST_F(UninstallTest, DeletesTheProgramsFilesAndAnEmptiedFolderAndTheFirstLink) {
    const std::string folder = Root + "/inst";
    Files(folder, {"Memlets", "Memlets.dat", "Memlets.INI"});
    Files(Root + "/config/autostart", {"Memlets.desktop"});
    const TUninstallResult r = Uninstall(folder, Root + "/config");
    std::vector<std::string> deleted = r.Deleted;
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, std::vector<std::string>(
                           {folder + "/Memlets", folder + "/Memlets.INI", folder + "/Memlets.dat"}));
    EXPECT_TRUE(r.FolderRemoved);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(r.LinkDeleted, Root + "/config/autostart/Memlets.desktop");
    EXPECT_TRUE(r.Failed.empty());
}

TEST_F(UninstallTest, WhatStaysKeepsTheFolderAndOnlyWhatFailedIsReported) {
    const std::string folder = Root + "/inst";
    Files(folder, {"Memlets", "memlets.dat.bak", "Notes.txt"});
    // A folder matching the pattern cannot be unlinked: it stays, and is reported.
    fs::create_directories(folder + "/Memlets.d");
    const TUninstallResult r = Uninstall(folder, Root + "/config");
    // The pattern takes the letters in any case: the store's backup goes too.
    std::vector<std::string> deleted = r.Deleted;
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, std::vector<std::string>({folder + "/Memlets", folder + "/memlets.dat.bak"}));
    EXPECT_EQ(Left(folder), std::vector<std::string>({"Memlets.d", "Notes.txt"}));
    // The user's own file keeps the folder: no failure.
    EXPECT_FALSE(r.FolderRemoved);
    // ASSERT, not EXPECT: the next lines index the first entry, which must exist.
    ASSERT_EQ(r.Failed.size(), 1u);
    EXPECT_EQ(r.Failed[0].Path, folder + "/Memlets.d");
    // Linux answers unlink on a folder with EISDIR.
    EXPECT_EQ(r.Failed[0].Error, EISDIR);
    // No config folder was made in this test. A missing autostart entry gives an empty path and
    // adds no failure.
    EXPECT_EQ(r.LinkDeleted, "");
}

TEST_F(UninstallTest, AFolderThatIsNotThereHasNothingToFail) {
    const TUninstallResult r = Uninstall(Root + "/never", Root + "/config");
    EXPECT_TRUE(r.Deleted.empty());
    EXPECT_FALSE(r.FolderRemoved);
    EXPECT_TRUE(r.Failed.empty());
}

// What the system will not let go is reported, each entry with its error; what Uninstall leaves on purpose
// (the user's own file, and the folder that holds it) is not.
TEST_F(UninstallTest, WhatTheSystemKeepsIsReported) {
    const std::string folder = Root + "/inst";
    const std::string link = Root + "/config/autostart/Memlets.desktop";
    const struct {
        const char* Name;
        // Puts one hold on the files and parks its guard in the vector. A shared_ptr<void> still
        // runs the right destructor, so guards of different types fit in one list.
        std::function<bool(std::vector<std::shared_ptr<void>>&)> Keep; // false: cannot be set up here
        // Compared without sorting, so the entries stand in the order in which Uninstall has to
        // report them.
        std::vector<TUninstallFailure> Failed;
        std::vector<std::string> Left;
    } cases[] = {
        {"an immutable program",
         [&](auto& Held) {
             auto f = std::make_shared<TImmutableFile>(folder + "/Memlets");
             Held.push_back(f);
             return f->Ok();
         },
         {{folder + "/Memlets", EPERM}},
         {"Memlets", "Notes.txt"}},
        {"an immutable autostart entry",
         [&](auto& Held) {
             // Only the entry is held here. The program files go as usual, which leaves just
             // Notes.txt in the folder.
             auto f = std::make_shared<TImmutableFile>(link);
             Held.push_back(f);
             return f->Ok();
         },
         {{link, EPERM}},
         {"Notes.txt"}},
        {"a read-only mount",
         [&](auto& Held) {
             // The mount covers the program folder and not the config folder, so the autostart
             // entry can still go and adds no fourth failure.
             auto m = std::make_shared<TReadOnlyMount>(folder);
             Held.push_back(m);
             return m->Ok();
         },
         {{folder + "/Memlets", EROFS}, {folder + "/Memlets.INI", EROFS}, {folder + "/Memlets.dat", EROFS}},
         {"Memlets", "Memlets.INI", "Memlets.dat", "Notes.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Has to run before Keep, which needs the files in place, and after the holds of the
        // previous round have ended, since it writes the same files again.
        Files(folder, {"Memlets", "Memlets.dat", "Memlets.INI", "Notes.txt"});
        Files(Root + "/config/autostart", {"Memlets.desktop"});
        // Declared outside the block, so that the result can be checked after the holds are gone.
        TUninstallResult r;
        {
            std::vector<std::shared_ptr<void>> held;
            // The skip returns from the whole test, so the remaining cases are not run either. The
            // guards taken so far are released on the way out.
            if (!c.Keep(held)) GTEST_SKIP() << "cannot keep files from root here";
            r = Uninstall(folder, Root + "/config");
            EXPECT_EQ(Left(folder), c.Left);
        }
        EXPECT_EQ(r.Failed, c.Failed);
        EXPECT_FALSE(r.FolderRemoved);
        // Stands after the block because an autostart entry that is still immutable could not be
        // removed.
        fs::remove_all(Root + "/config");
    }
}

TEST(UninstallMessageTest, NamesWhatStayedAPathALine) {
    // A result with N failures, /f/1 to /f/N. They carry an errno, but the message names only the
    // paths.
    const auto failed = [](int N) {
        TUninstallResult r;
        for (int i = 1; i <= N; ++i)
            r.Failed.push_back({"/f/" + std::to_string(i), EPERM});
        return r;
    };
    const std::string head = "Uninstall incomplete. These files could not be removed:";
    std::string twelve = head;
    for (int i = 1; i <= 12; ++i)
        twelve += "\n/f/" + std::to_string(i);
    // At most twelve lines follow the heading. With 13 failures the twelfth path gives way to the
    // count: rfind cuts off the line /f/12, eleven paths stay, and 13 - 11 = 2 more. With 500 it
    // is 500 - 11 = 489.
    const struct {
        const char* Name;
        TUninstallResult Result;
        std::string Text;
    } cases[] = {
        {"nothing stayed", TUninstallResult{{"/i/Memlets"}, true, "/c/Memlets.desktop", {}},
         "Uninstall complete"},
        {"two", failed(2), head + "\n/f/1\n/f/2"},
        {"as many as fit", failed(12), twelve},
        {"one more than fit", failed(13), twelve.substr(0, twelve.rfind('\n')) + "\nand 2 more"},
        {"hundreds", failed(500), twelve.substr(0, twelve.rfind('\n')) + "\nand 489 more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UninstallMessage(c.Result), c.Text) << c.Name;
}
