// SPDX-License-Identifier: GPL-3.0-or-later
#include "Backups.h"

#include "FileNames.h"
#include "SysUtils.h"
#include "TextFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {
// Keeps one dated copy of the store for each day it is saved, in a folder beside it. BackUpStore
// leads: it works out today's file name, stops if that copy exists, writes it, and only then lets
// RemoveOldBackups thin out the folder. NameParts serves both the building and the recognising of
// names, so a change to the name's form must be made in BackupFileName and IsBackupName together.
const char* const BackupFolderName = "backups";

// The store's name without its folder, split at its extension ("Memlets", ".dat").
std::pair<std::string, std::string> NameParts(const std::string& StoreFileName) {
    const std::string name = ExtractFileName(StoreFileName);
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a hidden file's name, not an extension: ".dat" gives {".dat", ""}.
    if (dot == std::string::npos || dot == 0) return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

// Whether Name is a copy of the store: Stem, "-", a date that exists, Ext.
bool IsBackupName(const std::string& Name, const std::string& Stem, const std::string& Ext) {
    constexpr std::size_t dateLength = 10; // YYYY-MM-DD
    // For "Memlets" and ".dat" the length must be 7 + 1 + 10 + 4 = 22. The exact length also keeps
    // the substr below within the name.
    if (Name.size() != Stem.size() + 1 + dateLength + Ext.size()) return false;
    if (!Name.starts_with(Stem + "-") || !Name.ends_with(Ext)) return false;
    const std::string date = Name.substr(Stem.size() + 1, dateLength);
    if (!std::all_of(date.begin(), date.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
        return false;
    // "2026-02-30" passes the character test but is no day of the calendar, so such a file is left
    // alone.
    return QDate::fromString(QString::fromStdString(date), Qt::ISODate).isValid();
}

void RemoveOldBackups(const std::string& StoreFileName, QDate Today) {
    namespace fs = std::filesystem;
    const auto [stem, ext] = NameParts(StoreFileName);
    const std::string today = ExtractFileName(BackupFileName(StoreFileName, Today));
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(BackupFolder(StoreFileName), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (IsBackupName(name, stem, ext) && it->is_regular_file(typeError)) names.push_back(name);
    }
    // The date in the name is fixed-width: the names sort as the days do, the newest first.
    std::sort(names.begin(), names.end(), std::greater<>());
    // With 15 copies only index 14, the oldest, is reached.
    for (std::size_t i = BackupsKept; i < names.size(); ++i) {
        // Copies dated in the future, after a clock was set back, can push today's beyond the
        // limit.
        if (names[i] == today) continue;
        std::error_code removeError;
        fs::remove(JoinPath(BackupFolder(StoreFileName), names[i]), removeError);
    }
}
} // namespace

std::string BackupFolder(const std::string& StoreFileName) {
    return JoinPath(ExtractFileDir(StoreFileName), BackupFolderName);
}

std::string BackupFileName(const std::string& StoreFileName, QDate Day) {
    const auto [stem, ext] = NameParts(StoreFileName);
    return JoinPath(BackupFolder(StoreFileName), stem + "-" + Day.toString(Qt::ISODate).toStdString() + ext);
}

bool BackUpStore(const std::string& StoreFileName, QDate Today) {
    struct stat st {};
    if (::stat(StoreFileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::string target = BackupFileName(StoreFileName, Today);
    // lstat does not follow links, so even a dangling link under today's name counts as a copy.
    if (::lstat(target.c_str(), &st) == 0) return false;

    const std::string folder = BackupFolder(StoreFileName);
    // The notes are private: so are their copies.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) RaiseLastOSError(errno, folder);
    RemoveLeftoverWrites(target);
    // If the reading or writing raises, no old copy has been removed yet.
    WriteFileAtomic(target, ReadFileBytes(StoreFileName));
    RemoveOldBackups(StoreFileName, Today);
    return true;
}
