// SPDX-License-Identifier: GPL-3.0-or-later
// Where the notes program keeps its store and its settings.
#pragma once

#include <string>

struct TNoteFiles {
    std::string StoreFileName; // Memlets.dat
    std::string IniFileName;   // Memlets.INI
};

// The folder below the XDG data and configuration folders that holds the files of an installed program.
inline constexpr const char* kNoteFilesFolder = "memlets";

// A copy in a folder its user may write to (the portable copy the installer makes) keeps its files beside
// itself, named after it. A program installed where its user cannot write (a system package in /usr/bin)
// keeps the store in DataHome/memlets and the settings in ConfigHome/memlets, with the same names. Without
// those folders (no home at all) the files stay beside the program, where writing them fails with a clear
// error.
TNoteFiles NoteFilesFor(const std::string& ExeFileName, bool FolderWritable, const std::string& DataHome,
                        const std::string& ConfigHome);

// The files in a folder the user named (a folder that a sync tool keeps in step between computers, say):
// Folder/Memlets.dat and Folder/Memlets.INI, Folder made absolute against the current folder.
TNoteFiles NoteFilesIn(const std::string& Folder);

// The files of the running program: in StoreFolder when one is named, else by the rule above. The folders are
// created when they are missing (mode 0700). Raises EInOutError when one cannot be made.
TNoteFiles NoteFilesOfThisProgram(const std::string& StoreFolder = {});
