// Paths taken apart and put together.
#include "FileNames.h"

#include <gtest/gtest.h>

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
