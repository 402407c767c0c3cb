// File names beside the running program.
#pragma once

#include <string>

// Replaces the extension of FileName (the part from the last full stop after the last '/') by Ext; a name
// without such a full stop gets Ext appended.
std::string ChangeFileExt(const std::string& FileName, const std::string& Ext);

// The full path of the running executable.
std::string ExeFileName();

// The user's home folder: $HOME when it is absolute, else the password database's; empty when neither is known.
std::string HomeFolder();

// The XDG base folders: $XDG_CONFIG_HOME and $XDG_DATA_HOME when absolute, else ~/.config and ~/.local/share;
// empty without a home. The autostart and menu entries live below them, and the installer's default folder.
std::string XdgConfigHome();
std::string XdgDataHome();

// The folder part of a path, without the trailing '/'.
std::string ExtractFileDir(const std::string& FileName);

// Whether Name matches Mask under the Windows wildcard rules: "*" any run of characters, "?" one character,
// letters a to z without regard to case; a mask ending in ".*" also matches the name without any extension
// ("Memlets.*" matches "Memlets").
bool MatchesMask(const std::string& Name, const std::string& Mask);
