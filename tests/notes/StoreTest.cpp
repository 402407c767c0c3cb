// SPDX-License-Identifier: GPL-3.0-or-later
// The store file: what is written, what is read back, and that no failure costs a note.
#include "NotesFixture.h"

#include <QLabel>
#include <QTimer>

#include "FifoUnblocker.h"
#include "TempFolder.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;

namespace {
const std::string kRec = std::string(DefaultNoteRecord);
const std::string kRecB = Record(300, 40, 200, 14, 120, true, false, true);
} // namespace

class StoreTest : public NotesFixture {
protected:
    // Texts of the notes, in order.
    QStringList Texts() const {
        QStringList t;
        for (const Tmemlet* n : Main->Notes())
            t << n->Text();
        return t;
    }
    std::vector<std::string> Records() const {
        std::vector<std::string> r;
        for (const Tmemlet* n : Main->Notes())
            r.push_back(Main->EncodeNoteRecord(n, false));
        return r;
    }
};

TEST_F(StoreTest, WritesRecordsAndTextsWithCrLf) {
    TfrmMain& m = Start();
    ReachFor(m.CreateNote(kRec))->setPlainText("Shopping\nmilk, bread\n\n  ");
    m.CreateNote(kRecB);
    m.SaveNotes();
    EXPECT_EQ(ReadStore(), "\b" + kRec + "\r\nShopping\r\nmilk, bread\r\n\b" + kRecB + "\r\n\r\n");
}

TEST_F(StoreTest, SaveThenLoadGivesTheSameNotesInOrder) {
    TfrmMain& m = Start();
    ReachFor(m.CreateNote(kRec))->setPlainText("first\n  indented\ttab\n\nafter a gap  \n\n");
    m.CreateNote(kRecB);
    ReachFor(m.CreateNote(Record(-20, -5, 400, 300, 300, false, false, false)))->setPlainText("Größe: 5 €");
    m.SaveNotes();
    const auto records = Records();
    const std::string saved = ReadStore();

    Start();
    EXPECT_EQ(Records(), records);
    // A loaded note's text ends with a line break, which the next save takes off again.
    EXPECT_EQ(Texts(), QStringList({"first\n  indented\ttab\n\nafter a gap\n", "\n", "Größe: 5 €\n"}));
    EXPECT_FALSE(Main->NotesChanged());
    Main->SaveNotes();
    EXPECT_EQ(ReadStore(), saved);

    // Captions and tray captions show the first lines; an empty note shows nothing.
    EXPECT_EQ(Child<QLabel>(Main->Notes()[0], "topLabel")->text(), "first");
    EXPECT_EQ(MenuCaption(Main->FindNoteMenu(101)), "first");
    EXPECT_EQ(Child<QLabel>(Main->Notes()[1], "topLabel")->text(), "");
    EXPECT_EQ(MenuCaption(Main->FindNoteMenu(102)), "");
    // The store's order is the numbering; the submenus stand newest first.
    EXPECT_EQ(Tag(Child<QMenu>(Main.get(), "pop")->actions().first()), 103);
}

TEST_F(StoreTest, SystemColoursAreWrittenAsTheirRgbValue) {
    TfrmMain& m = Start();
    Tmemlet* note = m.CreateNote(kRec);
    TFontData font = TextArea(note)->Font();
    font.Color = clWindowText;
    TextArea(note)->SetFont(font);
    TextArea(note)->SetColor(clWindow);
    const std::string rec = m.EncodeNoteRecord(note, false);
    EXPECT_EQ(rec.substr(61, 10), ZeroPad10(ColorToRGB(clWindowText)));
    EXPECT_EQ(rec.substr(71, 10), ZeroPad10(ColorToRGB(clWindow)));
}

TEST_F(StoreTest, ReadsEveryLineEndAndTheMarkerRules) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Records;
        QStringList Texts;
        // Something of the file is not in the notes: it is kept aside and the user is told.
        bool Unused;
    };
    const std::string wideFont = kRec.substr(0, 23) + " Tahoma" + std::string(25, ' ') + kRec.substr(55);
    const Case cases[] = {
        {"LF only", "\b" + kRec + "\na\nb\n\b" + kRecB + "\nc", {kRec, kRecB}, {"a\nb\n", "c\n"}, false},
        {"CR only", "\b" + kRec + "\ra\rb\r\b" + kRecB + "\rc\r", {kRec, kRecB}, {"a\nb\n", "c\n"}, false},
        {"empty file", "", {}, {}, false},
        {"blank lines before the first note", " \r\n\r\n\b" + kRec + "\r\nx\r\n", {kRec}, {"x\n"}, false},
        {"marker alone", "\b\nx\n", {kRec}, {"x\n"}, false},
        {"two record lines in a row",
         "\b" + kRecB + "\n\b" + kRec + "\ny\n",
         {kRecB, kRec},
         {"", "y\n"},
         false},
        {"text before the first note", "hello\n\b" + kRec + "\nx\n", {kRec}, {"x\n"}, true},
        {"text without any note", "just some text\r\n", {}, {}, true},
        {"marker in the middle of the first line", "ab\bc\ntext\n", {kRec}, {"text\n"}, true},
        {"character 0 is left out and hides nothing",
         "\b" + kRec + "\nkept\nlo" + '\0' + "st\n\b" + kRecB + "\nafter\n",
         {kRec, kRecB},
         {"kept\nlost\n", "after\n"},
         true},
        {"text line holding the marker starts a note",
         "\b" + kRec + "\nab\bcd\n",
         {kRec, kRec},
         {"", ""},
         true},
        {"record naming a system colour, which a note writes as its RGB value",
         "\b" + kRec.substr(0, 71) + "-000000005\nx\n",
         {kRec.substr(0, 71) + "0000000000"},
         {"x\n"},
         true},
        {"record line longer than a record", "\b" + kRec + "extra\nx\n", {kRec}, {"x\n"}, true},
        {"record line shorter than a record", "\b" + kRec.substr(0, 40) + "\nx\n", {kRec}, {"x\n"}, true},
        {"record whose font name has blanks around it",
         "\b" + wideFont + "\nx\n",
         {kRec.substr(0, 23) + "Tahoma" + std::string(26, ' ') + kRec.substr(55)},
         {"x\n"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear();
        WriteStore(c.Bytes);
        Start();
        EXPECT_EQ(Records(), c.Records);
        EXPECT_EQ(Texts(), c.Texts);
        EXPECT_EQ(Errors.size(), c.Unused ? 1 : 0) << Errors.join('|').toStdString();
        if (c.Unused && !Errors.isEmpty()) {
            EXPECT_TRUE(
                Errors[0].startsWith(QString::fromStdString("Not all of " + StorePath() + " could be read")));
            EXPECT_TRUE(Errors[0].contains(QString::fromStdString(StorePath() + ".bak.")));
        }
        Main.reset();
        fs::remove(StorePath());
    }
}

TEST_F(StoreTest, WhatWasNotReadIsKeptAsideBeforeTheFirstSave) {
    const std::string original =
        "notes from elsewhere\r\n\b" + kRec + "\r\nmine\r\n" + '\0' + "\b" + kRecB + "\r\nsecond\r\n";
    WriteStore(original);
    std::ofstream(StorePath() + ".bak") << "older backup";
    TfrmMain& m = Start();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].endsWith(QString::fromStdString(StorePath() + ".bak1.")));
    // Every note there is was loaded; nothing is written at start.
    EXPECT_EQ(Texts(), QStringList({"mine\n", "second\n"}));
    EXPECT_EQ(ReadStore(), original);

    ReachFor(m.Notes()[0])->setPlainText("mine, changed");
    m.TimerTimer();
    EXPECT_EQ(ReadFile(StorePath() + ".bak1"), original);
    EXPECT_EQ(ReadFile(StorePath() + ".bak"), "older backup");
    EXPECT_EQ(ReadStore(), "\b" + kRec + "\r\nmine, changed\r\n\b" + kRecB + "\r\nsecond\r\n");

    // Set aside once; the store this run wrote is read whole at the next start, without a word.
    m.SaveNotes();
    EXPECT_FALSE(fs::exists(StorePath() + ".bak2"));
    Errors.clear();
    Start();
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(Texts(), QStringList({"mine, changed\n", "second\n"}));
}

TEST_F(StoreTest, EachLineIsUtf8OrWindows1252OnItsOwn) {
    std::string rec = kRec;
    rec.replace(23, 32, std::string("Sch\xF6n") + std::string(27, ' '));
    // A store from the Windows program, and one where a single line came from it.
    WriteStore("\b" + rec +
               "\r\nGr\xF6\xDF"
               "e 5 \x80\r\n");
    Start();
    ASSERT_EQ(Main->Notes().size(), 1u);
    EXPECT_EQ(Texts(), QStringList({"Größe 5 €\n"}));
    EXPECT_EQ(TextArea(Main->Notes()[0])->Font().Name, "Schön");
    EXPECT_EQ(TextArea(Main->Notes()[0])->Font().Size, 8);

    WriteStore("\b" + kRec + "\r\nGrüße, 5 €\r\nna\xEFve\r\n\b" + rec + "\r\nüber\r\n");
    Start();
    EXPECT_EQ(Texts(), QStringList({"Grüße, 5 €\nnaïve\n", "über\n"}));
    EXPECT_EQ(TextArea(Main->Notes()[1])->Font().Name, "Schön");
    EXPECT_TRUE(Errors.isEmpty());
    Main->SaveNotes();
    EXPECT_EQ(ReadStore(), "\b" + kRec + "\r\nGrüße, 5 €\r\nnaïve\r\n\b" + kRec.substr(0, 23) + "Schön" +
                               std::string(26, ' ') + kRec.substr(55) + "\r\nüber\r\n");
}

// A UTF-8 byte order mark is a mark only as the file's first bytes, where an editor puts it: the notes load
// as without it, nothing is set aside, and the store is written back without it. Anywhere else U+FEFF is a
// character of the note's text, and stays.
TEST_F(StoreTest, AByteOrderMarkIsAMarkOnlyAtTheStartOfTheFile) {
    const std::string bom = "\xEF\xBB\xBF";
    const QString feff(QChar(0xFEFF));
    const std::string plain = "\b" + kRecB + "\r\nfirst\r\nsecond\r\n\b" + kRec + "\r\nother\r\n";
    const std::string marked = "\b" + kRecB + "\r\n" + bom + "first\r\n" + bom + "second\r\n\b" + kRec +
                               "\r\n" + bom + "other" + bom + "\r\n";
    const struct {
        const char* Name;
        std::string Bytes;
        QStringList Texts;
        std::string Written;
    } cases[] = {
        {"a mark before the first note", bom + plain, {"first\nsecond\n", "other\n"}, plain},
        {"text lines beginning with U+FEFF",
         marked,
         {feff + "first\n" + feff + "second\n", feff + "other" + feff + "\n"},
         marked},
        {"both", bom + marked, {feff + "first\n" + feff + "second\n", feff + "other" + feff + "\n"}, marked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear();
        WriteStore(c.Bytes);
        Start();
        EXPECT_EQ(Records(), std::vector<std::string>({kRecB, kRec}));
        EXPECT_EQ(Texts(), c.Texts);
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('|').toStdString();
        Main->SaveNotes();
        EXPECT_EQ(ReadStore(), c.Written);
        EXPECT_FALSE(fs::exists(StorePath() + ".bak"));
        // What was written loads the same again.
        Start();
        EXPECT_EQ(Texts(), c.Texts);
        Main.reset();
        fs::remove(StorePath());
    }
}

TEST_F(StoreTest, DamagedRecordKeepsItsNoteAndText) {
    std::string rec = kRecB;
    rec.replace(0, 4, "ab!d"); // left
    rec.replace(8, 4, "2x00"); // width
    rec.replace(55, 2, "??");  // font size
    WriteStore("\b" + rec + "\r\nstill here\r\n\b" + kRec + "\r\nnext\r\n");
    Start();
    ASSERT_EQ(Main->Notes().size(), 2u);
    const Tmemlet* note = Main->Notes()[0];
    EXPECT_EQ(note->Left(), 23);   // the default record's left
    EXPECT_EQ(note->width(), 198); // and width
    EXPECT_EQ(note->Top(), 40);    // the fields that read stay as stored
    EXPECT_TRUE(note->IsMinimized());
    EXPECT_EQ(TextArea(note)->Font().Size, 8);
    EXPECT_EQ(TextArea(note)->Font().Name, "MS Sans Serif");
    EXPECT_EQ(Texts(), QStringList({"still here\n", "next\n"}));
    // The fields it could not read are in the file that is kept aside.
    EXPECT_EQ(Errors.size(), 1);
}

TEST_F(StoreTest, ClosedNoteLeavesTheStoreAtTheNextSave) {
    TfrmMain& m = Start();
    ReachFor(m.CreateNote(kRec))->setPlainText("A");
    ReachFor(m.CreateNote(kRec))->setPlainText("B");
    ReachFor(m.CreateNote(kRec))->setPlainText("C");
    m.FindNote(102)->close();
    m.SaveNotes();
    Start();
    EXPECT_EQ(Texts(), QStringList({"A\n", "C\n"}));
}

TEST_F(StoreTest, BackspaceInATextNeverSplitsTheNote) {
    TfrmMain& m = Start();
    ReachFor(m.CreateNote(kRec))->setPlainText(QString("one\btwo\nthree") + QChar(0) + "four");
    m.SaveNotes();
    Start();
    EXPECT_EQ(Texts(), QStringList({"onetwo\nthreefour\n"}));
}

TEST_F(StoreTest, TimerWritesOnlyAfterATextChange) {
    TfrmMain& m = Start();
    QTimer* timer = Child<QTimer>(&m, "Timer");
    Tmemlet* note = m.CreateNote(kRec);
    EXPECT_FALSE(m.NotesChanged()); // a new note is no change
    m.TimerTimer();
    EXPECT_FALSE(fs::exists(StorePath()));

    // Moving, folding and hiding do not mark the notes as changed, nor start the timer.
    note->move(300, 300);
    note->MinimizeNote();
    note->HideNote();
    EXPECT_FALSE(timer->isActive());
    m.TimerTimer();
    EXPECT_FALSE(fs::exists(StorePath()));

    // The first change starts the timer once; the next ones do not put it off.
    QTest::keyClick(ReachFor(note), 'h');
    ASSERT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    const int left = timer->remainingTime();
    QTest::qWait(30);
    QTest::keyClick(ReachFor(note), 'i');
    EXPECT_LT(timer->remainingTime(), left);
    EXPECT_TRUE(m.NotesChanged());
    EXPECT_EQ(Child<QLabel>(note, "topLabel")->text(), "hi");
    m.TimerTimer();
    EXPECT_FALSE(m.NotesChanged());
    EXPECT_NE(ReadStore().find("\r\nhi\r\n"), std::string::npos);

    fs::remove(StorePath());
    m.TimerTimer();
    EXPECT_FALSE(fs::exists(StorePath()));
}

TEST_F(StoreTest, CloseAndSessionEndSave) {
    TfrmMain& m = Start();
    ReachFor(m.CreateNote(kRec))->setPlainText("x");
    QSignalSpy closed(&m, &TfrmMain::Closed);
    EXPECT_TRUE(m.Close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(ReadStore(), "\b" + kRec + "\r\nx\r\n");

    fs::remove(StorePath());
    EXPECT_EQ(m.WMQueryEndSession(), 1);
    EXPECT_TRUE(fs::exists(StorePath()));
}

// Writes beyond a few bytes fail, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t Bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = FOld;
        lim.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int);
};

TEST_F(StoreTest, FailedSaveLeavesTheOldStoreWhole) {
    TfrmMain& m = Start();
    ReachFor(m.CreateNote(kRec))->setPlainText("one");
    m.SaveNotes();
    const std::string before = ReadStore();
    for (int i = 0; i < 5; ++i)
        ReachFor(m.CreateNote(kRec))->setPlainText("more text");

    {
        FileSizeLimit limit(before.size() + 10);
        // "Exit" is refused and the program stays with its notes.
        QSignalSpy closed(&m, &TfrmMain::Closed);
        EXPECT_FALSE(m.Close());
        EXPECT_EQ(closed.count(), 0);
        // The session end is answered at once; its failure shows afterwards.
        EXPECT_EQ(m.WMQueryEndSession(), 0);
        EXPECT_EQ(Errors.size(), 1);
        DeliverPosted();
        ASSERT_TRUE(m.NotesChanged()); // the texts written above, not saved since
        Guarded(Failures, [&] { m.TimerTimer(); });
        EXPECT_FALSE(m.NotesChanged());
    }
    EXPECT_EQ(ReadStore(), before);
    ASSERT_EQ(Errors.size(), 3);
    EXPECT_EQ(Errors[0], "Kapazität der Diskette/Festplatte erschöpft.");
    EXPECT_EQ(ErrorTitles[0], "Memlets");
    // No half-written store is left; the folder of the day's backup aside.
    for (const auto& e : fs::directory_iterator(Dir.path().toStdString()))
        if (!e.is_directory()) {
            EXPECT_EQ(e.path().extension(), ".dat") << e.path();
        }

    // The notes in memory are written whole at the next save.
    m.SaveNotes();
    Start();
    EXPECT_EQ(Main->Notes().size(), 6u);
}

TEST_F(StoreTest, UnreadableStoreIsKeptAsideBeforeTheFirstSave) {
    // A folder where the store should be cannot be read as a file.
    fs::create_directory(StorePath());
    std::ofstream(StorePath() + "/inside") << "precious";
    std::ofstream(StorePath() + ".bak") << "older backup";

    TfrmMain& m = Start();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], "Dateizugriff verweigert.");
    ReachFor(m.CreateNote(kRec))->setPlainText("new");
    EXPECT_TRUE(Child<QTimer>(&m, "Timer")->isActive());
    m.SaveNotes();

    EXPECT_EQ(ReadStore(), "\b" + kRec + "\r\nnew\r\n");
    EXPECT_EQ(ReadFile(StorePath() + ".bak"), "older backup");
    EXPECT_TRUE(fs::exists(StorePath() + ".bak1/inside"));

    // Only the first save of the run sets it aside.
    m.SaveNotes();
    EXPECT_FALSE(fs::exists(StorePath() + ".bak2"));
}

// A store that is no file (a FIFO, a link to one or to a device), or larger than any store Memlets writes, is
// not read: the start says what it is, and the first save sets it aside under the next free name (a link
// itself, never what it names) and writes the notes beside it. A link to a file is read and written through.
TEST_F(StoreTest, AStoreThatIsNoFileIsNotReadAndIsSetAsideAtTheFirstSave) {
    TTempFolder elsewhere("memlets-elsewhere");
    const std::string fifo = elsewhere.Path() + "/fifo";
    const std::string large = elsewhere.Path() + "/large.dat";
    const std::string device = elsewhere.Path() + "/null";
    const struct {
        const char* Name;
        std::function<bool(const std::string&)> Make;
        const char* Says;
        std::string Target; // what a link names, which stays as it was; empty for no link
    } cases[] = {
        {"a FIFO", [](const std::string& Store) { return ::mkfifo(Store.c_str(), 0600) == 0; },
         " is a FIFO, not a file", ""},
        {"a link to a FIFO",
         [&](const std::string& Store) {
             return ::mkfifo(fifo.c_str(), 0600) == 0 && ::symlink(fifo.c_str(), Store.c_str()) == 0;
         },
         " is a FIFO, not a file", fifo},
        // A device of the test's own, as /dev/null: what a link to a device names must be neither read nor
        // replaced, whichever device it is.
        {"a link to a device",
         [&](const std::string& Store) {
             return ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 &&
                    ::symlink(device.c_str(), Store.c_str()) == 0;
         },
         " is a device, not a file", device},
        {"a link to a file larger than 256 MiB",
         [&](const std::string& Store) {
             std::ofstream(large) << "\b" << kRec << "\r\n";
             fs::resize_file(large, (std::uintmax_t(256) << 20) + 1);
             return ::symlink(large.c_str(), Store.c_str()) == 0;
         },
         " is larger than 256 MiB", large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear();
        if (!c.Make(StorePath())) {
            ADD_FAILURE() << "could not make it: " << std::strerror(errno);
            continue;
        }
        struct stat made {};
        ::stat(StorePath().c_str(), &made);
        {
            TFifoUnblocker unblocker(c.Target.empty() ? StorePath() : c.Target);
            Start();
            EXPECT_FALSE(unblocker.Unblocked) << "the start waited for a writer";
        }
        EXPECT_TRUE(Main->Notes().empty());
        ASSERT_EQ(Errors.size(), 1);
        EXPECT_EQ(Errors[0], QString::fromStdString(
                                 StorePath() + c.Says + ". It is kept as it is: before the " +
                                 "notes are next saved, it is set aside as " + StorePath() + ".bak."));

        ReachFor(Main->CreateNote(kRec))->setPlainText("new");
        Main->SaveNotes();
        EXPECT_EQ(ReadStore(), "\b" + kRec + "\r\nnew\r\n");
        // Set aside as it was: the FIFO itself, or the link naming what it named, which is untouched.
        struct stat aside {};
        EXPECT_EQ(::stat((StorePath() + ".bak").c_str(), &aside), 0);
        EXPECT_EQ(aside.st_mode, made.st_mode);
        EXPECT_EQ(aside.st_size, made.st_size);
        if (!c.Target.empty()) {
            EXPECT_EQ(fs::read_symlink(StorePath() + ".bak"), c.Target);
        }
        Main.reset();
        fs::remove(StorePath());
        fs::remove(StorePath() + ".bak");
        for (const std::string& path : {fifo, large, device})
            fs::remove(path);
    }
    // Nothing was written beside what the links named.
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));

    // A link to a file is the store: read, and written through, the link staying a link.
    const std::string real = elsewhere.Path() + "/Memlets.dat";
    std::ofstream(real, std::ios::binary) << "\b" << kRec << "\r\nthere\r\n";
    fs::create_symlink(real, StorePath());
    Errors.clear();
    Start();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('|').toStdString();
    EXPECT_EQ(Texts(), QStringList({"there\n"}));
    ReachFor(Main->Notes()[0])->setPlainText("changed");
    Main->SaveNotes();
    EXPECT_TRUE(fs::is_symlink(StorePath()));
    EXPECT_EQ(ReadFile(real), "\b" + kRec + "\r\nchanged\r\n");
}

// What takes the store's place while Memlets runs and is no file is set aside at the next save, not written
// into or replaced.
TEST_F(StoreTest, AFifoThatTookTheStoresPlaceIsSetAsideAtTheNextSave) {
    TfrmMain& m = Start();
    ReachFor(m.CreateNote(kRec))->setPlainText("mine");
    ASSERT_EQ(::mkfifo(StorePath().c_str(), 0600), 0);
    m.SaveNotes();
    EXPECT_EQ(ReadStore(), "\b" + kRec + "\r\nmine\r\n");
    struct stat aside {};
    EXPECT_EQ(::lstat((StorePath() + ".bak").c_str(), &aside), 0);
    EXPECT_TRUE(S_ISFIFO(aside.st_mode));
}

// A run that dies before its save: what the journal holds comes back at the next start, which saves it at
// once and retires the journal. The main form's destruction saves nothing, as a killed program saves nothing.
TEST_F(StoreTest, TheJournalBringsBackWhatARunThatDiedHadTypedMadeAndClosed) {
    WriteStore("\b" + kRec + "\r\nkept\r\n\b" + kRecB + "\r\nto close\r\n\b" + kRec + "\r\nthird\r\n");
    const std::string before = ReadStore();
    {
        TfrmMain& m = Start();
        ReachFor(m.Notes()[0])->setPlainText("kept, typed on");
        ReachFor(m.CreateNote(kRecB))->setPlainText("made since");
        m.TrayIcon1DblClick();
        m.Notes()[1]->close();
        DeliverPosted();
        m.WriteJournal();
        ASSERT_TRUE(fs::exists(m.JournalFileName()));
        // Typed after the last journal write: not kept, and not promised.
        ReachFor(m.Notes()[1])->setPlainText("third, typed on");
    }
    Main.reset();
    ASSERT_EQ(ReadStore(), before);

    TfrmMain& m = Start();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('|').toStdString();
    // The new note, never typed into, comes back too.
    EXPECT_EQ(Texts(), QStringList({"kept, typed on\n", "third\n", "made since\n", "\n"}));
    EXPECT_EQ(ReadStore().substr(0, ReadStore().rfind('\b')), "\b" + kRec + "\r\nkept, typed on\r\n\b" +
                                                                  kRec + "\r\nthird\r\n\b" + kRecB +
                                                                  "\r\nmade since\r\n");
    EXPECT_FALSE(fs::exists(m.JournalFileName()));

    // After a save the journal starts again from the store as saved.
    ReachFor(m.Notes()[1])->setPlainText("third, typed on");
    m.WriteJournal();
    Main.reset();
    Start();
    EXPECT_EQ(Texts(), QStringList({"kept, typed on\n", "third, typed on\n", "made since\n", "\n"}));
}

TEST_F(StoreTest, ADamagedJournalGivesWhatCanBeReadAndIsKeptAside) {
    WriteStore("\b" + kRec + "\r\none\r\n\b" + kRec + "\r\ntwo\r\n");
    std::string journalName;
    {
        TfrmMain& m = Start();
        journalName = m.JournalFileName();
        ReachFor(m.Notes()[0])->setPlainText("one, typed");
        m.WriteJournal();
        ReachFor(m.Notes()[1])->setPlainText("two, typed");
        m.WriteJournal();
    }
    Main.reset();
    // The second entry torn, as by a power cut in the middle of its write.
    const std::string journal = ReadFile(journalName);
    std::ofstream(journalName, std::ios::binary | std::ios::trunc) << journal.substr(0, journal.size() - 10);

    Start();
    EXPECT_EQ(Texts(), QStringList({"one, typed\n", "two\n"}));
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith(QString::fromStdString("Not all of " + journalName + " could be read")));
    EXPECT_EQ(ReadFile(journalName + ".bak"), journal.substr(0, journal.size() - 10));
    EXPECT_FALSE(fs::exists(journalName));
    EXPECT_EQ(ReadStore(), "\b" + kRec + "\r\none, typed\r\n\b" + kRec + "\r\ntwo\r\n");
}
