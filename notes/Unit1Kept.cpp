// SPDX-License-Identifier: GPL-3.0-or-later
// The main form's (Unit1's) keeping of what a user may want back: the notes closed last, which the tray's
// "Recently closed" brings back, and a copy of the store a day.
#include "Unit1.h"

#include "Backups.h"
#include "Menus.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "Translations.h"
#include "minForm.h"

#include <QDate>
#include <QMenu>

#include <cstdio>

void TfrmMain::LoadClosedNotes() {
    // This program alone writes the list now: what a killed one left half written goes.
    RemoveLeftoverWrites(FClosedNotes.FileName());
    try {
        FClosedNotes.Load();
    } catch (...) {
        // The menu offers what could be read.
        UpdateClosedMenu();
        throw;
    }
    UpdateClosedMenu();
}

void TfrmMain::KeepClosedNote(const Tmemlet* Note) {
    FClosedNotes.Add(
        {{EncodeNoteRecord(Note, false), Note->Text().toStdString()}, Note->Caption().toStdString()});
    UpdateClosedMenu();
}

void TfrmMain::UpdateClosedMenu() {
    // The items go later: this may run from one of them.
    for (QAction* item : Recentlyclosed1->actions()) {
        Recentlyclosed1->removeAction(item);
        item->deleteLater();
    }
    const std::vector<TClosedNote>& items = FClosedNotes.Items();
    for (std::size_t i = items.size(); i-- > 0;) {
        // A note closed empty has no first line to show.
        const QString caption = QString::fromStdString(items[i].Caption);
        auto* item = new QAction(Recentlyclosed1);
        item->setObjectName(QStringLiteral("ClosedNote%1").arg(i));
        SetMenuCaption(item, caption.trimmed().isEmpty() ? tr("(empty)") : caption);
        ConnectGuarded(item, &QAction::triggered, this, FEnv.Failures, [this, i] { RestoreClosedNote(i); });
        Recentlyclosed1->addAction(item);
    }
    Recentlyclosed1->menuAction()->setEnabled(!items.empty());
}

void TfrmMain::RestoreClosedNote(std::size_t Index) {
    const TClosedNote closed = FClosedNotes.Items().at(Index);
    Tmemlet* note = CreateNote(closed.Note.Record, QString::fromStdString(closed.Note.Text));
    // The note is in the store before it leaves the list: a crash in between costs it nothing.
    try {
        SaveNotes();
    } catch (...) {
        note->hide();
        RemoveNote(note);
        throw;
    }
    FClosedNotes.Take(Index);
    UpdateClosedMenu();
}

void TfrmMain::BackUpStore() {
    try {
        ::BackUpStore(StoreFileName(), QDate::currentDate());
    } catch (const std::exception& E) {
        // The save goes on: the notes matter more than their copy. Said once a run, not at every save, and
        // once the save is done.
        if (FBackupFailureShown) return;
        FBackupFailureShown = true;
        const std::string message = FillIn(tr("No backup of the notes could be made: %1"), {E.what()});
        std::fprintf(stderr, "Memlets: %s.\n", message.c_str());
        ShowLater(std::make_exception_ptr(Exception(message)));
    }
}
