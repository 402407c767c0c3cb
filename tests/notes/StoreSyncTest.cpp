// A store that a sync tool keeps in step with another computer: what arrives is merged into the running
// program's notes through the watch on the store, and saved at once; nothing on either side is lost.
#include "NotesFixture.h"

#include "FocusKeys.h"

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
const std::string kRecA = Record(100, 100, 198, 115, 115, false, true, true);
const std::string kRecB = Record(400, 100, 198, 115, 115, false, true, true);
const std::string kRecC = Record(100, 400, 198, 115, 115, false, true, true);

std::string Note(const std::string& Rec, const std::string& Text) { return "\b" + Rec + "\r\n" + Text; }
} // namespace

class StoreSyncTest : public NotesFixture {
protected:
    // The other computer's save, as a sync tool brings it: a new file renamed over the store.
    void ArriveFromOutside(const std::string& Bytes) const {
        const std::string temp = Dir.filePath(".syncthing.Memlets.dat.tmp").toStdString();
        std::ofstream(temp, std::ios::binary) << Bytes;
        fs::rename(temp, StorePath());
    }
    // The notes' texts, sorted, without the line break a loaded note's text ends with.
    QStringList Texts() const {
        QStringList t;
        for (const Tmemlet* n : Main->Notes())
            t << n->Text().trimmed();
        t.sort();
        return t;
    }
    QStringList SavedTexts() const {
        QStringList t;
        for (const TStoredNote& n : ParseStore(ReadStore()).Notes)
            t << QString::fromStdString(n.Text).trimmed();
        t.sort();
        return t;
    }
    // Within two seconds, by the watch alone.
    bool Shows(const QStringList& Expected) {
        return QTest::qWaitFor([&] { return Texts() == Expected; }, 2000);
    }
    std::string Saved() { return ReadStore(); }
};

// The cases that two computers sharing a store run into, each through the watch: the other computer's save
// arrives after this one changed its own notes (or not).
TEST_F(StoreSyncTest, WhatArrivesIsMergedAndSavedAtOnce) {
    struct Case {
        const char* Name;
        // What this program does to its notes (A, B, C) before the other side's store arrives.
        std::function<void(TfrmMain&)> Here;
        std::string Arrives;
        QStringList Expected;
    };
    const std::string base = Note(kRecA, "alpha\r\n") + Note(kRecB, "bravo\r\n") + Note(kRecC, "charlie\r\n");
    const auto typeInto = [](int Index, const char* Text) {
        return [=](TfrmMain& M) { M.Notes()[Index]->SetText(Text); };
    };
    const auto nothing = [](TfrmMain&) {};
    const Case cases[] = {
        {"an edit there",
         nothing,
         Note(kRecA, "alpha, there\r\n") + Note(kRecB, "bravo\r\n") + Note(kRecC, "charlie\r\n"),
         {"alpha, there", "bravo", "charlie"}},
        {"edits of different notes on both sides",
         typeInto(1, "bravo, here"),
         Note(kRecA, "alpha, there\r\n") + Note(kRecB, "bravo\r\n") + Note(kRecC, "charlie\r\n"),
         {"alpha, there", "bravo, here", "charlie"}},
        {"the same note on both sides",
         typeInto(0, "alpha, here"),
         Note(kRecA, "alpha, there\r\n") + Note(kRecB, "bravo\r\n") + Note(kRecC, "charlie\r\n"),
         {"alpha, here", "alpha, there", "bravo", "charlie"}},
        {"closed there, untouched here",
         nothing,
         Note(kRecA, "alpha\r\n") + Note(kRecC, "charlie\r\n"),
         {"alpha", "charlie"}},
        {"closed there, edited here",
         typeInto(1, "bravo, here"),
         Note(kRecA, "alpha\r\n") + Note(kRecC, "charlie\r\n"),
         {"alpha", "bravo, here", "charlie"}},
        {"closed here, edited there",
         [](TfrmMain& M) { M.Notes()[1]->close(); },
         Note(kRecA, "alpha\r\n") + Note(kRecB, "bravo, there\r\n") + Note(kRecC, "charlie\r\n"),
         {"alpha", "bravo, there", "charlie"}},
        {"a note made there",
         nothing,
         base + Note(kRecA, "delta\r\n"),
         {"alpha", "bravo", "charlie", "delta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteStore(base);
        TfrmMain& m = Start();
        c.Here(m);
        DeliverPosted();
        ArriveFromOutside(c.Arrives);
        // Shown, and saved at once: the other computer sees the same notes, and a new start here shows them.
        EXPECT_TRUE(Shows(c.Expected)) << Texts().join('|').toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return SavedTexts() == c.Expected; }, 2000))
            << SavedTexts().join('|').toStdString();
        Start();
        EXPECT_EQ(Texts(), c.Expected);
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    }
}

TEST_F(StoreSyncTest, ItsOwnSavesAreNoChangeFromOutside) {
    WriteStore(Note(kRecA, "alpha\r\n"));
    TfrmMain& m = Start();
    m.Notes()[0]->SetText("alpha, typed");
    m.SaveNotes();
    const std::string saved = Saved();
    const auto written = fs::last_write_time(StorePath());
    QTest::qWait(600);
    m.StoreChangedOutside();
    EXPECT_EQ(Texts(), QStringList({"alpha, typed"}));
    EXPECT_EQ(fs::last_write_time(StorePath()), written) << "saved again though nothing changed";
    EXPECT_EQ(Saved(), saved);
}

// Half written, damaged or emptied by a tool: never merged as a list of no notes. What cannot be read goes
// aside as at start, and the notes stay and are written at once.
TEST_F(StoreSyncTest, AStoreThatCannotBeReadIsKeptAsideAndTheNotesStay) {
    const struct {
        const char* Name;
        std::string Bytes;
        bool KeptAside;
    } cases[] = {
        {"empty", "", false},
        {"no notes at all", "<html>a sync tool's error page</html>\r\n", true},
        {"text before the first note", "garbage\r\n" + Note(kRecA, "alpha\r\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(StorePath() + ".bak");
        WriteStore(Note(kRecA, "alpha\r\n") + Note(kRecB, "bravo\r\n"));
        Start();
        Errors.clear();
        ArriveFromOutside(c.Bytes);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Saved() == Note(kRecA, "alpha\r\n") + Note(kRecB, "bravo\r\n"); }, 2000))
            << Saved();
        EXPECT_EQ(Texts(), QStringList({"alpha", "bravo"}));
        if (c.KeptAside) {
            EXPECT_EQ(ReadFile(StorePath() + ".bak"), c.Bytes);
            DeliverPosted();
            ASSERT_EQ(Errors.size(), 1);
            EXPECT_TRUE(
                Errors[0].startsWith("Not all of " + QString::fromStdString(StorePath()) + " could be read"))
                << Errors[0].toStdString();
        }
    }
}

// The text under the cursor never changes under the user: the change waits until the typing stops.
TEST_F(StoreSyncTest, ANoteBeingTypedIntoGetsTheChangeOnceTheTypingStops) {
    WriteStore(Note(kRecA, "alpha\r\n") + Note(kRecB, "bravo\r\n"));
    TfrmMain& m = Start();
    Tmemlet* note = m.Notes()[0];
    note->show();
    note->activateWindow();
    Memo(note)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Memo(note); }, 2000));
    // Typed into a moment ago, and untouched since the last save: a change there would take its place.
    Memo(note)->setPlainText("alpha");
    m.SaveNotes();
    ArriveFromOutside(Note(kRecA, "alpha, there\r\n") + Note(kRecB, "bravo, there\r\n"));
    QTest::qWait(700);
    EXPECT_EQ(note->Text(), "alpha") << "changed under the cursor";
    // Typing stopped: it arrives.
    EXPECT_TRUE(QTest::qWaitFor([&] { return note->Text().trimmed() == "alpha, there"; }, 4000))
        << note->Text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Texts() == QStringList({"alpha, there", "bravo, there"});
        },
        2000));
}

TEST_F(StoreSyncTest, ConflictCopiesAreMergedAndGoOnceSaved) {
    WriteStore(Note(kRecA, "alpha, kept\r\n") + Note(kRecB, "bravo\r\n"));
    Start();
    const QString syncthing = Dir.filePath("Memlets.sync-conflict-20261217-101112-ABCDEFG.dat");
    const QString nextcloud = Dir.filePath("Memlets (conflicted copy 2026-12-17 101112).dat");
    const QString unreadable = Dir.filePath("Memlets (Laptop's conflicted copy 2026-12-17).dat");
    std::ofstream(syncthing.toStdString(), std::ios::binary)
        << Note(kRecA, "alpha, lost on the other computer\r\n") + Note(kRecB, "bravo\r\n");
    std::ofstream(nextcloud.toStdString(), std::ios::binary) << Note(kRecC, "charlie, only in the copy\r\n");
    std::ofstream(unreadable.toStdString(), std::ios::binary) << "half a copy\r\n" + Note(kRecC, "x\r\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Texts() == QStringList({"alpha, kept", "alpha, lost on the other computer", "bravo",
                                           "charlie, only in the copy"});
        },
        2000))
        << Texts().join('|').toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !QFile::exists(syncthing) && !QFile::exists(nextcloud); }, 2000));
    EXPECT_TRUE(QFile::exists(unreadable)) << "a copy that could not be read is the user's to look at";
    Start();
    EXPECT_EQ(Texts().size(), 4);
}

// A copy that arrived while the program did not run is merged at its start.
TEST_F(StoreSyncTest, AConflictCopyFromBeforeTheStartIsMergedAtStart) {
    WriteStore(Note(kRecA, "alpha\r\n"));
    const QString copy = Dir.filePath("Memlets.sync-conflict-20261217-101112-ABCDEFG.dat");
    std::ofstream(copy.toStdString(), std::ios::binary)
        << Note(kRecA, "alpha\r\n") + Note(kRecB, "bravo\r\n");
    Start();
    EXPECT_EQ(Texts(), QStringList({"alpha", "bravo"}));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(Saved(), Note(kRecA, "alpha\r\n") + Note(kRecB, "bravo\r\n"));
}

// Both computers saved before the sync tool met: it keeps the newer file and renames the other to a conflict
// copy. The store that arrives holds the other side's versions, which never saw this side's typing; the copy
// holds this side's. Both texts stay, and an old version comes back nowhere.
TEST_F(StoreSyncTest, BothSavedBeforeTheSyncToolMetKeepsBothAndBringsNoOldTextBack) {
    WriteStore(Note(kRecA, "one\r\n") + Note(kRecB, "two\r\n"));
    TfrmMain& m = Start();
    m.Notes()[0]->SetText("A3 one");
    m.Notes()[1]->SetText("A2 two");
    m.SaveNotes();
    const std::string mine = Saved();
    // The other side typed into the first note only, from the store as it was.
    ArriveFromOutside(Note(kRecA, "B3 one\r\n") + Note(kRecB, "two\r\n"));
    std::ofstream(Dir.filePath("Memlets.sync-conflict-20261217-101112-ABCDEFG.dat").toStdString(),
                  std::ios::binary)
        << mine;
    EXPECT_TRUE(Shows({"A2 two", "A3 one", "B3 one"})) << Texts().join('|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return SavedTexts() == QStringList({"A2 two", "A3 one", "B3 one"});
        },
        2000))
        << SavedTexts().join('|').toStdString();
    QTest::qWait(500);
    EXPECT_EQ(Texts(), QStringList({"A2 two", "A3 one", "B3 one"}));
}
