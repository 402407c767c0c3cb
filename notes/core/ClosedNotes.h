// SPDX-License-Identifier: GPL-3.0-or-later
// The recently closed notes: a closed note's record and text, kept in a file beside the store so that the
// tray menu can bring the note back, also after a restart.
//
// The file is in the store's own format (NoteStore.h), the newest note last, and holds the MaxClosedNotes
// newest; it is named after the store, "Memlets.dat" -> "Memlets.closed.dat".
#pragma once

#include "NoteStore.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr std::size_t MaxClosedNotes = 50;

// StoreFileName with ".closed" before its extension; a name without an extension gets ".closed" appended.
std::string ClosedNotesFileName(const std::string& StoreFileName);

struct TClosedNote {
    // The record and the text, as the store keeps a note.
    TStoredNote Note;
    // What the note's caption strip showed when it was closed. A note read back from the file shows the first
    // line of its text: its number is not kept.
    std::string Caption;
    bool operator==(const TClosedNote&) const = default;
};

// The caption of a closed note read from the file: the first line of its text.
std::string ClosedNoteCaption(const std::string& Text);

// The list and its file. The file is written whole at every change (WriteFileAtomic), so that a closed note
// is on the disk before its window goes.
class TClosedNotes {
public:
    explicit TClosedNotes(std::string FileName);

    const std::string& FileName() const { return FFileName; }
    // Oldest first.
    const std::vector<TClosedNote>& Items() const { return FItems; }

    // Reads the file; none is an empty list. A file that cannot be read wholly (damaged, or not readable at
    // all) gives what could be read and is set aside before the list is next written: Load raises Exception
    // saying so once the notes that could be read are in the list.
    void Load();

    // Adds Note as the newest, the oldest going beyond MaxClosedNotes, and writes the file. When the file
    // cannot be written this raises and the list stays as it was.
    void Add(TClosedNote Note);

    // Takes the note at Index (0 the oldest) out of the list and writes the file. When the file cannot be
    // written this raises and the list stays as it was.
    TClosedNote Take(std::size_t Index);

private:
    void Write(const std::vector<TClosedNote>& Items);

    std::string FFileName;
    std::vector<TClosedNote> FItems;
    // The file held something that is not in the list: it goes aside before it is overwritten.
    bool FUnread = false;
};
