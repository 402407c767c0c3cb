// SPDX-License-Identifier: GPL-3.0-or-later
// The note's context menu: enabling, editing, the caption that follows the first line, files, font and
// colour with every note put behind meanwhile, and the default appearance.
#include "NoteStore.h"
#include "NotesFixture.h"
#include "abfrage.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

// Runs the commands of a note's context menu, through their handlers or their menu items, and
// compares the text, clipboard, captions, window style, files and store afterwards. Functions
// assigned to Dialogs take the place of the file, font and colour dialogs, so a test can look at
// the notes while a dialog is open and choose its answer. They have to be assigned before the
// command that asks for them. Tests about the change flag first run the timed save, because making
// a note already counts as a change.
class NoteCommandsTest : public NotesFixture {
protected:
    // Hides the fixture's NewNote with its place and visibility arguments, so in these tests other
    // places come from CreateNote. The text goes in through setPlainText, which also clears the
    // undo history; the undo tests need that.
    Tmemlet* NewNote(const QString& Text = {}) {
        Tmemlet* note = NotesFixture::NewNote();
        ReachFor(note)->setPlainText(Text);
        return note;
    }
    // The anchor goes to From and the caret to To. Equal values leave a bare caret without a
    // selection. textCursor() returns a copy, so nothing shows in the field until the cursor is
    // set back.
    void Select(Tmemlet* Note, int From, int To) {
        TRichEdit* field = ReachFor(Note);
        QTextCursor c = field->textCursor();
        c.setPosition(From);
        c.setPosition(To, QTextCursor::KeepAnchor);
        field->setTextCursor(c);
    }
    void Caret(Tmemlet* Note, int At) { Select(Note, At, At); }
    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }
    // Gives only a path in the test's own folder; the file need not exist.
    std::string File(const char* Name) const { return Dir.filePath(Name).toStdString(); }
};

TEST_F(NoteCommandsTest, MenuInItsOrder) {
    Tmemlet* note = NewNote();
    QStringList captions;
    // Separators are written as a dash, so that the grouping is compared along with the order.
    for (QAction* a : note->ContextMenu()->actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, QStringList({"Open...", "Save...", "-", "Cut", "Paste", "Copy", "Delete", "-",
                                     "Properties", "-", "Print", "-", "Minimize", "Hide", "Close"}));
    QStringList properties;
    for (QAction* a : MenuItem(note, "Eigenschaften1")->menu()->actions())
        properties << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(properties, QStringList({"Always on top", "-", "Font...", "Color...", "-", "Define default"}));
}

// A note makes its context menu when the user first asks for it, on the text field, and keeps it.
TEST_F(NoteCommandsTest, TheContextMenuIsMadeAtTheFirstRightClickOnTheText) {
    Tmemlet* note = NewNote();
    // NewNote has already made the text field by now, and that alone must not make the menu.
    EXPECT_FALSE(note->findChild<QMenu*>("pop"));
    TRichEdit* field = ReachFor(note);
    // The first round makes the menu, the second must find the same one again.
    for (int click = 0; click < 2; ++click) {
        // The event goes to the viewport, because that is where a scrolling Qt widget receives the
        // mouse. It carries the global position as well, since a menu is placed in screen
        // coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), field->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(field->viewport(), &event);
        QMenu* menu = note->findChild<QMenu*>("pop");
        ASSERT_TRUE(menu);
        // sendEvent has returned while the menu is open, so opening it must not block. Waiting
        // until it is exposed makes sure that close() below acts on a menu that is really shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_EQ(note->findChildren<QMenu*>("pop").size(), 1);
        EXPECT_FALSE(MenuItem(note, "Speichern1")->isEnabled()) << "Save enabled for an empty text";
        menu->close();
    }
}

TEST_F(NoteCommandsTest, EnablingFollowsTextAndClipboard) {
    Tmemlet* note = NewNote();
    QGuiApplication::clipboard()->clear();
    // popPopup sets the states from the text and the clipboard of that moment, so it is called
    // again after each change, without showing a menu.
    note->popPopup();
    for (QAction* a : {MenuItem(note, "Speichern1"), MenuItem(note, "Ausschneiden1"),
                       MenuItem(note, "Einfgen1"), MenuItem(note, "Kopieren1"), MenuItem(note, "Lschen1")})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // Open needs neither a text nor a clipboard, so it stays enabled in an empty note.
    EXPECT_TRUE(MenuItem(note, "ffnen1")->isEnabled());

    QGuiApplication::clipboard()->setText("x");
    ReachFor(note)->setPlainText("text");
    note->popPopup();
    // Nothing is selected here, yet Cut, Copy and Delete are enabled, because without a selection
    // they work on the whole text.
    for (QAction* a : {MenuItem(note, "Speichern1"), MenuItem(note, "Ausschneiden1"),
                       MenuItem(note, "Einfgen1"), MenuItem(note, "Kopieren1"), MenuItem(note, "Lschen1")})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(NoteCommandsTest, EditCommandsWithAndWithoutSelection) {
    struct Case {
        const char* Name;
        void (Tmemlet::*Command)();
        int From, To; // the selection; equal for none
        QString Text; // the note's text afterwards
        QString Clip; // the clipboard afterwards
        int CaretAfter;
    };
    // Without a selection, cut, copy and delete take the whole text, while paste inserts at the
    // caret. Afterwards the caret stands at the start of the place worked on: pasting at 2 gives
    // "ab" + "clip" + "cdef" with the caret still at 2, before the pasted word. Copying the whole
    // text leaves the caret where it was, at 4.
    const Case cases[] = {
        {"cut all", &Tmemlet::Ausschneiden1Click, 2, 2, "", "abcdef", 0},
        {"cut selection", &Tmemlet::Ausschneiden1Click, 1, 3, "adef", "bc", 1},
        {"copy all", &Tmemlet::Kopieren1Click, 4, 4, "abcdef", "abcdef", 4},
        {"copy selection", &Tmemlet::Kopieren1Click, 3, 5, "abcdef", "de", 3},
        {"delete all", &Tmemlet::Lschen1Click, 2, 2, "", "clip", 0},
        {"delete selection", &Tmemlet::Lschen1Click, 0, 2, "cdef", "clip", 0},
        {"paste at caret", &Tmemlet::Einfgen1Click, 2, 2, "abclipcdef", "clip", 2},
        {"paste over selection", &Tmemlet::Einfgen1Click, 1, 5, "aclipf", "clip", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Tmemlet* note = NewNote("abcdef");
        // A known clipboard gives paste its source and shows that delete leaves the clipboard
        // alone.
        QGuiApplication::clipboard()->setText("clip");
        Select(note, c.From, c.To);
        (note->*c.Command)();
        EXPECT_EQ(note->Text(), c.Text);
        EXPECT_EQ(Clipboard(), c.Clip);
        EXPECT_EQ(ReachFor(note)->textCursor().position(), c.CaretAfter);
        EXPECT_FALSE(ReachFor(note)->textCursor().hasSelection());
    }
}

// Ctrl+Z takes back each edit of the text as one step, Ctrl+Shift+Z (and Ctrl+Y where the desktop's keys
// give it) brings it again: typing, and the context menu's commands on the selection or the whole text.
TEST_F(NoteCommandsTest, EveryEditIsUndoneAndRedoneAsOneStep) {
    const struct {
        const char* Name;
        // std::function takes a lambda or a pointer to a member function called on its first
        // argument, so typing and the click handlers fit in one table.
        std::function<void(Tmemlet*)> Edit;
        int From, To; // the selection; equal for none
        QString After;
    } cases[] = {
        {"typed text", [](Tmemlet* Note) { QTest::keyClicks(ReachFor(Note), "xy"); }, 2, 2, "abxycdef"},
        {"typed over the selection", [](Tmemlet* Note) { QTest::keyClicks(ReachFor(Note), "x"); }, 1, 4,
         "axef"},
        {"Delete key", [](Tmemlet* Note) { QTest::keyClick(ReachFor(Note), Qt::Key_Delete); }, 1, 1, "acdef"},
        {"cut of the selection", &Tmemlet::Ausschneiden1Click, 1, 3, "adef"},
        {"cut of the whole text", &Tmemlet::Ausschneiden1Click, 2, 2, ""},
        {"paste at the caret", &Tmemlet::Einfgen1Click, 2, 2, "abclipcdef"},
        {"paste over the selection", &Tmemlet::Einfgen1Click, 1, 5, "aclipf"},
        {"delete of the selection", &Tmemlet::Lschen1Click, 0, 2, "cdef"},
        {"delete of the whole text", &Tmemlet::Lschen1Click, 2, 2, ""},
    };
    const bool ctrlY =
        QKeySequence::keyBindings(QKeySequence::Redo).contains(QKeySequence(Qt::CTRL | Qt::Key_Y));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Tmemlet* note = NewNote("abcdef");
        QGuiApplication::clipboard()->setText("clip");
        Select(note, c.From, c.To);
        c.Edit(note);
        // Stops here if the edit itself went wrong, since the undo checks below would then say
        // nothing.
        ASSERT_EQ(note->Text(), c.After);
        TRichEdit* field = ReachFor(note);
        // One key press has to take back the whole edit, also the two separately typed letters "x"
        // and "y".
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(note->Text(), "abcdef");
        // The text the note was given is no step: a second undo leaves it.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(note->Text(), "abcdef");
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(note->Text(), c.After);
        if (ctrlY) {
            // The edit is in place again after the redo above, so it is undone once more to give
            // Ctrl+Y something to bring back.
            QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(note->Text(), c.After);
        }
        EXPECT_TRUE(Main->NotesChanged());
    }
}

// The text a note was loaded with, and the field made when the user first reaches for it, are nothing to
// undo: Ctrl+Z right after the start leaves the text as it was.
TEST_F(NoteCommandsTest, UndoRightAfterTheStartDoesNothing) {
    WriteStore("\b" + std::string(DefaultNoteRecord) + "\r\nloaded\r\nnote\r\n");
    Start();
    ASSERT_EQ(Main->Notes().size(), 1u);
    TRichEdit* field = ReachFor(Main->Notes()[0]);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    // CR LF from the store becomes a single line feed in the field, and the line end after the
    // last line is kept.
    EXPECT_EQ(field->toPlainText(), "loaded\nnote\n");
    EXPECT_FALSE(field->document()->isUndoAvailable());
    // Loading a note and making its field must not count as a change, or each start would lead to
    // a needless save.
    EXPECT_FALSE(Main->NotesChanged());
}

TEST_F(NoteCommandsTest, PastedFormattedTextTakesTheNotesAppearance) {
    Tmemlet* note = NewNote("ab");
    auto* mime = new QMimeData;
    // The clipboard offers the same word formatted and plain, so the check fails if the formatted
    // form gets through with its looks.
    mime->setHtml("<b><i><u><s><span style='color:red; font-size:30pt'>bold</span></s></u></i></b>");
    mime->setText("bold");
    // The clipboard takes ownership of the data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(mime);
    Caret(note, 1);
    note->Einfgen1Click();
    EXPECT_EQ(note->Text(), "aboldb");
    EXPECT_EQ(ReachFor(note)->textCursor().position(), 1);
    QTextCursor c(ReachFor(note)->document());
    // charFormat() describes the character before the position. In "aboldb" position 3 follows the
    // "o", which is inside the pasted word.
    c.setPosition(3);
    const QTextCharFormat f = c.charFormat();
    EXPECT_FALSE(f.font().bold() || f.fontItalic() || f.fontUnderline() || f.fontStrikeOut());
    // Colour and size must not be set on the characters at all, not even to the note's own values;
    // they come from the field.
    EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(f.hasProperty(QTextFormat::FontPointSize));
}

TEST_F(NoteCommandsTest, CaptionAndTrayCaptionFollowTheFirstShownLine) {
    Tmemlet* note = NewNote();
    Main->TimerTimer(); // the timed save takes the change so far
    ASSERT_FALSE(Main->NotesChanged());
    const QString longLine = "a first line long enough to be wrapped in a narrow note, with more words after";
    ReachFor(note)->setPlainText(longLine + "\nsecond");
    EXPECT_TRUE(Main->NotesChanged());
    const QStringList shown = TextArea(note)->Lines();
    // The text has two paragraphs, so more than two shown lines prove that the first one was
    // wrapped.
    ASSERT_GT(shown.size(), 2); // wrapped
    // Trimmed, because a wrapped line may keep the space at which it was broken.
    EXPECT_TRUE(longLine.startsWith(shown[0].trimmed()));
    EXPECT_LT(shown[0].size(), longLine.size());
    // The caption is the first line as shown, up to the wrap, and not the whole first paragraph.
    EXPECT_EQ(Child<QLabel>(note, "topLabel")->text(), shown[0]);
    EXPECT_EQ(MenuCaption(Main->FindNoteMenu(note->Tag())), shown[0]);

    // A single ampersand in a Qt menu text marks a shortcut letter and is not shown, so the tray
    // caption needs care to keep it.
    ReachFor(note)->setPlainText("Tom & Jerry");
    EXPECT_EQ(MenuCaption(Main->FindNoteMenu(note->Tag())), "Tom & Jerry");
    ReachFor(note)->clear();
    // A note whose text was cleared has an empty caption; it does not go back to "Memlet Nr." and
    // its number.
    EXPECT_EQ(Child<QLabel>(note, "topLabel")->text(), "");
    EXPECT_EQ(MenuCaption(Main->FindNoteMenu(note->Tag())), "");
}

TEST_F(NoteCommandsTest, DialogsPutEveryNoteBehindAndBackAfterwards) {
    Start();
    Tmemlet* a = NewNote();
    Tmemlet* b = NewNote();
    Tmemlet* behind = Main->CreateNote(Record(300, 300, 198, 115, 115, false, false, true));
    // A hidden note takes part in the change of style too, and must still be hidden at the end.
    b->HideNote();
    // The style shows in several places that must agree: the note's own state, the window flag,
    // the menu tick, the button and the tray tick. The button's hint names what a click would do,
    // so it reads "Background" while the note is on top.
    auto onTopEverywhere = [&](Tmemlet* n, bool onTop) {
        EXPECT_EQ(n->IsOnTop(), onTop);
        EXPECT_EQ(bool(n->windowFlags() & Qt::WindowStaysOnTopHint), onTop);
        EXPECT_EQ(Child<QAction>(n, "ImmerimVordergrund")->isChecked(), onTop);
        EXPECT_EQ(Child<TSpeedButton>(n, "spTop")->Hint(), onTop ? "Background" : "Always on top");
        EXPECT_EQ(Child<TSpeedButton>(n, "spTop")->Glyph(), onTop ? iTop : iNotop);
        EXPECT_EQ(TrayTick(n->Tag(), "Always on top"), onTop);
    };
    TFontData chosen = TextArea(a)->Font();
    chosen.Name = "DejaVu Serif";
    chosen.Size = 14;
    chosen.Italic = true;
    chosen.Color = 0x0000FF;
    int asked = 0;
    // Runs in place of the font dialog, at the moment when the notes must be behind, so that none
    // of them covers it.
    Dialogs.Font = [&](QWidget*, const TFontData& initial) -> std::optional<TFontData> {
        ++asked;
        EXPECT_EQ(initial, TextArea(a)->Font());
        for (Tmemlet* n : {a, b, behind})
            onTopEverywhere(n, false);
        return chosen;
    };
    a->Schriftart1Click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(TextArea(a)->Font(), chosen);
    onTopEverywhere(a, true);
    onTopEverywhere(b, true);
    // This note was behind before the dialog, so bringing the styles back must not lift it.
    onTopEverywhere(behind, false);
    // Changing a Qt window's flags hides it. The visible note therefore has to be shown again
    // afterwards, while the hidden one must not appear.
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(TrayTick(b->Tag(), "Visible"));
    EXPECT_TRUE(TrayTick(a->Tag(), "Visible"));

    // Cancelled, the colour stays; the styles come back all the same.
    Dialogs.Color = [&](QWidget*, TColor) -> std::optional<TColor> { return std::nullopt; };
    const TColor before = TextArea(a)->Color();
    a->Farbe1Click();
    EXPECT_EQ(TextArea(a)->Color(), before);
    onTopEverywhere(a, true);
    Dialogs.Color = [&](QWidget*, TColor) -> std::optional<TColor> { return 0x00FFFF; };
    a->Farbe1Click();
    EXPECT_EQ(TextArea(a)->Color(), 0x00FFFF);
}

TEST_F(NoteCommandsTest, SessionEndDuringADialogSavesEachNotesOwnStyle) {
    Start();
    Tmemlet* onTop = NewNote("on top");
    Tmemlet* behind = Main->CreateNote(Record(300, 300, 198, 115, 115, false, false, true));
    Tmemlet* switched = Main->CreateNote(Record(400, 300, 198, 115, 115, false, false, true));
    // Index 21 of a record is the on-top flag: five fields of four digits fill 0 to 19, and the
    // folded flag is at 20. The flags come in the order of the notes in the store.
    auto savedOnTop = [&] {
        std::vector<bool> flags;
        for (const TStoredNote& n : ParseStore(ReadStore()).Notes)
            flags.push_back(n.Record[21] == '1');
        return flags;
    };
    Dialogs.Font = [&](QWidget*, const TFontData&) -> std::optional<TFontData> {
        // The user puts one note on top from the tray meanwhile, then the session ends.
        QAction* item = TrayItem(switched->Tag(), "Always on top");
        item->trigger();
        // The wish counts at once, although the dialog is still open and holds the notes behind.
        EXPECT_TRUE(switched->IsOnTop());
        EXPECT_EQ(Main->WMQueryEndSession(), 1);
        // The first note is behind at this moment but is saved as on top. The store takes the
        // style the note will have again, not the one lent for the dialog.
        EXPECT_EQ(savedOnTop(), std::vector<bool>({true, false, true}));
        // A nested dialog leaves every note behind until the outer one ends.
        onTop->Farbe1Click();
        // The colour dialog has ended but the font dialog is still open, so the end of the inner
        // one must not bring the styles back.
        EXPECT_FALSE(onTop->IsOnTop());
        return std::nullopt;
    };
    // Has to be set before the click below, because the font function above opens the colour
    // dialog from inside.
    Dialogs.Color = [](QWidget*, TColor) -> std::optional<TColor> { return std::nullopt; };
    onTop->Schriftart1Click();
    EXPECT_TRUE(onTop->IsOnTop());
    EXPECT_FALSE(behind->IsOnTop());
    // Keeps the style chosen during the dialog, and not the one it had when the dialog opened.
    EXPECT_TRUE(switched->IsOnTop());
    EXPECT_TRUE(TrayTick(switched->Tag(), "Always on top"));
    Main->SaveNotes();
    EXPECT_EQ(savedOnTop(), std::vector<bool>({true, false, true}));
}

TEST_F(NoteCommandsTest, ClosingFromTheTrayWhileTheNotesDialogRunsEndsTheDialogFirst) {
    const struct {
        const char* Name;
        void (Tmemlet::*Command)();
        bool Asked;
    } cases[] = {
        {"Open", &Tmemlet::ffnen1Click, false},
        {"Save", &Tmemlet::Speichern1Click, false},
        {"Font", &Tmemlet::Schriftart1Click, false},
        {"Colour", &Tmemlet::Farbe1Click, false},
        {"Font, with the close question answered Yes", &Tmemlet::Schriftart1Click, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        // Written after Start, so the setting has to be read when the note is closed and not only
        // when the program starts.
        WriteIni(c.Asked ? "" : "[Memlets]\r\nNoCloseQuery=Ja\r\n");
        Tmemlet* other = NewNote("other");
        // A QPointer becomes null when its object is deleted, so the test can ask about the note
        // after it has gone.
        QPointer<Tmemlet> note = NewNote("text");
        // Kept apart, because the note can no longer be asked for its tag once it is deleted.
        const int number = note->Tag();
        QAction* trayClose = TrayItem(number, "Close");
        // Each dialog is a real modal dialog of the note, and the tray's "Close" comes while it runs.
        int ended = 0;
        auto run = [&](QWidget* Parent) {
            QDialog dialog(Parent);
            // A timer of zero fires as soon as exec() runs its event loop, so "Close" arrives
            // while the dialog is open. If closing did not end the dialog, exec() would not
            // return.
            QTimer::singleShot(0, trayClose, &QAction::trigger);
            if (dialog.exec() == QDialog::Rejected) ++ended;
        };
        Dialogs.OpenFile = [&](QWidget* p, const TFileDialogOptions&) -> std::optional<std::string> {
            run(p);
            return std::nullopt;
        };
        // The dialogs for opening and saving have the same signature, so one function serves both.
        Dialogs.SaveFile = Dialogs.OpenFile;
        Dialogs.Font = [&](QWidget* p, const TFontData&) -> std::optional<TFontData> {
            run(p);
            return std::nullopt;
        };
        Dialogs.Color = [&](QWidget* p, TColor) -> std::optional<TColor> {
            run(p);
            return std::nullopt;
        };
        int asked = 0;
        // Only the close question comes through here; the dialogs made by run call exec()
        // themselves. The comma counts the question and then answers Yes.
        Dialogs.Modal = [&](QDialog*) { return ++asked, arYes; };

        ((*note).*c.Command)();
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(asked, c.Asked ? 1 : 0);
        // The note goes once its dialog is over, and the other notes have their styles back.
        DeliverPosted();
        // "Close" comes while the command is still running inside the note, so the object may be
        // deleted only later, with the posted events.
        EXPECT_TRUE(note.isNull());
        EXPECT_EQ(Main->FindNote(number), nullptr);
        EXPECT_EQ(Main->FindNoteMenu(number), nullptr);
        // Only the other note is left, and the notes of earlier cases are gone with their form.
        EXPECT_EQ(Main->Notes().size(), 1u);
        EXPECT_TRUE(other->IsOnTop());
        EXPECT_TRUE(Errors.isEmpty());
    }
}

TEST_F(NoteCommandsTest, TextIsSavedAsTyped) {
    Tmemlet* note = NewNote();
    TRichEdit* field = ReachFor(note);
    field->setFocus();
    // Shift+Enter breaks the line inside its paragraph; a no-break space is a character of its own.
    QTest::keyClicks(field, "one");
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QString("two") + QChar(0xA0) + "2");
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, "three");
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    // Makes sure that Shift+Enter really produced a line separator. The raw text is needed for
    // this, since toPlainText() would turn it into an ordinary line feed.
    ASSERT_TRUE(field->document()->toRawText().contains(QChar::LineSeparator));
    EXPECT_EQ(Child<QLabel>(note, "topLabel")->text(), "one");
    EXPECT_EQ(MenuCaption(Main->FindNoteMenu(note->Tag())), "one");

    Dialogs.SaveFile = [&](QWidget*, const TFileDialogOptions&) -> std::optional<std::string> {
        return File("typed.txt");
    };
    note->Speichern1Click();
    // Both kinds of line break are written as CR LF, and the no-break space as its two UTF-8
    // bytes. The literal is split because a hex escape takes in the digits after it: "\xA02" would
    // be read as one number.
    EXPECT_EQ(ReadFile(File("typed.txt")), "one\r\ntwo\xC2\xA0"
                                           "2\r\nthree\r\n");
    Main->SaveNotes();
    EXPECT_EQ(ReadStore(), "\b" + Main->EncodeNoteRecord(note, false) +
                               "\r\none\r\ntwo\xC2\xA0"
                               "2\r\nthree\r\n");
}

TEST_F(NoteCommandsTest, OpenReplacesTheTextAndAFailedOpenKeepsIt) {
    Tmemlet* note = NewNote("old text");
    // UTF-8 text. The literal is split before the "e", which would otherwise be read as part of
    // the hex escape.
    std::ofstream(File("notes.txt"), std::ios::binary) << "Gr\xC3\xBC\xC3\x9F"
                                                          "e\r\nzweite Zeile\r\n";
    // The bytes FC and DF are no valid UTF-8 here, so this file must be read as single-byte text.
    // Its lone CR counts as a line end: "e", CR, "x" becomes two lines.
    std::ofstream(File("latin.txt"), std::ios::binary) << "Gr\xFC\xDF"
                                                          "e\rx";
    std::vector<TFileDialogOptions> asked;
    std::string answer;
    Dialogs.OpenFile = [&](QWidget*, const TFileDialogOptions& s) -> std::optional<std::string> {
        asked.push_back(s);
        // Opening a file puts the notes behind too, just as the font and colour dialogs do.
        EXPECT_FALSE(note->IsOnTop());
        return answer;
    };

    Main->TimerTimer(); // the timed save takes the change so far
    ASSERT_FALSE(Main->NotesChanged());
    answer = File("notes"); // the default extension finds notes.txt
    Guarded(Failures, [&] { note->ffnen1Click(); });
    EXPECT_EQ(note->Text(), "Grüße\nzweite Zeile\n");
    EXPECT_EQ(Child<QLabel>(note, "topLabel")->text(), "Grüße");
    EXPECT_EQ(MenuCaption(Main->FindNoteMenu(note->Tag())), "Grüße");
    EXPECT_TRUE(Main->NotesChanged());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Title, "Open");
    EXPECT_EQ(asked[0].Filters, QStringList({"Textdateien (*.txt)", "alle Dateien (*)"}));
    EXPECT_EQ(asked[0].DefaultExt, "txt");

    answer = File("latin.txt");
    Guarded(Failures, [&] { note->ffnen1Click(); });
    EXPECT_EQ(note->Text(), "Grüße\nx");

    answer = File("missing.txt");
    // Guarded returns false when the command failed; its message is then found in Errors.
    EXPECT_FALSE(Guarded(Failures, [&] { note->ffnen1Click(); }));
    EXPECT_EQ(note->Text(), "Grüße\nx");
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(Errors[0], QString::fromStdString("Kann Datei " + File("missing.txt") + " nicht öffnen."));
    // The style has to come back on the failing path as well, or the note would stay behind after
    // an error.
    EXPECT_TRUE(note->IsOnTop());
    EXPECT_TRUE(note->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(NoteCommandsTest, SaveWritesTheShownLines) {
    Tmemlet* note = NewNote();
    // Narrow enough for the first paragraph to wrap, so that shown lines and paragraphs differ.
    note->SetWidth(120);
    ReachFor(note)->setPlainText("one two three four five six seven eight nine ten eleven\nlast\n");
    const QStringList shown = TextArea(note)->Lines();
    ASSERT_GT(shown.size(), 2);
    // Given without an extension; the note is written to saved.txt.
    std::string answer = File("saved");
    Dialogs.SaveFile = [&](QWidget*, const TFileDialogOptions& s) -> std::optional<std::string> {
        EXPECT_EQ(s.Title, "Save");
        return answer;
    };
    // The old content is longer than the new, so anything not cut off would show at the end of the
    // file.
    std::ofstream(File("saved.txt")) << "something much longer that was there before and must go entirely";
    note->Speichern1Click();
    std::string expected;
    // A wrap in the window becomes a line end in the file, so the expected text is built from the
    // shown lines and not from the text that was set.
    for (const QString& l : shown)
        expected += l.toStdString() + "\r\n";
    EXPECT_EQ(ReadFile(File("saved.txt")), expected);
    // The text ends with a line break, yet no empty line follows "last" in the file.
    EXPECT_EQ(expected.substr(expected.size() - 6), "last\r\n");

    answer = File("no/such/folder/x.txt");
    EXPECT_FALSE(Guarded(Failures, [&] { note->Speichern1Click(); }));
    // value(0) gives an empty string when the list is empty, so a missing message fails the
    // comparison instead of ending the program.
    EXPECT_EQ(Errors.value(0), "Ungültiger Dateiname.");
    EXPECT_TRUE(note->IsOnTop());

    // Cancelled: nothing written.
    Dialogs.SaveFile = [](QWidget*, const TFileDialogOptions&) -> std::optional<std::string> {
        return std::nullopt;
    };
    // Removed first, so that a file found afterwards could only come from the cancelled save.
    fs::remove(File("saved.txt"));
    note->Speichern1Click();
    EXPECT_FALSE(fs::exists(File("saved.txt")));
}

TEST_F(NoteCommandsTest, DefineDefaultThenNew) {
    Start();
    // Folded, with a current height of 14 and an unfolded height of 160, to show that the default
    // keeps both the state and the height to return to.
    Tmemlet* note = Main->CreateNote(Record(300, 40, 250, 14, 160, true, false, true));
    TFontData font = TextArea(note)->Font();
    font.Name = "DejaVu Sans Mono";
    font.Size = 12;
    font.Bold = true;
    TextArea(note)->SetFont(font);
    TextArea(note)->SetColor(0x80FFFF);
    note->definiereStandard1Click();

    Tmemlet* fresh = Main->CreateNote("neu");
    EXPECT_EQ(Main->EncodeNoteRecord(fresh, false).substr(8),
              Main->EncodeNoteRecord(note, false).substr(8)); // all but the place
    // The place belongs to the default too. The first note still stands at 300, 40, so the new one
    // moves on by 14 each way, to 314, 54.
    EXPECT_EQ(fresh->pos(), QPoint(314, 54));
    EXPECT_TRUE(fresh->IsMinimized());
    EXPECT_EQ(fresh->NormalHeight(), 160);
    EXPECT_EQ(TextArea(fresh)->Font(), font);
}

TEST_F(NoteCommandsTest, DefineDefaultThatCannotBeWrittenSaysSo) {
    TMainEnv env = Env();
    // The folder "missing" does not exist, so the settings file cannot be written there.
    env.IniFileName = Dir.filePath("missing/Memlets.INI").toStdString();
    Start(env);
    Tmemlet* note = NewNote();
    // Triggered through the menu item without Guarded, so the failure has to end up in Errors by
    // itself.
    MenuItem(note, "definiereStandard1")->trigger();
    EXPECT_EQ(Errors,
              QStringList{QString::fromStdString("Kann nicht nach " + env.IniFileName + " schreiben.")});
}
