// SPDX-License-Identifier: GPL-3.0-or-later
// Where the notes program keeps its store and settings: beside a copy its user may write to, in the XDG
// folders for one installed where the user cannot write.
#include "NoteFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(NoteFilesFor, BesideAWritableCopyAndInTheXdgFoldersOtherwise) {
    const struct {
        const char* Name;
        const char* Exe;
        bool Writable;
        const char* DataHome;
        const char* ConfigHome;
        const char* Store;
        const char* Ini;
    } cases[] = {
        {"portable copy", "/home/u/.local/share/memlets/Memlets", true, "/home/u/.local/share",
         "/home/u/.config", "/home/u/.local/share/memlets/Memlets.dat",
         "/home/u/.local/share/memlets/Memlets.INI"},
        {"system package", "/usr/bin/Memlets", false, "/home/u/.local/share", "/home/u/.config",
         "/home/u/.local/share/memlets/Memlets.dat", "/home/u/.config/memlets/Memlets.INI"},
        {"folders given with a slash", "/usr/bin/Memlets", false, "/d/", "/c/", "/d/memlets/Memlets.dat",
         "/c/memlets/Memlets.INI"},
        {"a program of another name", "/opt/tools/notes.bin", false, "/d", "/c", "/d/memlets/notes.dat",
         "/c/memlets/notes.INI"},
        {"no home to keep them in", "/usr/bin/Memlets", false, "", "", "/usr/bin/Memlets.dat",
         "/usr/bin/Memlets.INI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TNoteFiles files = NoteFilesFor(c.Exe, c.Writable, c.DataHome, c.ConfigHome);
        EXPECT_EQ(files.StoreFileName, c.Store);
        EXPECT_EQ(files.IniFileName, c.Ini);
    }
}

// The folder is made absolute and its dots and closing slash are removed before the names are
// added.
TEST(NoteFilesIn, TheStoreAndSettingsInTheFolderNamed) {
    // A relative folder counts from the current directory, which differs between test runs, so the
    // expected path is built from it.
    const std::string here = std::filesystem::current_path().string();
    const struct {
        const char* Name;
        std::string Folder;
        std::string In;
    } cases[] = {
        {"absolute", "/home/u/Sync/notes", "/home/u/Sync/notes"},
        {"with a slash at its end", "/home/u/Sync/notes/", "/home/u/Sync/notes"},
        {"relative", "Sync/notes", here + "/Sync/notes"},
        {"with dots", "/home/u/Sync/../Nextcloud/./notes", "/home/u/Nextcloud/notes"},
        {"the root", "/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TNoteFiles files = NoteFilesIn(c.Folder);
        // For the root, In is empty, so that adding the slash gives "/Memlets.dat" and not
        // "//Memlets.dat".
        EXPECT_EQ(files.StoreFileName, c.In + "/Memlets.dat");
        EXPECT_EQ(files.IniFileName, c.In + "/Memlets.INI");
    }
}
