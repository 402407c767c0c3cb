// SPDX-License-Identifier: GPL-3.0-or-later
// What the installer decides, without its window: the folder it proposes, where Change opens and what it
// gives, and what Uninstall deletes.
#pragma once

#include "uSearch.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The program file, the name searched for and the autostart item's command.
inline constexpr const char* kProgram = "Memlets";
// The entries of the install folder that Uninstall deletes: the program, its store and its settings.
inline constexpr const char* kProgramFilesMask = "Memlets.*";
// The program's autostart entry, below the configuration folder.
inline constexpr const char* kStartupLinkName = "Memlets.desktop";

// The folder proposed when no earlier copy is found: $XDG_DATA_HOME/memlets.
std::string DefaultInstallFolder();

// Whether Folder names the default install folder, spelled with or without "." parts or a trailing "/".
bool IsDefaultInstallFolder(const std::string& Folder);

// The folder field's text as an absolute folder: a relative one lies below the installer's working folder,
// its "." and ".." resolved by name. An absolute or empty text stays as it is.
std::string AbsoluteFolder(const std::string& Field);

// Change: where the chooser opens for the folder field's text, and the field's text after Chosen was picked.
std::string ChangeStartFolder(const std::string& Field);
std::string ChangedFolder(const std::string& Field, const std::string& Chosen);

// The copies the search found, without the program shipped beside the installer (no earlier installation).
std::vector<std::string> EarlierCopies(std::vector<std::string> Found, const std::string& Shipped);

// The folder proposed for the earlier copies: the default folder when there is none, the folder of the only
// one, and for several the folder of the one picked from the list (none picked: the default folder).
std::string ProposedFolder(const std::vector<std::string>& Copies, std::optional<std::size_t> Picked = {});

// What Uninstall did. A failure is an entry with the error (errno) that kept it.
struct TUninstallFailure {
    std::string Path;
    int Error = 0;
    bool operator==(const TUninstallFailure&) const = default;
};
struct TUninstallResult {
    // The program's entries deleted from the folder, in the order of their names.
    std::vector<std::string> Deleted;
    // The folder was removed: nothing else was in it.
    bool FolderRemoved = false;
    // The first autostart entry found below the configuration folder, deleted; empty when none was found.
    std::string LinkDeleted;
    // Every entry, folder or link that should have gone and did not. A folder that stays because something
    // else is in it is no failure.
    std::vector<TUninstallFailure> Failed;
};

// Uninstall: deletes the entries of Folder that match kProgramFilesMask (the program, its store and its
// settings), removes Folder when it is then empty, and deletes the first kStartupLinkName found below
// LinkFolder. What cannot be deleted stays; the rest is done.
TUninstallResult Uninstall(const std::string& Folder, const std::string& LinkFolder,
                           const TSearchHooks& Hooks = {});

// At most this many lines list what Uninstall left: a box of hundreds of lines would not fit the screen.
inline constexpr std::size_t kListedFailures = 12;

// What the box after Uninstall says: "Uninstall complete" when everything went, and otherwise what stayed,
// a path a line; beyond kListedFailures lines the last one tells how many more there are.
std::string UninstallMessage(const TUninstallResult& Result);
