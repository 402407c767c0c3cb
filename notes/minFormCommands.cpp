// SPDX-License-Identifier: GPL-3.0-or-later
// The note window's commands: editing, files, printing, font, colour, the default appearance, and closing.
#include "minForm.h"

#include "CommandLine.h"

#include "Dialogs.h"
#include "NoteText.h"
#include "PrinterText.h"
#include "TextFile.h"
#include "abfrage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QWindow>

namespace {
TFileDialogOptions TextFileDialog(const QString& Title) {
    return {
        Title, {Tmemlet::tr("Textdateien (*.txt)"), Tmemlet::tr("alle Dateien (*)")}, QStringLiteral("txt")};
}

} // namespace

class Tmemlet::TDialogScope {
public:
    // Every note is a normal window while one of the note's dialogs is open; afterwards each gets its style
    // back, also when the command fails.
    explicit TDialogScope(Tmemlet* Note) : FNote(Note) {
        ++FNote->FDialogs;
        emit FNote->DialogOpened();
    }
    ~TDialogScope() {
        emit FNote->DialogClosed();
        if (--FNote->FDialogs > 0 || !FNote->FCloseAfterDialogs) return;
        Tmemlet* note = FNote;
        QMetaObject::invokeMethod(
            note, [note] { note->close(); }, Qt::QueuedConnection);
    }
    TDialogScope(const TDialogScope&) = delete;
    TDialogScope& operator=(const TDialogScope&) = delete;

private:
    Tmemlet* FNote;
};

void Tmemlet::popPopup() {
    ContextMenu();
    // Access keys where they are free. The items the tray submenu shows too have theirs only while this menu
    // is open: the desktop's tray shows a caption's access key as it is.
    for (QMenu* menu : {pop, Eigenschaften1->menu()})
        for (const TKeyedItem& keyed : AssignAccessKeys(menu))
            if (keyed.Item->associatedObjects().size() > 1) FKeyed.push_back(keyed);
    const bool hasText = !memo->Text().isEmpty();
    Einfgen1->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    Ausschneiden1->setEnabled(hasText);
    Kopieren1->setEnabled(hasText);
    Lschen1->setEnabled(hasText);
    Speichern1->setEnabled(hasText);
}

void Tmemlet::Ausschneiden1Click() { memo->Cut(); }
void Tmemlet::Kopieren1Click() { memo->Copy(); }
void Tmemlet::Einfgen1Click() { memo->Paste(); }
void Tmemlet::Lschen1Click() { memo->Delete(); }

void Tmemlet::ffnen1Click() {
    TDialogScope dialog(this);
    const auto name = FEnv.Dialogs.OpenFile(this, TextFileDialog(tr("Open")));
    if (!name) return;
    // The whole file is read before the text is replaced: a file that cannot be read costs the note nothing.
    memo->SetText(NoteTextOfBytes(ReadFileBytes(ApplyDefaultExt(*name, "txt", true))));
}

void Tmemlet::Speichern1Click() {
    TDialogScope dialog(this);
    const auto name = FEnv.Dialogs.SaveFile(this, TextFileDialog(tr("Save")));
    if (!name) return;
    TTextFileWriter file(ApplyDefaultExt(*name, "txt", false));
    for (const QString& line : memo->Lines())
        file.WriteLine(line.toStdString());
    file.Close();
}

void Tmemlet::Drucken1Click() {
    TPrinterText printer(FEnv.PrintToFile);
    printer.Open();
    printer.SetFont(memo->Font());
    for (const QString& line : memo->Lines())
        printer.WriteLine(line);
    printer.Close();
}

void Tmemlet::Schriftart1Click() {
    TDialogScope dialog(this);
    if (const auto font = FEnv.Dialogs.Font(this, memo->Font())) memo->SetFont(*font);
}

void Tmemlet::Farbe1Click() {
    TDialogScope dialog(this);
    if (const auto color = FEnv.Dialogs.Color(this, memo->Color())) memo->SetColor(*color);
}

void Tmemlet::definiereStandard1Click() { emit DefineDefaultRequested(); }

void Tmemlet::Beenden1Click() { emit CloseRequested(); }

int Tmemlet::Ask(QDialog* Question) {
    CenterOnPoint(Question, QPoint(x() + width() / 2, y() + height() / 2));
    // A note made or put on top while the question is open would cover it, even an always-on-top question.
    TDialogScope dialog(this);
    // Modal to this note alone: the tray menu stays open to the user, whose Exit answers the question.
    Question->setWindowModality(Qt::WindowModal);
    Question->winId();
    QWindow* question = Question->windowHandle();
    question->setTransientParent(isVisible() ? windowHandle() : nullptr);
    const auto detach = qScopeGuard([question] { question->setTransientParent(nullptr); });
    return FEnv.Dialogs.Modal(Question);
}

void Tmemlet::FocusText() {
    activateWindow();
    memo->TakeFocus();
}

void Tmemlet::OpenContextMenuByKeyboard() {
    QMenu* menu = ContextMenu();
    menu->popup(memo->CursorOnScreen());
    for (QAction* item : menu->actions())
        if (!item->isSeparator() && item->isEnabled()) {
            menu->setActiveAction(item);
            break;
        }
}

void Tmemlet::keyPressEvent(QKeyEvent* Event) {
    // What the text field leaves comes here.
    const QKeyCombination key = Event->keyCombination();
    bool taken = true;
    Guarded(FEnv.Failures, [&] {
        if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_N))
            emit NewNoteRequested();
        else if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_W))
            Beenden1Click();
        else if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_P))
            Drucken1Click();
        else if (key == QKeyCombination(Qt::ShiftModifier, Qt::Key_F10) || key.key() == Qt::Key_Menu)
            OpenContextMenuByKeyboard();
        else if (key == QKeyCombination(Qt::Key_Escape) && memo->isAncestorOf(focusWidget())) {
            // Out of the text, onto the caption buttons: Space presses one, Tab goes on to the next.
            spHide->setFocus(Qt::ShortcutFocusReason);
        } else
            taken = false;
    });
    if (taken)
        Event->accept();
    else
        QWidget::keyPressEvent(Event);
}
