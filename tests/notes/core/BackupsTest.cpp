// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of the store a day, in the folder "backups" beside it.
#include "Backups.h"

#include "RawFile.h"
#include "SysUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so each starts with its own folder and no store
// or backups in it.
class BackupsTest : public ::testing::Test {
protected:
    std::string Store() const { return Folder.Path() + "/Memlets.dat"; }
    std::string Backups() const { return Folder.Path() + "/backups"; }
    std::set<std::string> BackupNames() const {
        std::set<std::string> names;
        std::error_code ec;
        // With the error code, a missing folder yields an empty range instead of an exception, so
        // the result is then an empty set.
        for (const auto& entry : fs::directory_iterator(Backups(), ec))
            names.insert(entry.path().filename().string());
        return names;
    }
    TTempFolder Folder;
};

TEST_F(BackupsTest, TheFirstSaveOfADayCopiesTheStoreAsItWasOnTheDisk) {
    const QDate day(2026, 12, 17);
    EXPECT_EQ(BackupFileName(Store(), day), Backups() + "/Memlets-2026-12-17.dat");
    EXPECT_EQ(BackupFileName("/opt/notes", day), "/opt/backups/notes-2026-12-17");

    // No store yet: nothing to copy, and no folder made.
    EXPECT_FALSE(BackUpStore(Store(), day));
    EXPECT_FALSE(fs::exists(Backups()));

    // The rows build on each other. In the second the store has changed, but that day already has
    // its copy, so nothing is copied and the backup still reads "monday".
    const struct {
        const char* Name;
        QDate Day;
        const char* OnDisk; // the store before the save
        bool Copied;
        const char* Backup; // that day's backup afterwards
    } saves[] = {
        {"the first save of a day", day, "monday", true, "monday"},
        {"a later save that day", day, "monday, later", false, "monday"},
        {"the next day", day.addDays(1), "tuesday", true, "tuesday"},
    };
    for (const auto& s : saves) {
        SCOPED_TRACE(s.Name);
        WriteRaw(Store(), s.OnDisk);
        EXPECT_EQ(BackUpStore(Store(), s.Day), s.Copied);
        EXPECT_EQ(ReadRaw(BackupFileName(Store(), s.Day)), s.Backup);
        // The store is copied, not moved: it must still be there with the same content.
        EXPECT_EQ(ReadRaw(Store()), s.OnDisk);
    }
    // Mode 0700: the copies hold the notes' text, so group and others get no access to the folder.
    EXPECT_EQ(fs::status(Backups()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(BackupsTest, TheFourteenNewestStayAndOnlyOurOwnCopiesAreEverRemoved) {
    fs::create_directory(Backups());
    const QDate first(2026, 11, 1);
    // Twenty copies, from 1 to 20 November. Today is 1 December, so with today's copy 14 remain:
    // the loop below expects days 7 to 19, which are 8 to 20 November, and the seven older ones
    // are gone.
    for (int i = 0; i < 20; ++i)
        WriteRaw(BackupFileName(Store(), first.addDays(i)), "old");
    // Near misses of the name pattern. Those with a date are older than every copy kept, so a
    // looser match would delete them and fail the test.
    const std::set<std::string> others = {
        "Memlets-2026-02-30.dat", // no such day
        "Memlets-2026-10-01.dat.txt", "Other-2026-10-01.dat",
        "Memlets-2026-10-01.DAT",     "Memlets.dat",
        "Memlets-26-10-01.dat",       "notes.txt",
    };
    for (const std::string& name : others)
        WriteRaw(Backups() + "/" + name, "someone else's");
    WriteRaw(Store(), "today's store");

    const QDate today = first.addDays(30);
    ASSERT_TRUE(BackUpStore(Store(), today));
    std::set<std::string> expected = others;
    expected.insert(fs::path(BackupFileName(Store(), today)).filename().string());
    // Today's and the 13 newest before it.
    for (int i = 7; i < 20; ++i)
        expected.insert(fs::path(BackupFileName(Store(), first.addDays(i))).filename().string());
    EXPECT_EQ(BackupNames(), expected);
}

TEST_F(BackupsTest, TodaysCopyStaysWhenTheClockWentBack) {
    fs::create_directory(Backups());
    const QDate later(2027, 1, 1);
    // These fill the whole quota with dates after today. Keeping only the newest would delete the
    // copy just made, so today's stays in addition, which gives the one extra in the count below.
    for (int i = 0; i < BackupsKept; ++i)
        WriteRaw(BackupFileName(Store(), later.addDays(i)), "from a clock ahead");
    WriteRaw(Store(), "today's store");
    const QDate today(2026, 12, 17);
    ASSERT_TRUE(BackUpStore(Store(), today));
    EXPECT_EQ(ReadRaw(BackupFileName(Store(), today)), "today's store");
    EXPECT_EQ(BackupNames().size(), static_cast<std::size_t>(BackupsKept) + 1);
}

TEST_F(BackupsTest, ACopyThatCannotBeMadeRaisesAndLeavesTheStore) {
    WriteRaw(Store(), "the notes");
    // A file where the folder should be.
    WriteRaw(Backups(), "in the way");
    // The file in the way keeps the folder from being made. The caller learns of it by the
    // exception, and the store is read again to show it was not touched.
    EXPECT_THROW(BackUpStore(Store(), QDate(2026, 12, 17)), Exception);
    EXPECT_EQ(ReadRaw(Store()), "the notes");
}
