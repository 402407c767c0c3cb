// SPDX-License-Identifier: GPL-3.0-or-later
// Paths taken apart and put together.
#include "FileNames.h"

#include "ReadOnlyMount.h"
#include "SysUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

// Checks joining and splitting paths as plain text, then testing and creating folders on disk. The
// text tests run through tables and touch no files. The disk tests work in a temporary folder and
// mount it read-only as their last step, since they are skipped from there on where mounting is
// not allowed.
TEST(FileNamesTest, JoinPathPutsOneSlashBetween) {
    const struct {
        const char* Folder;
        const char* Name;
        const char* Joined;
    } cases[] = {
        {"/", "x", "/x"}, {"/tools", "x", "/tools/x"}, {"/tools/", "x", "/tools/x"},
        {"", "x", "/x"},  {"/a//", "x", "/a//x"},      {"rel", "x", "rel/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.Folder, c.Name), c.Joined) << c.Folder;
}

TEST(FileNamesTest, PartsOfAPath) {
    // FolderPart and FileName together give the path again in each row. A path ending in a slash
    // has an empty name.
    const struct {
        const char* Path;
        const char* FolderPart; // with the slash
        const char* FileDir;    // without it, but for the root
        const char* FileName;
    } cases[] = {
        {"/opt/memlets/Memlets", "/opt/memlets/", "/opt/memlets", "Memlets"},
        {"/Memlets", "/", "/", "Memlets"},
        {"Memlets", "", "", "Memlets"},
        {"/opt/memlets/", "/opt/memlets/", "/opt/memlets", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(FolderPart(c.Path), c.FolderPart);
        EXPECT_EQ(ExtractFileDir(c.Path), c.FileDir);
        EXPECT_EQ(ExtractFileName(c.Path), c.FileName);
    }
}

TEST(FileNamesTest, AFolderIsWritableUnlessMissingOrOnAReadOnlyMount) {
    TTempFolder temp;
    const std::string folder = JoinPath(temp.Path(), "program");
    EXPECT_FALSE(FolderIsWritable(folder));
    std::filesystem::create_directory(folder);
    EXPECT_TRUE(FolderIsWritable(folder));
    // A mount rather than a mode without write permission, because root may write regardless of
    // the mode.
    TReadOnlyMount readOnly(folder);
    if (!readOnly.Ok()) GTEST_SKIP() << "no right to mount here";
    EXPECT_FALSE(FolderIsWritable(folder));
}

TEST(FileNamesTest, ForceDataFolderMakesTheMissingLevelsPrivateAndLeavesTheOthers) {
    TTempFolder temp;
    const std::string shared = JoinPath(temp.Path(), "shared");
    // create_directory is subject to the umask, so the chmod after it sets the exact mode checked
    // below.
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 0755);
    const std::string data = JoinPath(shared, "data/memlets");
    ForceDataFolder(data);
    ForceDataFolder(data); // again: every level is there
    const auto mode = [](const std::string& Path) {
        struct stat st {};
        // A missing folder gives 0, which matches none of the expected modes.
        return ::stat(Path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    EXPECT_EQ(mode(shared), 0755u);
    EXPECT_EQ(mode(JoinPath(shared, "data")), 0700u);
    EXPECT_EQ(mode(data), 0700u);

    TReadOnlyMount readOnly(shared);
    if (!readOnly.Ok()) GTEST_SKIP() << "no right to mount here";
    // Both levels are missing, so the call has to create one and cannot.
    EXPECT_THROW(ForceDataFolder(JoinPath(shared, "other/memlets")), EInOutError);
}
