// SPDX-License-Identifier: GPL-3.0-or-later
// The store's copy of the day, made by the main form's saves.
#include "NotesFixture.h"

#include "Backups.h"

#include <QDate>

#include <filesystem>

class StoreBackupTest : public NotesFixture {
protected:
    std::string TodaysBackup() const { return BackupFileName(StorePath(), QDate::currentDate()); }
};

TEST_F(StoreBackupTest, TheFirstSaveOfTheDayKeepsTheStoreAsItWas) {
    const std::string yesterdays = "\b" + std::string(DefaultNoteRecord) + "\r\nas it was\r\n";
    WriteStore(yesterdays);
    TfrmMain& m = Start();
    ReachFor(m.Notes().front())->setPlainText("changed today");
    m.TimerTimer();
    EXPECT_EQ(ReadFile(TodaysBackup()), yesterdays);
    EXPECT_NE(ReadStore(), yesterdays);
    // Later saves of the day leave the copy as it is.
    ReachFor(m.Notes().front())->setPlainText("changed again");
    m.TimerTimer();
    EXPECT_EQ(ReadFile(TodaysBackup()), yesterdays);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

TEST_F(StoreBackupTest, ABackupThatCannotBeMadeIsShownOnceAndNeverStopsTheSave) {
    WriteStore("\b" + std::string(DefaultNoteRecord) + "\r\nfirst\r\n");
    // A file where the folder should be.
    WriteRaw(Dir.filePath("backups").toStdString(), "in the way");
    TfrmMain& m = Start();
    for (const char* text : {"second", "third"}) {
        ReachFor(m.Notes().front())->setPlainText(text);
        m.TimerTimer();
        DeliverPosted();
        EXPECT_EQ(ReadStore(), "\b" + std::string(DefaultNoteRecord) + "\r\n" + text + "\r\n");
    }
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith("No backup of the notes could be made")) << Errors[0].toStdString();
}
