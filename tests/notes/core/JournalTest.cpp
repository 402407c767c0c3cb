// SPDX-License-Identifier: GPL-3.0-or-later
#include "Journal.h"

#include "FileNames.h"

#include "SysUtils.h"
#include "TextFile.h"
#include "uNoteRec.h"

#include "../../ReadOnlyMount.h"
#include "../../TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/mount.h>

namespace {
// Starts from the default record so that each field but Left holds a valid value. Tests then tell
// notes apart by one number and by their text.
std::string Record(int Left) {
    TNoteRecord r = ParseNoteRecord(DefaultNoteRecord);
    r.Left = Left;
    return FormatNoteRecord(r);
}

// A note as the store reads it back: its text lines each end with "\n".
TStoredNote Note(int Left, std::string Text) { return {Record(Left), std::move(Text)}; }

// BaseIndex is the place of the note in the store that this entry changes, and the digest of Base
// lets the journal recognise that note if it has moved. A new note has BaseIndex -1; Base is then
// ignored and the digest stays 0, so callers pass {} for it.
TJournalEntry Entry(int Number, int BaseIndex, const TStoredNote& Base, const TStoredNote& Now,
                    std::uint64_t Run = 7) {
    TJournalEntry e;
    e.Run = Run;
    e.Number = Number;
    e.BaseIndex = BaseIndex;
    e.BaseDigest = BaseIndex >= 0 ? NoteDigest(Base) : 0;
    e.Note = Now;
    return e;
}

// An entry for a closed note carries an empty note and only the flag. Its base still matters: it
// names the note in the store that has to go.
TJournalEntry Closed(int Number, int BaseIndex, const TStoredNote& Base, std::uint64_t Run = 7) {
    TJournalEntry e = Entry(Number, BaseIndex, Base, {}, Run);
    e.Closed = true;
    return e;
}

// A journal as runs write it: each run starts its entries with its line.
std::string JournalOf(const std::vector<TJournalEntry>& Entries) {
    // The header and the line of run 7 are written even without entries, so the size of
    // JournalOf({}) is the offset at which the first entry starts.
    std::string bytes = JournalHeader("m1") + JournalRunLine(7);
    std::uint64_t run = 7;
    for (const TJournalEntry& e : Entries) {
        // The argument also updates run, so a line is written only where the run changes. Entries
        // of runs 1, 1 and 2 give lines for 7, 1 and 2; entries of the default run 7 add none.
        if (e.Run != run) bytes += JournalRunLine(run = e.Run);
        bytes += FormatJournalEntry(e);
    }
    return bytes;
}

// Read as binary so that the parser gets the exact bytes. A file that cannot be opened gives an
// empty string.
std::string ReadAll(const std::string& Name) {
    std::ifstream in(Name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

// Each text goes through the formatter and the parser, and must come back with "\n" line ends and
// a line end after its last line. The last case has text that looks like entry and run lines: it
// must stay text and not start a second entry.
TEST(Journal, EntriesReadBackAsTheStoreWouldReadTheirNotes) {
    const struct {
        const char* Name;
        std::string Text;
        std::string ReadBack;
    } cases[] = {
        {"no text", "", "\n"},
        {"one line, no line end", "abc", "abc\n"},
        {"line ends of every kind", "a\r\nb\rc\n", "a\nb\nc\n"},
        {"non-ASCII and a tab", "Grüße\t€\n", "Grüße\t€\n"},
        // The store keeps its note marker out of a note's text, and the spaces at its end.
        {"the note marker and the spaces at the end go", "one\n\bno note\ntwo \n\n", "one\nno note\ntwo\n"},
        {"a journal's own line in the text", "N 1 -1 0 5 0\nR 1\n", "N 1 -1 0 5 0\nR 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TJournal j = ParseJournal(JournalOf({Entry(101, -1, {}, Note(5, c.Text))}));
        EXPECT_FALSE(j.Damaged);
        EXPECT_EQ(j.Machine, "m1");
        // An ASSERT, because the checks below index the first entry.
        ASSERT_EQ(j.Entries.size(), 1u);
        EXPECT_EQ(j.Entries[0].Run, 7u);
        EXPECT_EQ(j.Entries[0].Number, 101);
        EXPECT_EQ(j.Entries[0].Note.Record, Record(5));
        EXPECT_EQ(j.Entries[0].Note.Text, c.ReadBack);
    }
}

// Cuts a journal of three entries at every byte, then changes single bytes in it. Whatever
// happens, the entries before the damage must be the same as in the whole journal.
TEST(Journal, ATornOrDamagedJournalGivesTheWholeEntriesBeforeTheDamage) {
    const TStoredNote base = Note(1, "base\n");
    const std::vector<TJournalEntry> entries = {Entry(101, 0, base, Note(1, "first\n")), Closed(102, -1, {}),
                                                Entry(103, -1, {}, Note(3, "third, Grüße\n"))};
    const std::string whole = JournalOf(entries);
    // Where each entry ends: a cut there loses the entries after it and nothing is damaged.
    std::vector<std::size_t> ends;
    // All entries are of run 7, so no further run lines lie between them, and adding up the sizes
    // of the formatted entries gives the exact offset where each one ends.
    std::size_t at = JournalOf({}).size();
    for (const TJournalEntry& e : entries)
        ends.push_back(at += FormatJournalEntry(e).size());
    // The last round cuts nothing, so the whole journal is checked too.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const TJournal j = ParseJournal(std::string_view(whole).substr(0, cut));
        std::size_t whole_entries = 0;
        // An entry counts only when the cut lies at or after its end; one missing byte loses it.
        while (whole_entries < ends.size() && ends[whole_entries] <= cut)
            ++whole_entries;
        ASSERT_EQ(j.Entries.size(), whole_entries);
        for (std::size_t i = 0; i < whole_entries; ++i)
            EXPECT_EQ(j.Entries[i].Note, ParseJournal(whole).Entries[i].Note);
        // The cuts that leave no piece of a line or entry: the empty file, the header alone, the
        // header with its run line, and the end of each entry. At any other cut the parser has to
        // report damage.
        const bool atBoundary = cut == 0 || cut == JournalOf({}).size() ||
                                cut == JournalHeader("m1").size() ||
                                std::find(ends.begin(), ends.end(), cut) != ends.end();
        EXPECT_EQ(j.Damaged, !atBoundary);
    }
    // A changed byte inside an entry ends the journal there.
    for (const char* change : {"first", "third"}) {
        SCOPED_TRACE(change);
        std::string damaged = whole;
        // Flipping this bit turns "f" into "F" or "t" into "T". The length stays the same, so the
        // damage can be noticed only from the content.
        damaged[damaged.find(change)] ^= 0x20;
        const TJournal j = ParseJournal(damaged);
        EXPECT_TRUE(j.Damaged);
        // Damage in the first entry leaves none, though the two after it are whole. Damage in the
        // third leaves the two before it.
        EXPECT_EQ(j.Entries.size(), std::string(change) == "first" ? 0u : 2u);
    }
    EXPECT_TRUE(ParseJournal("not a journal\n").Damaged);
    EXPECT_TRUE(ParseJournal(std::string(300, '\0')).Entries.empty());
}

// Each case gives a store, the entries applied to it and the notes expected, in order. A changed
// note keeps its place in the store, and a new one goes to the end.
TEST(Journal, AppliedToTheStoreEachNoteTakesItsLastEntry) {
    // Three notes that differ in both record and text, so their digests tell them apart.
    const TStoredNote a = Note(1, "a\n"), b = Note(2, "b\n"), c = Note(3, "c\n");
    // a2 is a with other text. a3 is a with other text and another Left, which stands for typing
    // followed by a move.
    const TStoredNote a2 = Note(1, "a typed\n"), a3 = Note(11, "a typed on\n"), n = Note(9, "new\n");
    const struct {
        const char* Name;
        std::vector<TStoredNote> Store;
        // Each entry names the note as the store held it, not as the entry before left it: both
        // entries of "typed into, then moved" have a as base, and the later one wins. For two
        // equal notes the digest is the same, so the index decides which is meant.
        std::vector<TJournalEntry> Entries;
        // Where no note in the store matches the base, the entry's note is added and nothing is
        // overwritten, unless the store already holds that very note. So {a2, b} with an entry
        // from a to a2 stays {a2, b}.
        std::vector<TStoredNote> Notes;
    } cases[] = {
        {"nothing", {a, b}, {}, {a, b}},
        {"a note typed into, then moved", {a, b}, {Entry(101, 0, a, a2), Entry(101, 0, a, a3)}, {a3, b}},
        {"a note closed", {a, b, c}, {Closed(102, 1, b)}, {a, c}},
        {"a new note typed into", {a}, {Entry(105, -1, {}, n)}, {a, n}},
        {"a new note typed into and closed", {a}, {Entry(105, -1, {}, n), Closed(105, -1, {})}, {a}},
        {"the same number in two runs is two notes",
         {a},
         {Entry(105, -1, {}, n, 1), Entry(105, -1, {}, a2, 2)},
         {a, n, a2}},
        // The store changed after the journal began (a save that the journal outlived, another copy's).
        {"its note moved in the store: found by what it was", {c, a, b}, {Entry(101, 0, a, a2)}, {c, a2, b}},
        {"two equal notes each find their own",
         {a, a},
         {Entry(101, 0, a, a2), Entry(102, 1, a, a3)},
         {a2, a3}},
        {"its note changed in the store: both stay",
         {Note(1, "a elsewhere\n"), b},
         {Entry(101, 0, a, a2)},
         {Note(1, "a elsewhere\n"), b, a2}},
        {"the store holds it already", {a2, b}, {Entry(101, 0, a, a2)}, {a2, b}},
        {"a closed note already gone from the store", {b}, {Closed(101, 0, a)}, {b}},
        {"an index beyond the store", {}, {Entry(101, 4, a, a2)}, {a2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Through the bytes, as the next start reads them.
        EXPECT_EQ(ApplyJournal(c.Store, ParseJournal(JournalOf(c.Entries)).Entries), c.Notes);
    }
}

// Three writers use one file name in turn. The first two leave the file behind, and the third
// removes it.
TEST(Journal, WriterAppendsRunsAndRetires) {
    TTempFolder dir;
    const std::string name = dir.Path() + "/Memlets.dat.m1.journal";
    const TStoredNote a = Note(1, "a\n");
    {
        // The last argument is the run, which the entries appended here carry too. The block ends
        // the writer before the next one opens the same file.
        TJournalWriter w(name, "m1", 1);
        w.Append({Entry(101, -1, {}, a, 1)});
        w.Append({Closed(101, -1, {}, 1)});
    }
    // A later run that finds the journal (its store could not be saved) goes on in it.
    {
        // Opening an existing journal must append to it; starting it anew would lose the two
        // entries of run 1.
        TJournalWriter w(name, "m1", 2);
        w.Append({Entry(101, -1, {}, Note(2, "b\n"), 2)});
    }
    TJournal j = ParseJournal(ReadAll(name));
    EXPECT_FALSE(j.Damaged);
    ASSERT_EQ(j.Entries.size(), 3u);
    EXPECT_EQ(j.Entries[1].Closed, true);
    EXPECT_EQ(j.Entries[2].Run, 2u);
    // Both runs use number 101. The close in run 1 must not reach the note of run 2, so just "b"
    // is left.
    EXPECT_EQ(ApplyJournal({}, j.Entries), std::vector<TStoredNote>{Note(2, "b\n")});

    TJournalWriter w(name, "m1", 3);
    w.Append({Entry(101, -1, {}, a, 3)});
    w.Retire();
    EXPECT_FALSE(std::filesystem::exists(name));
    // Retiring again, with the file already gone, must not throw.
    w.Retire();
}

TEST(Journal, AWriteThatFailsLeavesTheEntriesBeforeItReadable) {
    TTempFolder dir;
    const std::string folder = dir.Path() + "/small";
    std::filesystem::create_directory(folder);
    // A file system of 16 KiB makes a write fail for lack of space. Mounting needs rights that an
    // ordinary user often lacks, and the test is skipped then.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "cannot mount here";
    const std::string name = folder + "/Memlets.dat.m1.journal";
    {
        TJournalWriter w(name, "m1", 1);
        w.Append({Entry(101, -1, {}, Note(1, "kept\n"), 1)});
        // 64 KiB of text cannot fit into 16 KiB, so the write fails however much of it got to the
        // file.
        EXPECT_THROW(w.Append({Entry(101, -1, {}, Note(1, std::string(64 * 1024, 'x') + "\n"), 1)}),
                     EInOutError);
        // This entry has to follow "kept" directly. Were a part of the failed entry still in front
        // of it, the parser would stop there and never reach "after".
        w.Append({Entry(101, -1, {}, Note(1, "after\n"), 1)});
    }
    // Read before the unmount, as the file goes with its file system. The ASSERT comes after the
    // unmount because a failing one leaves the test at once and would leave the folder mounted.
    const TJournal j = ParseJournal(ReadAll(name));
    ::umount2(folder.c_str(), MNT_DETACH);
    EXPECT_FALSE(j.Damaged);
    ASSERT_EQ(j.Entries.size(), 2u);
    EXPECT_EQ(j.Entries[1].Note.Text, "after\n");

    // A journal where nothing can be written says so.
    const std::string ro = dir.Path() + "/ro";
    std::filesystem::create_directory(ro);
    TReadOnlyMount mount(ro);
    // Without the mount the folder can be written to and the check below would mean nothing, so
    // the test ends here.
    if (!mount.Ok()) return;
    TJournalWriter w(ro + "/j", "m1", 1);
    // The writer is made outside the check: making it must succeed, and it is the first append
    // that throws.
    EXPECT_THROW(w.Append({Entry(101, -1, {}, Note(1, "x\n"), 1)}), EInOutError);
}

// Named for its store and its computer: carried by a sync tool to another computer or another folder, a
// journal is never taken there for its own.
TEST(Journal, NamedForItsStoreAndItsComputer) {
    const std::string name = JournalFileName("/n/Memlets.dat", "0123456789abcdef");
    EXPECT_EQ(name.rfind("/n/Memlets.dat.", 0), 0u) << name;
    // Between the store's name and ".journal" stand exactly 12 characters, whatever the length of
    // the machine's id.
    EXPECT_EQ(name.size(), std::string("/n/Memlets.dat.").size() + 12 + std::string(".journal").size())
        << name;
    EXPECT_EQ(JournalFileName("/n/Memlets.dat", "0123456789abcdef"), name);
    EXPECT_NE(JournalFileName("/n/Memlets.dat", "0123456789abcdee"), name);
    // The same store however its path is spelt; another folder is another store.
    const auto tagOf = [](const std::string& Name) { return Name.substr(Name.size() - 20); };
    // The last 20 characters are the 12 of the tag and the 8 of ".journal". Comparing these leaves
    // out the folder in front, which would make the names differ by itself.
    EXPECT_EQ(tagOf(JournalFileName("/n/x/../Memlets.dat", "0123456789abcdef")), tagOf(name));
    EXPECT_NE(tagOf(JournalFileName("/m/Memlets.dat", "0123456789abcdef")), tagOf(name));
    const std::string me = ThisMachine();
    EXPECT_FALSE(me.empty());
    // The id becomes part of what names a file, so it must hold no slash, dot or space.
    EXPECT_EQ(me.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-"),
              std::string::npos);
    EXPECT_EQ(ThisMachine(), me);
    // The machine's id, where it has one: journals and locks written before are found by it.
    if (FILE* f = std::fopen("/etc/machine-id", "r")) {
        char id[64] = {};
        const bool read = std::fgets(id, sizeof id, f) != nullptr;
        std::fclose(f);
        // The id is 32 characters and its line end may follow. A shorter line is no such id, and
        // nothing is compared then.
        if (read && std::strlen(id) >= 32) {
            EXPECT_EQ(me, std::string(id, 32));
        }
    }
}
