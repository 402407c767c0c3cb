// SPDX-License-Identifier: GPL-3.0-or-later
// The main form's (Unit1's) store commands. The store file: every note's record and text, beside the program.
// Read once at start, written ten seconds after a text change, when the main form closes and when the session
// ends.
#include "Unit1.h"

#include "Application.h"
#include "ClosedNotes.h"
#include "Journal.h"
#include "NoteStore.h"
#include "StoreMerge.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "Translations.h"
#include "Utf8Text.h"
#include "minForm.h"
#include "uNoteRec.h"

#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <sys/stat.h>

void TfrmMain::LoadNotes() {
    std::exception_ptr unreadable;
    std::string problems;
    TStoreRead read = ReadStore(StoreFileName());
    switch (read.State) {
    case TStoreRead::Missing: break;
    case TStoreRead::Whole: break;
    case TStoreRead::Partial:
        FStoreUnread = true;
        problems =
            FillIn(tr("Not all of %1 could be read. It is kept as it is: before the notes are next saved, "
                      "it is set aside as %2"),
                   {StoreFileName(), AsideName()});
        break;
    case TStoreRead::NotAFile:
        FStoreUnread = true;
        problems =
            FillIn(tr("%1. It is kept as it is: before the notes are next saved, it is set aside as %2"),
                   {read.Problem, AsideName()});
        break;
    case TStoreRead::Unreadable:
        FStoreUnread = true;
        unreadable = read.Failure;
        break;
    }
    const std::vector<TStoredNote>& stored = read.Notes;
    // The base of a merge with what another computer writes into the store.
    FBaseNotes = WrittenBack(stored);
    FBaseKnown = read.State == TStoreRead::Whole;
    FBaseSize = read.Size;
    FBaseDigest = read.Digest;
    // The store as read is the journal's base; the notes shown are the store with the journal applied.
    std::vector<TStoredNote> notes = stored;
    bool applied = false;
    const std::string journalProblem = ApplyJournalFile(notes, applied);
    // Shown without being activated: a window manager that activated each would reach into every note (its
    // text field is made when it becomes the active window), and the user's focus stays where it is. A note
    // the user reaches for becomes editable at once.
    for (const TStoredNote& note : notes)
        CreateNote(note.Record, Utf8ToQString(note.Text), true);
    if (!applied) {
        const std::vector<Tmemlet*> created = Notes();
        for (std::size_t i = 0; i < created.size() && i < stored.size(); ++i)
            FBase[created[i]->Tag()] = {static_cast<int>(i), NoteDigest(stored[i])};
    }
    // What the journal held goes into the store at once, and the journal goes.
    std::exception_ptr unsaved;
    if (applied) {
        try {
            SaveNotes();
        } catch (...) {
            unsaved = std::current_exception();
        }
    }
    if (unreadable) std::rethrow_exception(unreadable);
    if (!journalProblem.empty()) problems += (problems.empty() ? "" : "\n\n") + journalProblem;
    if (!problems.empty()) throw Exception(problems);
    if (unsaved) std::rethrow_exception(unsaved);
}

std::string TfrmMain::JournalFileName() const { return ::JournalFileName(StoreFileName(), FMachine); }

std::string TfrmMain::ApplyJournalFile(std::vector<TStoredNote>& Notes, bool& Applied) {
    Applied = false;
    if (!FEnv.Journal) return {};
    const std::string name = JournalFileName();
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return {};
    TJournal journal;
    try {
        journal = ParseJournal(ReadFileBytes(name, MaxStoreBytes));
    } catch (const std::exception&) {
        journal.Damaged = true;
    }
    if (!journal.Entries.empty()) {
        Notes = ApplyJournal(std::move(Notes), journal.Entries);
        Applied = true;
    }
    if (!journal.Damaged) {
        // Nothing in it: it goes; with entries, it goes once the store holds them.
        if (!Applied) std::remove(name.c_str());
        return {};
    }
    // What could not be read may still hold typing: it stays, under a name not yet taken, and the next run
    // starts a journal of its own.
    std::string aside;
    try {
        aside = SetAside(name);
    } catch (const std::exception&) {
        return FillIn(tr("Not all of %1 could be read, and it could not be set aside"), {name});
    }
    return FillIn(
        tr("Not all of %1 could be read. What could be read of it is in the notes; the file is kept as %2"),
        {name, aside});
}

std::string TfrmMain::AsideName() const { return AsideNameOf(StoreFileName()); }

void TfrmMain::KeepUnreadStoreAside() {
    // What could not be read at start may still hold notes: it stays, under a name not yet taken.
    SetAside(StoreFileName());
    FStoreUnread = false;
}

void TfrmMain::SaveNotes() {
    // What another computer wrote into the store meanwhile is merged first, never written over.
    if (MergeOutside(true) == TOutside::Merged) WriteStore();
    MergeConflictCopies();
    WriteStore();
}

void TfrmMain::WriteStore() {
    const std::vector<Tmemlet*> all = Notes();
    std::vector<TStoredNote> notes;
    notes.reserve(all.size());
    for (const Tmemlet* note : all)
        notes.push_back({EncodeNoteRecord(note, false), note->Text().toStdString()});
    const std::string data = FormatStore(notes);
    BackUpStore();
    // What took the store's place meanwhile and is no file (a FIFO, a link to a device) goes aside too.
    if (FStoreUnread || IsThereButNoFile(StoreFileName())) KeepUnreadStoreAside();
    WriteFileAtomic(StoreFileName(), data);
    FBaseKnown = true;
    FBaseSize = data.size();
    FBaseDigest = Fnv1a(data);
    const std::vector<TStoredNote> readBack = WrittenBack(notes);
    MarkReplacedVersions(all, readBack);
    Rebase(all, readBack);
    FMergeChanged.clear();
    FNotesChanged = false;
    Timer->stop();
    RemoveMergedCopies();
}

void TfrmMain::Rebase(const std::vector<Tmemlet*>& All, const std::vector<TStoredNote>& ReadBack) {
    FBase.clear();
    FBaseNotes = ReadBack;
    for (std::size_t i = 0; i < All.size(); ++i)
        FBase[All[i]->Tag()] = {static_cast<int>(i), NoteDigest(ReadBack[i])};
    FJournalDue.clear();
    FJournalClosed.clear();
    if (JournalTimer) JournalTimer->stop();
    if (!FJournal) {
        // A journal an earlier run left (its save at start failed) is retired too.
        if (FEnv.Journal) std::remove(JournalFileName().c_str());
        return;
    }
    try {
        FJournal->Retire();
    } catch (const std::exception& E) {
        // A journal left behind is applied again at the next start, where it finds its notes as they are.
        std::fprintf(stderr, "Memlets: %s\n", E.what());
    }
}

void TfrmMain::WriteJournal() {
    if (!FEnv.Journal || (FJournalDue.empty() && FJournalClosed.empty())) return;
    std::vector<TJournalEntry> entries;
    auto entryOf = [this](int Tag) {
        TJournalEntry entry;
        entry.Run = FRun;
        entry.Number = Tag;
        if (const auto base = FBase.find(Tag); base != FBase.end()) {
            entry.BaseIndex = base->second.Index;
            entry.BaseDigest = base->second.Digest;
        }
        return entry;
    };
    for (const int tag : FJournalDue)
        if (const Tmemlet* note = FindNote(tag)) {
            TJournalEntry entry = entryOf(tag);
            entry.Note = {EncodeNoteRecord(note, false), note->Text().toStdString()};
            entries.push_back(std::move(entry));
        }
    for (const int tag : FJournalClosed) {
        TJournalEntry entry = entryOf(tag);
        entry.Closed = true;
        entries.push_back(std::move(entry));
    }
    try {
        if (!FJournal) FJournal = std::make_unique<TJournalWriter>(JournalFileName(), FMachine, FRun);
        FJournal->Append(entries);
        FJournalDue.clear();
        FJournalClosed.clear();
        FJournalFailed = false;
    } catch (const std::exception& E) {
        // The store's own save, at most ten seconds on, shows why the folder takes nothing; once is enough
        // here, and the entries are written with the next change.
        if (!FJournalFailed)
            std::fprintf(stderr, "Memlets: %s\n",
                         FillIn(tr("the journal could not be written: %1"), {E.what()}).c_str());
        FJournalFailed = true;
    }
}

void TfrmMain::TimerTimer() {
    if (!FNotesChanged) return;
    // A change from outside that waits for the typing to stop holds the save too; the journal keeps the
    // typing meanwhile.
    if (MergeOutside(false) == TOutside::Deferred) {
        Timer->start(1000);
        return;
    }
    FNotesChanged = false;
    SaveNotes();
}

void TfrmMain::FormCloseQuery(bool& CanClose) {
    SaveNotes();
    CanClose = true;
}

int TfrmMain::WMQueryEndSession() {
    try {
        SaveNotes();
        return 1;
    } catch (const std::exception&) {
        ShowLater(std::current_exception());
        return 0;
    }
}
