// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing single keys of INI files in the Windows private-profile format, so that files written
// by Windows read here and files written here read on Windows.
//
// A file may start with a byte order mark, as a Windows editor saves it: EF BB BF for UTF-8, FF FE for
// UTF-16LE. Such a file is read with its keys and written in its own encoding with its mark; a file without a
// mark is taken byte for byte.
#pragma once

#include <string>
#include <string_view>

// The longest value a read returns, in bytes (the Windows reader's 1024-byte buffer less its zero).
constexpr std::size_t MaxProfileValue = 1023;

// The value of Key in Section of FileName, or Default when the file, the section or the key is missing or the
// file cannot be read. From a file without a mark or with the UTF-8 mark, the value comes as stored (bytes,
// not decoded); from a UTF-16 file it comes as UTF-8.
std::string GetPrivateProfileString(const std::string& Section, const std::string& Key,
                                    const std::string& Default, const std::string& FileName);

// Stores Value as Key in Section of FileName, creating the file, the section or the key where missing.
// False when the file could not be written; the old file is then unchanged.
bool WritePrivateProfileString(const std::string& Section, const std::string& Key, const std::string& Value,
                               const std::string& FileName);

// The same two on the content of a file: the value Data holds for Key in Section (Default when it holds
// none), and Data with Value stored as Key in Section. Every line of the result ends with CR LF; the writer
// turns line breaks in the names and the value into blanks. For a UTF-16 file, names and value are taken as
// UTF-8, or as Windows-1252 where they are not valid UTF-8.
std::string GetProfileValue(std::string_view Data, const std::string& Section, const std::string& Key,
                            const std::string& Default);
std::string SetProfileValue(std::string_view Data, const std::string& Section, const std::string& Key,
                            const std::string& Value);
