// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClosedNotes.h"

#include "SysUtils.h"
#include "TextFile.h"
#include "Translations.h"

#include <QCoreApplication>

#include <cerrno>
#include <sys/stat.h>

// Holds the recently closed notes in memory and mirrors them in a file named after the store. Load
// fills the list and remembers in FUnread whether the file held more than could be read; Write
// then moves that file aside before replacing it. Add and Take change a copy of the list, write
// it, and only then make it the current one, so a failed write leaves the list as it was.
std::string ClosedNotesFileName(const std::string& StoreFileName) {
    const std::size_t slash = StoreFileName.rfind('/');
    const std::size_t dot = StoreFileName.rfind('.');
    // A dot in a folder's name is no extension: "/a.b/notes" becomes "/a.b/notes.closed".
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (!hasExt) return StoreFileName + ".closed";
    return StoreFileName.substr(0, dot) + ".closed" + StoreFileName.substr(dot);
}

// Without a line break find gives npos, and substr returns the whole text.
std::string ClosedNoteCaption(const std::string& Text) { return Text.substr(0, Text.find('\n')); }

TClosedNotes::TClosedNotes(std::string FileName) : FFileName(std::move(FileName)) {}

void TClosedNotes::Load() {
    FItems.clear();
    FUnread = false;
    struct stat st {};
    // Only a file that does not exist means an empty list; other errors go on to the read.
    if (::lstat(FFileName.c_str(), &st) != 0 && errno == ENOENT) return;
    std::string bytes;
    try {
        bytes = ReadFileBytes(FFileName);
    } catch (...) {
        FUnread = true;
        throw;
    }
    TStoreContent content = ParseStore(bytes);
    // A damaged file may hold more than the list keeps: the newest are what the menu offers.
    const std::size_t skip =
        content.Notes.size() > MaxClosedNotes ? content.Notes.size() - MaxClosedNotes : 0;
    for (std::size_t i = skip; i < content.Notes.size(); ++i) {
        TStoredNote& note = content.Notes[i];
        std::string caption = ClosedNoteCaption(note.Text);
        FItems.push_back({std::move(note), std::move(caption)});
    }
    if (content.Unused) {
        FUnread = true;
        throw Exception(
            FillIn(QCoreApplication::translate(
                       "Store", "Not all of %1 could be read. It is kept as it is: before the list of "
                                "recently closed notes is next written, it is set aside as %2"),
                   {FFileName, AsideNameOf(FFileName)}));
    }
}

void TClosedNotes::Write(const std::vector<TClosedNote>& Items) {
    std::vector<TStoredNote> notes;
    notes.reserve(Items.size());
    for (const TClosedNote& item : Items)
        notes.push_back(item.Note);
    const std::string data = FormatStore(notes);
    if (FUnread) {
        // FUnread is cleared only after this succeeds, so if it raises, the unread file is neither
        // overwritten nor forgotten.
        SetAside(FFileName);
        FUnread = false;
    }
    WriteFileAtomic(FFileName, data);
}

void TClosedNotes::Add(TClosedNote Note) {
    std::vector<TClosedNote> items = FItems;
    items.push_back(std::move(Note));
    if (items.size() > MaxClosedNotes) items.erase(items.begin(), items.end() - MaxClosedNotes);
    Write(items);
    FItems = std::move(items);
}

TClosedNote TClosedNotes::Take(std::size_t Index) {
    std::vector<TClosedNote> items = FItems;
    // at() raises std::out_of_range for a bad Index before anything is written.
    TClosedNote taken = std::move(items.at(Index));
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(Index));
    Write(items);
    FItems = std::move(items);
    return taken;
}
