// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's search for earlier copies of the program on every local and network drive.
#pragma once

#include "Drives.h"
#include "FileNames.h"

#include <functional>
#include <string>
#include <vector>

// GetWinDir ("the Windows folder", where the Startup group's links are searched): here the folder tree that
// holds the user's configuration and so the autostart entries, XdgConfigHome().
std::string GetWinDir();

// What the walk does besides walking, given by its caller; an empty member does nothing. The installer
// handles its window's events and shows the busy pointer (DesktopSearchHooks); tests count and stop.
struct TSearchHooks {
    // After every entry.
    std::function<void()> ProcessMessages;
    // True when a search starts, false when it ends, however it ends.
    std::function<void(bool Busy)> SetBusyCursor;
    // Asked after every entry; once it answers true the search ends with what it has found.
    std::function<bool()> Stop;
};

// Appends to List the path of every file below Folder (empty: the root) whose name is FileName, compared with
// the ASCII letters upper-cased; the paths keep their case. Depth-first, each folder's entries in the order
// the file system gives them, a subfolder searched completely before the entries after it. Stays on Folder's
// mount, enters no linked folder, and skips a folder it cannot list. Trash folders are not searched: the
// user's $XDG_DATA_HOME/Trash wherever it is met, and ".Trash" and ".Trash-<uid>" at the top of Folder, where
// a drive keeps them.
void SearchFolder(const std::string& Folder, const std::string& FileName, std::vector<std::string>& List,
                  const TSearchHooks& Hooks = {});

// SearchFolder from the root of each fixed, network and rootless drive, in the order of Drives.
void SearchAllDrives(const std::string& FileName, std::vector<std::string>& List,
                     const std::vector<TDrive>& Drives = LogicalDrives(), const TSearchHooks& Hooks = {});
