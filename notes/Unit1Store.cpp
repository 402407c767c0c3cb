// The main form's (Unit1's) store commands. The store file: every note's record and text, beside the program.
// Read once at start, written ten seconds after a text change, when the main form closes and when the session
// ends.
#include "Unit1.h"

#include "Application.h"
#include "ClosedNotes.h"
#include "NoteStore.h"
#include "SysUtils.h"
#include "TextFile.h"
#include "minForm.h"
#include "uNoteRec.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

void TfrmMain::LoadNotes() {
    struct stat st {};
    if (::lstat(StoreFileName().c_str(), &st) != 0 && errno == ENOENT) return;

    std::string bytes;
    try {
        bytes = ReadFileBytes(StoreFileName());
    } catch (...) {
        FStoreUnread = true;
        throw;
    }
    const TStoreContent store = ParseStore(bytes);
    for (const TStoredNote& stored : store.Notes) {
        CreateNote(stored.Record, QString::fromStdString(stored.Text));
    }
    if (store.Unused) {
        FStoreUnread = true;
        throw Exception("Not all of " + StoreFileName() + " could be read. It is kept as it is: " +
                        "before the notes are next saved, it is set aside as " + AsideName());
    }
}

std::string TfrmMain::AsideName() const { return AsideNameOf(StoreFileName()); }

void TfrmMain::KeepUnreadStoreAside() {
    // What could not be read at start may still hold notes: it stays, under a name not yet taken.
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(StoreFileName(), ec))) {
        FStoreUnread = false;
        return;
    }
    const std::string aside = AsideName();
    if (std::rename(StoreFileName().c_str(), aside.c_str()) != 0) RaiseLastOSError(errno, aside);
    FStoreUnread = false;
}

void TfrmMain::SaveNotes() {
    std::vector<TStoredNote> notes;
    notes.reserve(Notes().size());
    for (const Tmemlet* note : Notes())
        notes.push_back({EncodeNoteRecord(note, false), note->Text().toStdString()});
    const std::string data = FormatStore(notes);
    BackUpStore();
    if (FStoreUnread) KeepUnreadStoreAside();
    WriteFileAtomic(StoreFileName(), data);
}

void TfrmMain::TimerTimer() {
    if (!FNotesChanged) return;
    FNotesChanged = false;
    SaveNotes();
}

void TfrmMain::FormCloseQuery(bool& CanClose) {
    SaveNotes();
    CanClose = true;
}

int TfrmMain::WMQueryEndSession() {
    int answer = 0;
    Guarded(FEnv.Failures, [&] {
        SaveNotes();
        answer = 1;
    });
    return answer;
}
