// SPDX-License-Identifier: GPL-3.0-or-later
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
    TRichEdit* field = ReachFor(note);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 2000));
    // Typed into a moment ago, and untouched since the last save: a change there would take its place.
    field->setPlainText("alpha");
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

// Two programs in one process, each on a folder of its own, and a sync tool between the folders that does
// what Syncthing does: a changed store goes to the other folder by a rename; when both changed before it
// carried either, the newer stays in both and the older becomes a conflict copy in both.
class TwoComputersTest : public StoreSyncTest {
protected:
    std::string Other(const char* Name) const { return OtherDir.filePath(Name).toStdString(); }
    TMainEnv OtherEnv() {
        TMainEnv env = Env();
        env.StoreFileName = Other("Memlets.dat");
        env.IniFileName = Other("Memlets.INI");
        return env;
    }
    static QStringList TextsOf(const TfrmMain& M) {
        QStringList t;
        for (const Tmemlet* n : M.Notes())
            t << n->Text().trimmed();
        t.sort();
        return t;
    }
    // One round of the sync tool; Conflict: both stores changed since its last round.
    void Carry() {
        const std::string here = ReadFile(StorePath()), there = ReadFile(Other("Memlets.dat"));
        if (here != Carried && there != Carried && here != there) {
            const bool hereNewer =
                fs::last_write_time(StorePath()) > fs::last_write_time(Other("Memlets.dat"));
            const std::string& loser = hereNewer ? there : here;
            for (const std::string& folder : {Dir.path().toStdString(), OtherDir.path().toStdString()})
                std::ofstream(folder + "/Memlets.sync-conflict-20261217-101112-ABCDEFG.dat", std::ios::binary)
                    << loser;
            Put(hereNewer ? here : there);
        } else if (here != Carried) {
            Put(here);
        } else if (there != Carried) {
            Put(there);
        }
        // A conflict copy removed on one side goes on the other.
        const std::string copy = "/Memlets.sync-conflict-20261217-101112-ABCDEFG.dat";
        const bool hereCopy = fs::exists(Dir.path().toStdString() + copy);
        const bool thereCopy = fs::exists(OtherDir.path().toStdString() + copy);
        if (hereCopy != thereCopy) {
            fs::remove(Dir.path().toStdString() + copy);
            fs::remove(OtherDir.path().toStdString() + copy);
        }
    }
    void Put(const std::string& Bytes) {
        Carried = Bytes;
        for (const std::string& store : {StorePath(), Other("Memlets.dat")})
            if (ReadFile(store) != Bytes) {
                std::ofstream(store + ".synctmp", std::ios::binary) << Bytes;
                fs::rename(store + ".synctmp", store);
            }
    }
    // The sync tool runs until both programs hold Expected, for at most five seconds.
    bool BothHold(const TfrmMain& B, const QStringList& Expected) {
        return QTest::qWaitFor(
            [&] {
                Carry();
                QTest::qWait(150);
                return Texts() == Expected && TextsOf(B) == Expected;
            },
            5000);
    }

    QTemporaryDir OtherDir;
    std::string Carried;
};

TEST_F(TwoComputersTest, BothSavedBeforeTheSyncToolMetEndInTheSameNotesWithEveryText) {
    const std::string start = Note(kRecA, "one\r\n") + Note(kRecB, "two\r\n");
    WriteStore(start);
    std::ofstream(Other("Memlets.dat"), std::ios::binary) << start;
    Carried = start;
    TfrmMain& a = Start();
    TfrmMain b(OtherEnv());
    QCoreApplication::sendPostedEvents();

    // An edit on one side reaches the other.
    a.Notes()[0]->SetText("A1 one");
    a.SaveNotes();
    EXPECT_TRUE(BothHold(b, {"A1 one", "two"}))
        << TextsOf(a).join('|').toStdString() << " / " << TextsOf(b).join('|').toStdString();
    // Both save their edits of different notes before the sync tool carries either.
    a.Notes()[1]->SetText("A2 two");
    b.Notes()[0]->SetText("B2 A1 one");
    a.SaveNotes();
    b.SaveNotes();
    EXPECT_TRUE(BothHold(b, {"A2 two", "B2 A1 one"}))
        << TextsOf(a).join('|').toStdString() << " / " << TextsOf(b).join('|').toStdString();
    // And both edit the same note.
    const std::vector<Tmemlet*> aNotes = a.Notes();
    const auto aOne = std::find_if(aNotes.begin(), aNotes.end(),
                                   [](const Tmemlet* n) { return n->Text().startsWith("B2"); });
    ASSERT_NE(aOne, aNotes.end());
    (*aOne)->SetText("A3 B2 A1 one");
    const std::vector<Tmemlet*> bNotes = b.Notes();
    const auto bOne = std::find_if(bNotes.begin(), bNotes.end(),
                                   [](const Tmemlet* n) { return n->Text().startsWith("B2"); });
    ASSERT_NE(bOne, bNotes.end());
    (*bOne)->SetText("B3 B2 A1 one");
    b.SaveNotes();
    a.SaveNotes();
    EXPECT_TRUE(BothHold(b, {"A2 two", "A3 B2 A1 one", "B3 B2 A1 one"}))
        << TextsOf(a).join('|').toStdString() << " / " << TextsOf(b).join('|').toStdString();
}
