// SPDX-License-Identifier: GPL-3.0-or-later
// The list of recently closed notes and its file beside the store.
#include "ClosedNotes.h"

#include "RawFile.h"
#include "ReadOnlyMount.h"
#include "SysUtils.h"
#include "TempFolder.h"
#include "uNoteRec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
// A note with its own place and its text, distinct for each N.
TClosedNote Closed(int N, const std::string& Text) {
    TNoteRecord r = ParseNoteRecord(DefaultNoteRecord);
    r.Left = N;
    r.Top = 2 * N;
    return {{FormatNoteRecord(r), Text}, "caption " + std::to_string(N)};
}
} // namespace

TEST(ClosedNotesFileName, TheStoresNameWithClosedBeforeItsExtension) {
    const struct {
        const char* Store;
        const char* Closed;
    } cases[] = {
        {"/home/u/.local/share/memlets/Memlets.dat", "/home/u/.local/share/memlets/Memlets.closed.dat"},
        {"/opt/notes", "/opt/notes.closed"},
        {"/opt/a.b/notes", "/opt/a.b/notes.closed"},
        {"/x/notes.tar.gz", "/x/notes.tar.closed.gz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Store);
        EXPECT_EQ(ClosedNotesFileName(c.Store), c.Closed);
    }
}

class ClosedNotesTest : public ::testing::Test {
protected:
    std::string FileName() const { return Folder.Path() + "/Memlets.closed.dat"; }
    TTempFolder Folder;
};

TEST_F(ClosedNotesTest, EachCloseIsWrittenAtOnceAndReadsBackAfterARestart) {
    TClosedNotes list(FileName());
    list.Load();
    EXPECT_TRUE(list.Items().empty());
    EXPECT_FALSE(std::filesystem::exists(FileName()));

    const TClosedNote first = Closed(1, "Shopping\nmilk");
    // Emptied by the user and then closed: kept all the same.
    const TClosedNote empty = Closed(2, "");
    list.Add(first);
    EXPECT_EQ(ReadRaw(FileName()), FormatStore({first.Note}));
    list.Add(empty);
    EXPECT_EQ(ReadRaw(FileName()), FormatStore({first.Note, empty.Note}));

    TClosedNotes again(FileName());
    again.Load();
    ASSERT_EQ(again.Items().size(), 2u);
    // The store's format ends every text line with a line break; the record comes back as it was.
    EXPECT_EQ(again.Items()[0].Note, (TStoredNote{first.Note.Record, "Shopping\nmilk\n"}));
    EXPECT_EQ(again.Items()[0].Caption, "Shopping");
    EXPECT_EQ(again.Items()[1].Note.Record, empty.Note.Record);
    // As the store keeps an empty note: one empty line.
    EXPECT_EQ(again.Items()[1].Note.Text, "\n");
    EXPECT_EQ(again.Items()[1].Caption, "");

    EXPECT_EQ(again.Take(0).Note.Record, first.Note.Record);
    EXPECT_EQ(ReadRaw(FileName()), FormatStore({empty.Note}));
    again.Take(0);
    EXPECT_EQ(ReadRaw(FileName()), "");
}

TEST_F(ClosedNotesTest, TheFiftyFirstCloseDropsTheOldest) {
    TClosedNotes list(FileName());
    for (int n = 1; n <= 51; ++n)
        list.Add(Closed(n, "note " + std::to_string(n)));
    ASSERT_EQ(list.Items().size(), MaxClosedNotes);
    EXPECT_EQ(list.Items().front(), Closed(2, "note 2"));
    EXPECT_EQ(list.Items().back(), Closed(51, "note 51"));
    TClosedNotes again(FileName());
    again.Load();
    ASSERT_EQ(again.Items().size(), MaxClosedNotes);
    EXPECT_EQ(again.Items().front().Note.Text, "note 2\n");
}

TEST_F(ClosedNotesTest, AListThatCannotBeWrittenStaysAsItWas) {
    TClosedNotes list(FileName());
    list.Add(Closed(1, "kept"));
    const std::string before = ReadRaw(FileName());
    const TReadOnlyMount readOnly(Folder.Path());
    if (!readOnly.Ok()) GTEST_SKIP() << "no right to mount here";
    EXPECT_THROW(list.Add(Closed(2, "refused")), EInOutError);
    EXPECT_THROW(list.Take(0), EInOutError);
    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0], Closed(1, "kept"));
    EXPECT_EQ(ReadRaw(FileName()), before);
}

TEST_F(ClosedNotesTest, ADamagedListOffersWhatCanBeReadAndIsSetAsideBeforeItIsWritten) {
    const std::string record(DefaultNoteRecord);
    const std::string damaged = "text before any note\r\n\b" + record + "\r\nreadable\r\n";
    WriteRaw(FileName(), damaged);
    TClosedNotes list(FileName());
    EXPECT_THROW(list.Load(), Exception);
    ASSERT_EQ(list.Items().size(), 1u);
    EXPECT_EQ(list.Items()[0].Note.Text, "readable\n");
    // Reading alone changes nothing on the disk.
    EXPECT_EQ(ReadRaw(FileName()), damaged);

    list.Add(Closed(7, "new"));
    EXPECT_EQ(ReadRaw(FileName() + ".bak"), damaged);
    EXPECT_EQ(ReadRaw(FileName()), FormatStore({{record, "readable\n"}, Closed(7, "new").Note}));
    // Once aside, the file is not set aside again.
    list.Add(Closed(8, "newer"));
    EXPECT_FALSE(std::filesystem::exists(FileName() + ".bak1"));
}
