// SPDX-License-Identifier: GPL-3.0-or-later
// Closed notes come back: the tray's "Recently closed" and its file beside the store.
#include "NotesFixture.h"

#include "ClosedNotes.h"
#include "ReadOnlyMount.h"
#include "abfrage.h"

#include <QApplication>

#include <filesystem>

namespace {
// A folded note behind other windows, in its own font and colours.
const std::string kFolded =
    "03000040020000140120101Arial                           10100000000002550000065535";
} // namespace

class RecentlyClosedTest : public NotesFixture {
protected:
    QMenu* ClosedMenu() const { return Child<QMenu>(Main.get(), "Recentlyclosed1"); }
    // The captions of "Recently closed", top to bottom.
    QStringList ClosedCaptions() const {
        QStringList captions;
        for (const QAction* a : ClosedMenu()->actions())
            captions << MenuCaption(a);
        return captions;
    }
    // Chooses the Index-th item of "Recently closed", from the top; the note it brought back.
    Tmemlet* BringBack(int Index) {
        const auto before = Main->Notes();
        const QList<QAction*> items = ClosedMenu()->actions();
        if (Index >= items.size()) {
            ADD_FAILURE() << "no item " << Index << " in Recently closed";
            return nullptr;
        }
        items[Index]->trigger();
        DeliverPosted();
        const auto after = Main->Notes();
        return after.size() == before.size() + 1 ? after.back() : nullptr;
    }
    std::string ClosedFile() const { return ClosedNotesFileName(StorePath()); }
    std::string Recorded(const Tmemlet* Note) const { return Main->EncodeNoteRecord(Note, false); }
};

TEST_F(RecentlyClosedTest, NotesClosedEachWayComeBackAsTheyWere) {
    struct TWay {
        const char* Name;
        std::string Record;
        QString Text;
        bool NoCloseQuery;
        std::function<void(Tmemlet*)> Close;
    };
    const TWay ways[] = {
        {"its own Close, the question answered Yes", Record(300, 200, 250, 140, 140, false, true, true),
         "Shopping\nmilk, bread €", false, [](Tmemlet* n) { Child<TSpeedButton>(n, "spClose")->click(); }},
        {"the tray submenu's Close of a hidden note", Record(40, 60, 198, 115, 115, false, true, false),
         "hidden one\n\ttabbed", false, [this](Tmemlet* n) { TrayItem(n->Tag(), "Close")->trigger(); }},
        {"Close with NoCloseQuery set", kFolded, "folded, behind", true,
         [](Tmemlet* n) { MenuItem(n, "Beenden1")->trigger(); }},
        // Emptied by the user, then closed: kept all the same.
        {"an emptied note", Record(500, 300, 198, 115, 115, false, false, true), "", true,
         [](Tmemlet* n) { MenuItem(n, "Beenden1")->trigger(); }},
    };
    Dialogs.MessageBeep = [](unsigned) {};
    Dialogs.Modal = [](QDialog*) { return arYes; };
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        WriteIni(way.NoCloseQuery ? "[Memlets]\r\nNoCloseQuery=1\r\n" : "");
        // Each way on its own: the note brought back before is in the store.
        std::filesystem::remove(StorePath());
        Start();
        EXPECT_FALSE(ClosedMenu()->menuAction()->isEnabled());
        Tmemlet* note = Main->CreateNote(way.Record, QStringLiteral("something"));
        ReachFor(note)->setPlainText(way.Text);
        const std::string record = Recorded(note);
        const QString caption = note->Caption();
        way.Close(note);
        DeliverPosted();
        ASSERT_TRUE(Main->Notes().empty()) << Errors.join(QLatin1Char(10)).toStdString();
        EXPECT_TRUE(ClosedMenu()->menuAction()->isEnabled());
        EXPECT_EQ(ClosedCaptions(), QStringList{caption.isEmpty() ? QStringLiteral("(empty)") : caption});
        // On the disk at once.
        EXPECT_EQ(ReadFile(ClosedFile()), FormatStore({{record, way.Text.toStdString()}}));

        const int lastNumber = Main->NextNumber();
        Tmemlet* back = BringBack(0);
        ASSERT_TRUE(back);
        EXPECT_EQ(Recorded(back), record);
        EXPECT_EQ(back->Text(), way.Text);
        EXPECT_EQ(back->isVisible(), ParseNoteRecord(record).Visible);
        // A new number, as New gives one.
        EXPECT_EQ(back->Tag(), lastNumber + 1);
        // Out of the list, and in the store before it left it.
        EXPECT_TRUE(ClosedCaptions().isEmpty());
        EXPECT_FALSE(ClosedMenu()->menuAction()->isEnabled());
        EXPECT_EQ(ReadFile(ClosedFile()), "");
        EXPECT_EQ(ReadStore(), FormatStore({{record, way.Text.toStdString()}}));
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    }
}

TEST_F(RecentlyClosedTest, TheListStandsAfterAllVisibleNewestFirstAndSurvivesARestart) {
    WriteIni("[Memlets]\r\nNoCloseQuery=1\r\n");
    Start();
    const QList<QAction*> fixed = Child<QMenu>(Main.get(), "pop")->actions();
    const QAction* allVisible = Child<QAction>(Main.get(), "Allesichtbar1");
    ASSERT_LT(fixed.indexOf(allVisible) + 1, fixed.size());
    EXPECT_EQ(fixed[fixed.indexOf(allVisible) + 1], ClosedMenu()->menuAction());
    EXPECT_EQ(ClosedMenu()->menuAction()->text(), "Recently closed");

    const std::string folded = Recorded(Main->CreateNote(kFolded));
    for (const char* text : {"older\nsecond line", "newer & better"}) {
        Tmemlet* note = NewNote();
        ReachFor(note)->setPlainText(QString::fromUtf8(text));
        MenuItem(note, "Beenden1")->trigger();
    }
    // A note never written in shows its number, as its caption did.
    const QString untouched = Main->Notes().front()->Caption();
    MenuItem(Main->Notes().front(), "Beenden1")->trigger();
    DeliverPosted();
    EXPECT_EQ(ClosedCaptions(), (QStringList{untouched, "newer & better", "older"}));

    Start();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    // Its number is not kept: a note closed without text shows as empty.
    EXPECT_EQ(ClosedCaptions(), (QStringList{"(empty)", "newer & better", "older"}));
    Tmemlet* back = BringBack(2);
    ASSERT_TRUE(back);
    // The text as the store keeps it: every line ends with a line break.
    EXPECT_EQ(back->Text(), "older\nsecond line\n");
    EXPECT_EQ(ClosedCaptions(), (QStringList{"(empty)", "newer & better"}));
    back = BringBack(0);
    ASSERT_TRUE(back);
    EXPECT_EQ(Recorded(back), folded);
}

TEST_F(RecentlyClosedTest, ANoteWhoseCloseCannotBeKeptStaysOpen) {
    WriteIni("[Memlets]\r\nNoCloseQuery=1\r\n");
    Start();
    Tmemlet* note = NewNote();
    ReachFor(note)->setPlainText("must not be lost");
    const TReadOnlyMount readOnly(Dir.path().toStdString());
    if (!readOnly.Ok()) GTEST_SKIP() << "no right to mount here";
    MenuItem(note, "Beenden1")->trigger();
    DeliverPosted();
    ASSERT_EQ(Main->Notes().size(), 1u);
    EXPECT_EQ(Main->Notes().front(), note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_FALSE(ClosedMenu()->menuAction()->isEnabled());
}

TEST_F(RecentlyClosedTest, ADamagedListCostsTheStoreNothing) {
    WriteStore("\b" + std::string(DefaultNoteRecord) + "\r\nin the store\r\n");
    const std::string damaged = "\b" + kFolded + "\r\nreadable\r\n\bnot a record\r\nunreadable\r\n";
    WriteRaw(ClosedFile(), damaged);
    Start();
    ASSERT_EQ(Main->Notes().size(), 1u);
    EXPECT_EQ(Main->Notes().front()->Text(), "in the store\n");
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].contains(QString::fromStdString(ClosedFile()))) << Errors[0].toStdString();
    // What could be read is offered; the file is kept aside before the list is next written.
    EXPECT_EQ(ClosedCaptions(), (QStringList{"unreadable", "readable"}));
    Tmemlet* back = BringBack(1);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Text(), "readable\n");
    EXPECT_EQ(ReadFile(ClosedFile() + ".bak"), damaged);
    EXPECT_EQ(Main->Notes().size(), 2u);
}
