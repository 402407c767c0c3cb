// SPDX-License-Identifier: GPL-3.0-or-later
// Creating notes from records: numbering, the tray submenus and the states a record asks for.
#include "NotesFixture.h"

#include "Forms.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <functional>

// Checks the main form's bookkeeping of notes against the records they are made from. A test
// starts a form, gives it records through CreateNote or a store, and compares the note window, the
// ticks of its tray submenu and the record that EncodeNoteRecord writes back. The tag ties these
// together, since a note and its submenu are looked up by the same number. The last tests move
// notes off the screen and expect them back. A store has to be written before Start, which is what
// loads it.
class MainFormTest : public NotesFixture {};

TEST_F(MainFormTest, NoStoreStartsWithNoNotesAndOnlyTheFixedTrayItems) {
    TfrmMain& m = Start();
    EXPECT_TRUE(m.Notes().empty());
    EXPECT_EQ(Child<QMenu>(&m, "pop")->actions().size(), 8);
    EXPECT_EQ(Child<QMenu>(&m, "pop")->actions().first(), Child<QAction>(&m, "N3"));
    // Reads 100 before there is a note, while the first note gets tag 101, so this value is not
    // the tag of the next note.
    EXPECT_EQ(m.NextNumber(), 100);
    EXPECT_FALSE(m.NotesChanged());
    EXPECT_FALSE(Child<QTimer>(&m, "Timer")->isActive()) << "nothing to save: nothing to wake the program";
    EXPECT_EQ(Child<QTimer>(&m, "Timer")->interval(), 10000);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainFormTest, NoteFromTheDefaultRecord) {
    TfrmMain& m = Start();
    Tmemlet* note = m.CreateNote(std::string(DefaultNoteRecord));
    EXPECT_EQ(note->Tag(), 101);
    EXPECT_EQ(note->geometry(), QRect(23, 17, 198, 115));
    EXPECT_TRUE(note->IsOnTop());
    EXPECT_FALSE(note->IsMinimized());
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(TextArea(note)->Font(), TFontData{});
    EXPECT_EQ(TextArea(note)->Color(), 16777215);
    // The caption counts from the tag: 101 - 100 gives "Nr. 1". It stands in for a first line as
    // long as the new note has no text.
    EXPECT_EQ(Child<QLabel>(note, "topLabel")->text(), "Memlet Nr. 1");
    EXPECT_TRUE(note->Text().isEmpty());

    QAction* sub = m.FindNoteMenu(101);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(MenuCaption(sub), "Memlet Nr. 1");
    EXPECT_TRUE(TrayTick(101, "Visible"));
    EXPECT_TRUE(TrayTick(101, "Always on top"));
    EXPECT_FALSE(TrayTick(101, "Minimized"));

    // Nothing changed since: the note writes back as the record it came from.
    EXPECT_EQ(m.EncodeNoteRecord(note, false), DefaultNoteRecord);
    // The flag adds only the CR LF that ends the record's line in the store.
    EXPECT_EQ(m.EncodeNoteRecord(note, true), std::string(DefaultNoteRecord) + "\r\n");
}

TEST_F(MainFormTest, RecordStatesReachTheNoteAndItsTicks) {
    TfrmMain& m = Start();
    // The arguments are left, top, width, current height and unfolded height, then the flags for
    // folded, on top and visible.
    Tmemlet* folded = m.CreateNote(Record(300, 40, 200, 14, 120, true, false, true));
    EXPECT_EQ(folded->height(), 14);
    EXPECT_EQ(folded->NormalHeight(), 120);
    EXPECT_TRUE(folded->IsMinimized());
    EXPECT_FALSE(folded->IsOnTop());
    EXPECT_FALSE(folded->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(TrayTick(folded->Tag(), "Minimized"));
    EXPECT_FALSE(TrayTick(folded->Tag(), "Always on top"));
    // Five fields of four digits and three flags make 23 characters: 0300 0040 0200 0014 0120,
    // then 1 folded, 0 not on top, 1 visible.
    EXPECT_EQ(m.EncodeNoteRecord(folded, false).substr(0, 23), "03000040020000140120101");

    Tmemlet* hidden = m.CreateNote(Record(10, 10, 100, 80, 80, false, true, false));
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(TrayTick(hidden->Tag(), "Visible"));
    EXPECT_EQ(m.EncodeNoteRecord(hidden, false).substr(0, 23), "00100010010000800080010");

    // An unfolded note takes its height from the unfolded-height field; the current height is overwritten.
    Tmemlet* unfolded = m.CreateNote(Record(0, 0, 120, 90, 60, false, true, true));
    EXPECT_EQ(unfolded->height(), 60);
    EXPECT_EQ(unfolded->NormalHeight(), 60);
}

TEST_F(MainFormTest, ShortRecordGivesTheDefaultAppearance) {
    TfrmMain& m = Start();
    // Cut to 80 bytes, one less than a record needs. The record is then dropped whole: even the
    // place 300, 40, which is still readable in it, gives way to the default.
    const std::string shortRecord = Record(300, 40, 200, 14, 120, true, false, true).substr(0, 80);
    Tmemlet* note = m.CreateNote(shortRecord);
    EXPECT_EQ(m.EncodeNoteRecord(note, false), DefaultNoteRecord);
    // Bytes after the 81st are ignored.
    Tmemlet* longer = m.CreateNote(std::string(DefaultNoteRecord) + "trailing");
    // The first eight digits, left and top, stay out of the comparison, because a note already
    // stands at the default place.
    EXPECT_EQ(m.EncodeNoteRecord(longer, false).substr(8), std::string(DefaultNoteRecord).substr(8));
}

TEST_F(MainFormTest, NumbersAndSubmenusFollowCreationOrder) {
    TfrmMain& m = Start();
    for (int i = 0; i < 3; ++i)
        m.CreateNote(Record(10 + 50 * i, 10, 100, 60, 60, false, true, true));
    ASSERT_EQ(m.Notes().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.Notes()[i]->Tag(), 101 + i);

    // The newest submenu stands at the top.
    const auto top = Child<QMenu>(&m, "pop")->actions();
    // Three submenus stand in front of the eight fixed items, so N3, the first fixed one, moves to
    // index 3.
    ASSERT_EQ(top.size(), 3 + 8);
    EXPECT_EQ(Tag(top[0]), 103);
    EXPECT_EQ(Tag(top[1]), 102);
    EXPECT_EQ(Tag(top[2]), 101);
    EXPECT_EQ(top[3], Child<QAction>(&m, "N3"));

    const auto items = TrayItems(102);
    ASSERT_EQ(items.size(), 7);
    const char* captions[] = {"Visible", "Always on top", "Minimized", "", "Print", "", "Close"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->isSeparator(), i == 3 || i == 5);
        EXPECT_EQ(items[i]->text(), captions[i]);
        EXPECT_EQ(items[i]->isCheckable(), i < 3);
    }
    // The items are the note's own, so that both menus always agree: "Always on top", "Print" and "Close"
    // are those of its context menu.
    const Tmemlet* second = m.FindNote(102);
    EXPECT_EQ(items[1], Child<QAction>(second, "ImmerimVordergrund"));
    EXPECT_EQ(items[4], Child<QAction>(second, "Drucken1"));
    EXPECT_EQ(items[6], Child<QAction>(second, "Beenden1"));

    // A closed note's number is not given again in this run.
    m.FindNote(102)->close();
    // The note and its submenu are gone as soon as close() returns; no events are delivered in
    // between.
    EXPECT_EQ(m.FindNote(102), nullptr);
    EXPECT_EQ(m.FindNoteMenu(102), nullptr);
    EXPECT_EQ(m.Notes().size(), 2u);
    EXPECT_EQ(m.CreateNote("neu")->Tag(), 104);
    EXPECT_EQ(m.FindNote(101)->Tag(), 101);
    EXPECT_EQ(m.FindNoteMenu(999), nullptr);
}

TEST_F(MainFormTest, NewNoteMovesOffNotesAtItsPlace) {
    struct Case {
        const char* Name;
        std::vector<QPoint> Existing;
        QPoint Expected;
    };
    // Existing notes are walked once, in creation order, and left and top are compared separately,
    // each moving on by 14 when it matches. With 23,17 and then 37,31 the new note goes to 37,31
    // and on to 51,45. In the opposite order 37,31 is passed before the new note gets there, so it
    // stops on that one.
    const Case cases[] = {
        {"no other note", {}, {23, 17}},
        {"one at the default place", {{23, 17}}, {37, 31}},
        {"two in walking order", {{23, 17}, {37, 31}}, {51, 45}},
        {"two in the opposite order", {{37, 31}, {23, 17}}, {37, 31}},
        {"same left only", {{23, 90}}, {37, 17}},
        {"same top only", {{200, 17}}, {23, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts a fresh form, since notes left from the case before would push the new
        // one further.
        TfrmMain& m = Start();
        for (QPoint p : c.Existing)
            m.CreateNote(Record(p.x(), p.y(), 100, 60, 60, false, true, true));
        // "neu" is too short to be a record, so the note takes the default appearance, and the
        // word does not become its text.
        Tmemlet* note = m.CreateNote("neu");
        EXPECT_EQ(note->pos(), c.Expected);
        EXPECT_TRUE(note->Text().isEmpty());
    }
}

TEST_F(MainFormTest, TraySubmenuItemsDecideByTheirOwnTick) {
    TfrmMain& m = Start();
    Tmemlet* note = m.CreateNote(std::string(DefaultNoteRecord));
    // The actions are fetched once and used for both switches, so they have to survive hiding and
    // folding the note.
    QAction* visible = TrayItem(note->Tag(), "Visible");
    QAction* onTop = TrayItem(note->Tag(), "Always on top");
    QAction* folded = TrayItem(note->Tag(), "Minimized");

    visible->trigger();
    EXPECT_FALSE(note->isVisible());
    EXPECT_FALSE(visible->isChecked());
    visible->trigger();
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(visible->isChecked());

    onTop->trigger();
    EXPECT_FALSE(note->IsOnTop());
    EXPECT_FALSE(onTop->isChecked());
    onTop->trigger();
    EXPECT_TRUE(note->IsOnTop());
    EXPECT_TRUE(onTop->isChecked());

    folded->trigger();
    EXPECT_TRUE(note->IsMinimized());
    EXPECT_EQ(note->height(), 14);
    EXPECT_TRUE(folded->isChecked());
    folded->trigger();
    EXPECT_FALSE(note->IsMinimized());
    EXPECT_EQ(note->height(), 115);
    EXPECT_FALSE(folded->isChecked());
}

TEST_F(MainFormTest, NotesOutOfReachComeBackAtStartAndWhenScreensChange) {
    // From a machine with a larger desktop: one note far off, one that shows its strip's first pixel.
    const QRect screen = ScreenGeometries().front();
    // QRect::right() is the last column inside the screen, so exactly one column of this note can
    // be seen. That counts as within reach, and the note must not be moved.
    const QRect partly(screen.right(), 40, 198, 115);
    // In the store a note is a backspace character, its record, CR LF and then its text.
    WriteStore("\b" + Record(20000, 20000, 198, 115, 115, false, true, true) + "\r\nfar\r\n\b" +
               Record(partly.x(), partly.y(), 198, 115, 115, false, true, true) + "\r\nedge\r\n");
    TfrmMain& m = Start();
    ASSERT_EQ(m.Notes().size(), 2u);
    EXPECT_TRUE(screen.contains(m.Notes()[0]->geometry())) << "the far note stays out of reach";
    EXPECT_EQ(m.Notes()[0]->size(), QSize(198, 115));
    EXPECT_EQ(m.Notes()[1]->geometry(), partly);

    // A smaller desktop while running: hidden and folded notes come back too, the rest stay.
    Tmemlet* kept = NewNote({100, 100, 198, 115});
    Tmemlet* hidden = NewNote({700, 500, 198, 115}, false);
    m.KeepNotesInReach({QRect(0, 0, 640, 480)});
    EXPECT_EQ(kept->geometry(), QRect(100, 100, 198, 115));
    // The note is moved just far enough to fit whole: 640 - 198 = 442 and 480 - 115 = 365.
    EXPECT_EQ(hidden->geometry(), QRect(442, 365, 198, 115));
    EXPECT_FALSE(hidden->isVisible());

    // The place reached is the one kept.
    m.SaveNotes();
    // The last flag is false because the note is still hidden; coming back into reach must not
    // show it in the store either.
    EXPECT_NE(ReadStore().find(Record(442, 365, 198, 115, 115, false, true, false)), std::string::npos);
}

TEST_F(MainFormTest, AScreenThatChangesOrGoesBringsStrayNotesBack) {
    TfrmMain& m = Start();
    Tmemlet* note = NewNote();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect far(screen->geometry().right() + 500, 40, 198, 115);
    // What the desktop reports: a screen that changed its size, and one that was removed (moved once it is
    // gone, after the events then pending).
    const std::function<void()> reports[] = {
        [&] { emit screen->geometryChanged(screen->geometry()); },
        [&] {
            // The signal is emitted by hand and the screen itself remains, so there is a place for
            // the note to come back to.
            emit qApp->screenRemoved(screen);
            QCoreApplication::processEvents();
        },
    };
    for (const auto& report : reports) {
        // The note is put out of reach again for each report, so that the second cannot pass on
        // the result of the first.
        note->SetPlace(far);
        report();
        EXPECT_TRUE(screen->geometry().contains(note->Place()));
        // The place the note keeps and the place of its window must agree, or a later save would
        // write the wrong one.
        EXPECT_EQ(note->geometry(), note->Place());
    }
    EXPECT_EQ(m.Notes().size(), 1u);
}
