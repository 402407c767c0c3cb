// SPDX-License-Identifier: GPL-3.0-or-later
// The journal: what was typed since the store was last written, on disk within a second or two, so that a
// program that dies before its next save (killed, crashed, its display gone, the power cut) loses none of it.
// The store keeps its own cadence; the next start applies the journal to the store, saves, and removes it.
//
// The journal is appended to, never rewritten. It starts with a header line, then each run of the program
// that writes to it starts a section, and each entry is one note as it is now, in the store's own format:
//
//   MEMLETS-JOURNAL 1 <machine>
//   R <run>
//   N <number> <base index> <base digest> <length> <checksum>
//   <length bytes: the note's record line and text lines, as the store writes them>
//   C <number> <base index> <base digest> 0 <checksum>
//
// N is a note's record and text, C a closed note. A note is known by its run and number; the base index and
// digest name the note of the store it started from (-1 and 0 for a note made since), so an entry finds its
// note even when the store changed meanwhile. Each entry's checksum covers its line and its bytes: an entry
// torn by a crash, and whatever follows it, is not applied.
#pragma once

#include "NoteStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What identifies a note of a store: its record and text, as the store reads them back.
std::uint64_t NoteDigest(const TStoredNote& Note);

struct TJournalEntry {
    bool Closed = false;
    // The run that wrote it and the note's number in that run.
    std::uint64_t Run = 0;
    int Number = 0;
    // The note's position and digest in the store the run started from; -1 and 0 for a note made since.
    int BaseIndex = -1;
    std::uint64_t BaseDigest = 0;
    // The note now (not for a closed one).
    TStoredNote Note;
};

struct TJournal {
    std::string Machine;
    std::vector<TJournalEntry> Entries;
    // Bytes that make no entry: a torn or damaged end, or a file that is no journal. The entries before them
    // are whole.
    bool Damaged = false;
};

// The journal's first line, naming the computer that writes it.
std::string JournalHeader(std::string_view Machine);
// The line that starts a run's entries.
std::string JournalRunLine(std::uint64_t Run);
std::string FormatJournalEntry(const TJournalEntry& Entry);

TJournal ParseJournal(std::string_view Bytes);

// The notes of Store with the journal's entries applied: the last entry of each note counts. A note found in
// the store (at its base index, or elsewhere by its base digest) takes the entry's record and text, or goes
// when it was closed; a note not found (made since, or changed meanwhile in the store) is added at the end,
// unless the store already holds it as it is.
std::vector<TStoredNote> ApplyJournal(std::vector<TStoredNote> Store,
                                      const std::vector<TJournalEntry>& Entries);

// The journal of StoreFileName written on Machine: beside the store, named after both, so that a journal that
// a sync tool carries to another computer is never taken there for its own.
std::string JournalFileName(const std::string& StoreFileName, std::string_view Machine);

// Appends entries to a journal and flushes them to the disk. Opens the file on the first entries, writing the
// header and the run line; Retire removes it (once the store holds what it held). Raises EInOutError.
class TJournalWriter {
public:
    TJournalWriter(std::string FileName, std::string Machine, std::uint64_t Run);
    ~TJournalWriter();
    TJournalWriter(const TJournalWriter&) = delete;
    TJournalWriter& operator=(const TJournalWriter&) = delete;

    void Append(const std::vector<TJournalEntry>& Entries);
    // Closes and removes the file; a missing file is no failure.
    void Retire();
    const std::string& FileName() const { return FFileName; }

private:
    void Open();
    std::string FFileName;
    std::string FMachine;
    std::uint64_t FRun;
    int FFd = -1;
};
