// File names beside the running program.
#pragma once

#include <string>

// Replaces the extension of FileName (the part from the last full stop after the last '/') by Ext; a name
// without such a full stop gets Ext appended.
std::string ChangeFileExt(const std::string& FileName, const std::string& Ext);

// The full path of the running executable.
std::string ExeFileName();

// The folder part of a path, without the trailing '/'.
std::string ExtractFileDir(const std::string& FileName);

// Whether Name matches Mask under the Windows wildcard rules: "*" any run of characters, "?" one character,
// letters a to z without regard to case; a mask ending in ".*" also matches the name without any extension
// ("Memlets.*" matches "Memlets").
bool MatchesMask(const std::string& Name, const std::string& Mask);
