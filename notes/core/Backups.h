// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of the store a day: the first save of a day first copies the store as it is on the disk, before it
// is replaced, into the folder "backups" beside it, named by the date: backups/Memlets-2026-12-17.dat. The
// BackupsKept newest copies stay; older ones go. Only files named so (the store's name, a date, its
// extension) are ever removed.
#pragma once

#include <QDate>

#include <string>

constexpr int BackupsKept = 14;

// The folder beside the store that holds the copies.
std::string BackupFolder(const std::string& StoreFileName);
// The copy of the store made on Day: the store's name with "-YYYY-MM-DD" before its extension, in the folder.
std::string BackupFileName(const std::string& StoreFileName, QDate Day);

// Before a save on Today: copies the store into today's backup unless that is there already or there is no
// store, then removes the copies beyond the BackupsKept newest (never today's). True when a copy was made.
// Raises EInOutError or EFOpenError when the copy cannot be made; the store is not touched either way.
bool BackUpStore(const std::string& StoreFileName, QDate Today);
