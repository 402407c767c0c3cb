// The store file: every note's record and text, beside the program. Read once at start, written ten seconds
// after a text change, when the main form closes and when the session ends.
#include "Unit1.h"

#include "Application.h"
#include "RichEdit.h"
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
    const std::vector<std::string> lines = SplitLines(bytes);
    if (lines.empty() || lines.front().find('\b') == std::string::npos) return;
    // A store that is not UTF-8 was written by the Windows program, in Windows-1252.
    const bool utf8 = IsValidUtf8(bytes.substr(0, bytes.find('\0')));

    for (const std::string& line : lines) {
        if (line.find('\b') != std::string::npos) {
            const std::string record = line.substr(1);
            CreateNote(utf8 ? record : RecordFromCp1252(record));
            FindNote(NextNumber)->memo->clear();
        } else {
            FindNote(NextNumber)->memo->AddLine(QString::fromStdString(utf8 ? line : Cp1252ToUtf8(line)));
        }
    }
}

void TfrmMain::KeepUnreadStoreAside() {
    // What could not be read at start may still hold notes: it stays, under a name not yet taken.
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(StoreFileName(), ec))) {
        FStoreUnread = false;
        return;
    }
    std::string aside = StoreFileName() + ".bak";
    for (int i = 1; fs::exists(fs::symlink_status(aside, ec)); ++i)
        aside = StoreFileName() + ".bak" + std::to_string(i);
    if (std::rename(StoreFileName().c_str(), aside.c_str()) != 0) RaiseLastOSError(errno, aside);
    FStoreUnread = false;
}

void TfrmMain::SaveNotes() {
    std::string data;
    for (const Tmemlet* note : Notes()) {
        data += '\b';
        data += EncodeNoteRecord(note, true);
        data += "\r\n";
    }
    if (FStoreUnread) KeepUnreadStoreAside();
    WriteFileAtomic(StoreFileName(), data);
}

void TfrmMain::TimerTimer() {
    if (!NotesChanged) return;
    NotesChanged = false;
    SaveNotes();
}

void TfrmMain::FormCloseQuery(bool& CanClose) {
    SaveNotes();
    CanClose = true;
}

int TfrmMain::WMQueryEndSession() {
    int answer = 0;
    Guarded([&] {
        SaveNotes();
        answer = 1;
    });
    return answer;
}
