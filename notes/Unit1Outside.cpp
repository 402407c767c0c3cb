// SPDX-License-Identifier: GPL-3.0-or-later
// What other programs ask of the running program: the command of a later start on the same store, and the
// calls on the session bus (NotesBus.h).
#include "Unit1.h"

#include "minForm.h"

#include <QTimer>

#include <algorithm>

namespace {
// A note's number as its caption shows it ("Memlet Nr. 1" for the first note of a run).
int ShownNumber(const Tmemlet* Note) { return Note->Tag() - 100; }
} // namespace

int TfrmMain::NewNoteWithText(const QString& Text) {
    // As the tray's New: in the default appearance, stepped off the other notes, without taking the focus.
    Tmemlet* note = CreateNote(NewNoteRecord, Text);
    // A text given with it is a change like typing: the store has it within ten seconds.
    if (!Text.isEmpty()) NoteTextChanged(note);
    return ShownNumber(note);
}

std::vector<TNoteLine> TfrmMain::NoteLines() const {
    std::vector<TNoteLine> lines;
    lines.reserve(FNotes.size());
    for (const auto& note : FNotes)
        lines.push_back({ShownNumber(note.get()), note->isVisible(), FirstLineOf(note->Text())});
    return lines;
}

void TfrmMain::ToggleAllNotes() {
    const bool anyVisible =
        std::any_of(FNotes.begin(), FNotes.end(), [](const auto& note) { return note->isVisible(); });
    if (anyVisible)
        HideAllNotes();
    else
        ShowAllNotes();
}

TAnswer TfrmMain::CarryOut(const TCommand& Command) {
    switch (Command.Kind) {
    case TCommand::Start: TrayIcon1DblClick(); break;
    case TCommand::New: NewNoteWithText(Command.Text); break;
    case TCommand::Show: ShowAllNotes(); break;
    case TCommand::Hide: HideAllNotes(); break;
    case TCommand::Toggle: ToggleAllNotes(); break;
    case TCommand::List: return {true, FormatNoteLines(NoteLines())};
    case TCommand::Quit:
        // A failed save is shown here too, after the answer.
        if (!CloseFromOutside()) return {false, tr("The notes could not be saved; Memlets runs on.")};
        break;
    }
    return {};
}

void TfrmMain::ListChanged() {
    if (!ListChangedTimer->isActive()) ListChangedTimer->start();
}
