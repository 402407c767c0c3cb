// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's own file operations: copying the program into its folder and asking what a path names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The size of the single buffer a copy goes through.
constexpr std::size_t ChunkSize = 8192;

// File attributes as the installer asks for them.
enum TFileAttr : std::uint16_t { faReadOnly = 1, faHidden = 2, faDirectory = 16, faArchive = 32 };

// Copies the file Source to Dest; when Dest names an existing folder, the copy goes to the file of the
// source's name inside it. The copy keeps the source's modification time exactly and its permission bits.
// Throws EFOpenError when Source cannot be opened, EFCreateError when the target cannot be created and
// EInOutError when reading or writing fails; a target left incomplete by a failure is removed.
void CopyFileTo(const std::string& Source, const std::string& Dest);

// True when FileName exists and every bit of Attr is set in its attributes (faDirectory: "is a folder").
// Links are followed; a missing entry has no attributes at all.
bool HasFileAttr(const std::string& FileName, std::uint16_t Attr);
