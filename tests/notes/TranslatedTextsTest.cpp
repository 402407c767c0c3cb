// SPDX-License-Identifier: GPL-3.0-or-later
// The notes in German, with the translation the build makes and Qt's own: the tray menu, a note's submenu,
// context menu, button hints and dialogs show the translated texts, and the texts that change with a
// note's state change in German too.
#include "NotesFixture.h"

#include "ClosedNotes.h"
#include "FontDialog.h"
#include "SysUtils.h"
#include "abfrage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <fstream>
#include <functional>

namespace {
// The captions of Menu's items, separators left out, submenus with theirs in brackets.
QStringList Captions(const QMenu* Menu) {
    QStringList captions;
    for (const QAction* a : Menu->actions()) {
        if (a->isSeparator()) continue;
        captions << a->text();
        // A submenu becomes one list element right after its own caption, its items joined by "|".
        // Because the call recurses, a submenu inside a submenu would nest its brackets. One with
        // the single item "(leer)" gives "[(leer)]".
        if (a->menu()) captions << QLatin1Char('[') + Captions(a->menu()).join('|') + QLatin1Char(']');
    }
    return captions;
}
} // namespace

class TranslatedTextsTest : public NotesFixture {
protected:
    // A failed load ends SetUp and skips the test body, but TearDown still runs. That does no
    // harm, as removing a translator that was not installed only returns false.
    void SetUp() override {
        NotesFixture::SetUp();
        ASSERT_TRUE(Own.load(QStringLiteral(MEMLETS_QM_DIR "/memlets_de.qm")));
        ASSERT_TRUE(Qt.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            << "Qt's German translation is missing (qt6-translations-l10n)";
        QCoreApplication::installTranslator(&Own);
        // Qt asks the translator installed last first, so qtbase is searched before the program's
        // own file, and a text it lacks falls through to Own.
        QCoreApplication::installTranslator(&Qt);
    }
    void TearDown() override {
        // The base fixture goes first, while both translators are still installed, so its teardown
        // is over before their removal sends language change events.
        NotesFixture::TearDown();
        QCoreApplication::removeTranslator(&Qt);
        QCoreApplication::removeTranslator(&Own);
    }
    // installTranslator keeps only a pointer, so both have to live until TearDown has removed
    // them. As locals of SetUp they would be gone before the test body ran.
    QTranslator Own, Qt;
};

TEST_F(TranslatedTextsTest, TheTrayMenuAndANotesSubmenu) {
    // A note closed empty, offered by "Recently closed".
    std::ofstream(ClosedNotesFileName(StorePath()), std::ios::binary) << '\b' << DefaultNoteRecord << "\r\n";
    Tmemlet* note = NewNote();
    // The two bracketed entries are the new note's submenu and the one of closed notes. The latter
    // reads "(leer)" because the file written above holds a record with no text line after it.
    EXPECT_EQ(
        Captions(Child<QMenu>(Main.get(), "pop")),
        QStringList({"Memlet Nr. 1", "[Sichtbar|Immer im Vordergrund|Minimiert|Drucken|Schließen]", "Neu",
                     "Alle ausblenden", "Alle einblenden", "Zuletzt geschlossen", "[(leer)]", "Beenden"}));
    EXPECT_EQ(note->Caption(), "Memlet Nr. 1");
    // An ASSERT, since back() on an empty list would be undefined.
    ASSERT_FALSE(ShellCalls.empty());
    EXPECT_EQ(ShellCalls.back().Data.szTip, "Memlets V1.2");
}

TEST_F(TranslatedTextsTest, ANotesContextMenuAndButtonHints) {
    Tmemlet* note = NewNote();
    EXPECT_EQ(
        Captions(note->ContextMenu()),
        QStringList({"Öffnen...", "Speichern...", "Ausschneiden", "Einfügen", "Kopieren", "Löschen",
                     "Eigenschaften", "[Immer im Vordergrund|Schriftart...|Farbe...|Als Standard festlegen]",
                     "Drucken", "Minimieren", "Ausblenden", "Schließen"}));

    // The rows run in order on one note that is not reset between them, so the "as made" rows must
    // stay first. The last four hints name what a click would do next, not the present state: a
    // folded note offers "Maximieren", one on top offers "Hintergrund".
    const struct {
        const char* State;
        std::function<void()> Enter;
        const char* Button;
        const char* Hint;
    } cases[] = {
        {"as made", [] {}, "spHide", "Ausblenden"},
        {"as made", [] {}, "spClose", "Schließen"},
        {"unfolded", [note] { note->MaximizeNote(); }, "spMinMax", "Minimieren"},
        {"folded", [note] { note->MinimizeNote(); }, "spMinMax", "Maximieren"},
        {"on top", [note] { note->SetOnTop(); }, "spTop", "Hintergrund"},
        {"behind", [note] { note->SetBackground(); }, "spTop", "Immer im Vordergrund"},
    };
    for (const auto& c : cases) {
        c.Enter();
        EXPECT_EQ(Child<TSpeedButton>(note, c.Button)->Hint(), QString::fromUtf8(c.Hint))
            << c.State << " " << c.Button;
    }
}

TEST_F(TranslatedTextsTest, TheCloseQuestion) {
    Start();
    TfrmAbfrage* question = Main->frmAbfrage();
    EXPECT_EQ(question->windowTitle(), "Schließen");
    EXPECT_EQ(Child<QLabel>(question, "Label1")->text(),
              "Alle Daten dieses Memlets werden gelöscht. Wollen Sie das wirklich?");
    // The ampersand marks the shortcut letter. J, N and A differ, so each button keeps a key of
    // its own in German.
    EXPECT_EQ(Child<QPushButton>(question, "BitBtn1")->text(), "&Ja");
    EXPECT_EQ(Child<QPushButton>(question, "BitBtn2")->text(), "&Nein");
    EXPECT_EQ(Child<QPushButton>(question, "BitBtn3")->text(), "&Ausblenden");
}

TEST_F(TranslatedTextsTest, TheFileAndFontDialogs) {
    Tmemlet* note = NewNote();
    ReachFor(note)->setPlainText(QStringLiteral("text"));
    std::vector<TFileDialogOptions> asked;
    // Stands in for the real dialog: it records what it was asked and returns no file name, as a
    // cancelled dialog would.
    Dialogs.OpenFile = [&](QWidget*, const TFileDialogOptions& O) -> std::optional<std::string> {
        asked.push_back(O);
        return std::nullopt;
    };
    // A copy of the same function, so both commands append to one list in the order they are
    // triggered: open is asked[0], save is asked[1].
    Dialogs.SaveFile = Dialogs.OpenFile;
    MenuItem(note, "ffnen1")->trigger();
    MenuItem(note, "Speichern1")->trigger();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Title, "Öffnen");
    EXPECT_EQ(asked[1].Title, "Speichern");
    for (const TFileDialogOptions& o : asked)
        EXPECT_EQ(o.Filters, QStringList({"Textdateien (*.txt)", "Alle Dateien (*)"}));

    // The font dialog's own texts, and Qt's standard buttons in it.
    TFontDialog dialog;
    TFontData font;
    font.Color = 0x123456;
    dialog.SetFont(font);
    EXPECT_EQ(dialog.windowTitle(), "Schriftart");
    EXPECT_EQ(Child<QLabel>(&dialog, "colorLabel")->text(), "&Farbe:");
    const auto* colors = Child<QComboBox>(&dialog, "colorBox");
    EXPECT_EQ(colors->itemText(0), "Schwarz");
    // Found by count, so the check holds however many named colours stand between black and this
    // last entry.
    EXPECT_EQ(colors->itemText(colors->count() - 1), "Benutzerdefiniert");
    const auto* buttons = Child<QDialogButtonBox>(&dialog, "buttons");
    // This label comes from Qt's own translation, not the program's, and is the reason SetUp loads
    // qtbase.
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
}

// The title of the error box is named before the program loads its translations: it is translated as the
// box shows.
TEST_F(TranslatedTextsTest, TheErrorBoxTitle) {
    QString title;
    // The box is given the source text, without the hyphen. The expected title has one, so it can
    // only come from a lookup in the translation.
    const TFailureBox box{QStringLiteral("Memlets Installation"),
                          [&](const QString& Title, const QString&) { title = Title; }};
    box(Exception("Datei nicht gefunden"));
    EXPECT_EQ(title, "Memlets-Installation");
}
