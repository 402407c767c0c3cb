// Reading and writing single keys of INI files in the Windows private-profile format, so that files written
// by Windows read here and files written here read on Windows.
#pragma once

#include <string>

// The longest value a read returns, in bytes (the Windows reader's 1024-byte buffer less its zero).
constexpr std::size_t MaxProfileValue = 1023;

// The value of Key in Section of FileName, as stored (bytes, not decoded), or Default when the file, the
// section or the key is missing or the file cannot be read.
std::string GetPrivateProfileString(const std::string& Section, const std::string& Key, const std::string& Default,
                                    const std::string& FileName);

// Stores Value as Key in Section of FileName, creating the file, the section or the key where missing.
// False when the file could not be written; the old file is then unchanged.
bool WritePrivateProfileString(const std::string& Section, const std::string& Key, const std::string& Value,
                               const std::string& FileName);
