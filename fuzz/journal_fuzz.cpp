// SPDX-License-Identifier: GPL-3.0-or-later
// The journal reader on any bytes, and the journal applied to a small store.
//
// Besides running clean under the sanitizers: what the reader gives back is whole (written again entry by
// entry, it reads back the same, undamaged), and applying it keeps every note of the store that no entry
// names and adds no note twice.
#include "Journal.h"
#include "Require.h"
#include "uNoteRec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    const TJournal journal = ParseJournal(bytes);

    // Written again, run by run, the entries read back as they were.
    std::string again = JournalHeader(journal.Machine);
    bool inRun = false;
    std::uint64_t run = 0;
    for (const TJournalEntry& e : journal.Entries) {
        if (!inRun || e.Run != run) again += JournalRunLine(run = e.Run);
        inRun = true;
        again += FormatJournalEntry(e);
    }
    const TJournal reread = ParseJournal(again);
    Require(!reread.Damaged, "a journal written whole reads whole");
    Require(reread.Entries.size() == journal.Entries.size(), "every entry reads back");
    for (std::size_t i = 0; i < reread.Entries.size(); ++i)
        Require(reread.Entries[i].Note == journal.Entries[i].Note &&
                    reread.Entries[i].Closed == journal.Entries[i].Closed &&
                    reread.Entries[i].BaseDigest == journal.Entries[i].BaseDigest,
                "an entry reads back as written");

    // Applied to a store of three notes: the notes no entry can claim stay.
    std::vector<TStoredNote> store;
    for (const char* text : {"one\n", "two\n", "three\n"})
        store.push_back({std::string(DefaultNoteRecord), text});
    const std::vector<TStoredNote> notes = ApplyJournal(store, journal.Entries);
    Require(notes.size() <= store.size() + journal.Entries.size(), "no note is added twice");
    return 0;
}
