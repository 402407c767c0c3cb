// SPDX-License-Identifier: GPL-3.0-or-later
// File names and paths: their parts, the running program's file, the home and the XDG base folders.
#pragma once

#include <string>
#include <string_view>

// Replaces the extension of FileName (the part from the last full stop after the last '/') by Ext; a name
// without such a full stop gets Ext appended.
std::string ChangeFileExt(const std::string& FileName, const std::string& Ext);

// The full path of the running executable.
std::string ExeFileName();

// The user's home folder: $HOME when it is absolute, else the password database's; empty when neither is
// known.
std::string HomeFolder();

// The XDG rule for one base folder: Value (the variable's value) when it is an absolute path, else
// BelowHome inside Home; empty when Home is empty too.
std::string XdgBaseFolder(std::string_view Value, const std::string& Home, std::string_view BelowHome);

// The XDG base folders of this process: $XDG_CONFIG_HOME and $XDG_DATA_HOME by the rule above, with
// ~/.config and ~/.local/share as defaults. The autostart and menu entries live below them, and the
// installer's default folder.
std::string XdgConfigHome();
std::string XdgDataHome();

// Creates Folder with its missing parents, each with mode 0700 as the XDG base-directory rules ask of the
// data folder; levels that exist keep their mode. Raises EInOutError when a level cannot be made.
void ForceDataFolder(const std::string& Folder);

// Whether this process may create and replace files in Folder (a folder on a read-only mount is not, for
// root neither).
bool FolderIsWritable(const std::string& Folder);

// Folder and Name with one slash between them; an empty Folder stands for the root.
std::string JoinPath(const std::string& Folder, const std::string& Name);

// The folder part of a path, without the trailing '/'.
std::string ExtractFileDir(const std::string& FileName);

// The folder part of a path: up to and including its last "/" (empty when it has none).
std::string FolderPart(const std::string& Path);

// The name part of a path: what follows its last "/".
std::string ExtractFileName(const std::string& FileName);

// Whether Name matches Mask under the Windows wildcard rules: "*" any run of characters, "?" one character,
// letters a to z without regard to case; a mask ending in ".*" also matches the name without any extension
// ("Memlets.*" matches "Memlets").
bool MatchesMask(const std::string& Name, const std::string& Mask);

// This computer: /etc/machine-id, else the host name; letters, digits and "-" only.
std::string ThisMachine();

// The files of one program on one computer beside a file that a sync tool may carry elsewhere (its lock, its
// journal) carry this in their names: 12 hex digits of Machine and FileName's absolute path. Carried to
// another computer, or to another folder on this one, such a file is never taken there for its own.
std::string LocalFileTag(const std::string& FileName, std::string_view Machine);
