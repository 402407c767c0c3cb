// What the installer proposes and what Uninstall deletes, without its window.
#include "InstallRules.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

TEST(InstallRulesTest, ProposalByTheNumberOfEarlierCopies) {
    const std::string fallback = DefaultInstallFolder();
    const std::vector<std::string> two = {"/opt/a/Memlets", "/home/u/b/Memlets"};
    const struct {
        const char* Name;
        std::vector<std::string> Copies;
        std::optional<std::size_t> Picked;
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
    void Files(const std::string& Folder, std::initializer_list<const char*> Names) const {
        fs::create_directories(Folder);
        for (const char* n : Names)
            std::ofstream(Folder + "/" + n) << n;
    }
    std::vector<std::string> Left(const std::string& Folder) const {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(Folder))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        return left;
    }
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
    ASSERT_EQ(r.Failed.size(), 1u);
    EXPECT_EQ(r.Failed[0].Path, folder + "/Memlets.d");
    EXPECT_EQ(r.Failed[0].Error, EISDIR);
    EXPECT_EQ(r.LinkDeleted, "");
}

TEST_F(UninstallTest, AFolderThatIsNotThereHasNothingToFail) {
    const TUninstallResult r = Uninstall(Root + "/never", Root + "/config");
    EXPECT_TRUE(r.Deleted.empty());
    EXPECT_FALSE(r.FolderRemoved);
    EXPECT_TRUE(r.Failed.empty());
}
