// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreMerge.h"

#include "Journal.h"
#include "uNoteRec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {
// A note at Left, Top in the default appearance.
TStoredNote Note(const std::string& Text, int Left = 100, int Top = 100) {
    // Starts from the default record, so two notes made here differ only in text and place, and a
    // merge can tell them apart by nothing else.
    TNoteRecord r = ParseNoteRecord(DefaultNoteRecord);
    r.Left = Left;
    r.Top = Top;
    return {FormatNoteRecord(r), Text};
}

// Takes the note by value, so the shared constants below stay as they are. The record is parsed
// and formatted again rather than built anew, which carries the rest of its fields along with the
// new place.
TStoredNote Moved(TStoredNote N, int Left, int Top) {
    TNoteRecord r = ParseNoteRecord(N.Record);
    r.Left = Left;
    r.Top = Top;
    N.Record = FormatNoteRecord(r);
    return N;
}

// Gives the place expected of the losing version when a note ends up twice: shifted right and down
// by BesideOffset from where that version itself lay. A3 at 10,10 is thus expected at 10 +
// BesideOffset on both axes.
TStoredNote Beside(const TStoredNote& N) {
    const TNoteRecord r = ParseNoteRecord(N.Record);
    return Moved(N, r.Left + BesideOffset, r.Top + BesideOffset);
}

// Mine as the base reads it back, each note its own base's.
std::vector<TMineNote> Untouched(const std::vector<TStoredNote>& Base) {
    std::vector<TMineNote> mine;
    // The index is the note's position in Base, so the result belongs to that very vector. Each
    // note carries its index along, so notes may later be erased or added without upsetting the
    // others.
    for (std::size_t i = 0; i < Base.size(); ++i)
        mine.push_back({Base[i], int(i)});
    return mine;
}

// Turns notes into sorted lines such as "alpha\n @10,10", so two sets compare equal whatever their
// order. Duplicates still count, as each note gives a line of its own. Of the record only Left and
// Top are compared; a difference in another field would go unnoticed here.
std::vector<std::string> Describe(const std::vector<TStoredNote>& Notes) {
    std::vector<std::string> out;
    for (const TStoredNote& n : Notes) {
        const TNoteRecord r = ParseNoteRecord(n.Record);
        out.push_back(n.Text + " @" + std::to_string(r.Left) + "," + std::to_string(r.Top));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A2 and A3 keep the place of A, and B2 that of B, so they are changes of text alone. D and E are
// in no base below and serve as notes added by one side or the other.
const TStoredNote A = Note("alpha\n", 10, 10);
const TStoredNote B = Note("bravo\nsecond line\n", 300, 10);
const TStoredNote C = Note("charlie\n", 10, 300);
const TStoredNote A2 = Note("alpha, changed\n", 10, 10);
const TStoredNote A3 = Note("alpha, changed otherwise\n", 10, 10);
const TStoredNote B2 = Note("bravo\nsecond line changed\n", 300, 10);
const TStoredNote D = Note("delta\n", 500, 500);
const TStoredNote E = Note("echo\n", 600, 600);

// One merge and its outcome. The rows are brace-initialised by position, so a change in the order
// of the fields has to be made in all the tables too.
struct TCase {
    const char* Name;
    std::vector<TStoredNote> Base;
    // Each entry pairs a note with its index in Base, or -1 for a note made here since. A base
    // note whose index is missing was closed here: {{A, 0}, {C, 2}} means B is gone.
    std::vector<TMineNote> Mine;
    // Has no indices, unlike Mine: the merge has to find out by itself which base note each of
    // these comes from, by text and place.
    std::vector<TStoredNote> Theirs;
    // Decides what a change or a gap in Theirs means; the two tables below show the difference.
    TMergeSource Source;
    std::vector<TStoredNote> Expected;
};

// Holds no state, so both tables can run through the same test body.
class MergeRules : public ::testing::TestWithParam<TCase> {};

TEST_P(MergeRules, EachNoteTakesTheSideThatChangedItAndNothingIsLost) {
    const TCase& c = GetParam();
    // The merge only yields a result; ApplyMerge then carries it out on the same Mine it was
    // worked out from. No seen versions are passed, so old versions on the other side count as
    // changes here.
    const TMergeResult result = MergeNotes(c.Base, c.Mine, c.Theirs, c.Source);
    EXPECT_EQ(Describe(ApplyMerge(c.Mine, result)), Describe(c.Expected));
}

// Has to stand below A, B and C: objects at namespace scope in one file are initialised in the
// order of their definitions, and this one copies them.
const std::vector<TStoredNote> Abc = {A, B, C};

// Against the store, a side that changed a note beats a side that left it alone or closed it. If
// both changed the text, mine stays and theirs is added beside it: A2 here and A3 there turn three
// notes into four. If both only moved it, no text is at stake, so the place here wins and no copy
// is made: 1,1 against 2,2 gives 1,1. The same change or the same new note on both sides is kept
// once.
INSTANTIATE_TEST_SUITE_P(
    Store, MergeRules,
    ::testing::Values(
        TCase{"NothingChanged", Abc, Untouched(Abc), Abc, TMergeSource::Store, Abc},
        TCase{"TextChangedThere", Abc, Untouched(Abc), {A2, B, C}, TMergeSource::Store, {A2, B, C}},
        TCase{"MovedThere",
              Abc,
              Untouched(Abc),
              {A, Moved(B, 700, 700), C},
              TMergeSource::Store,
              {A, Moved(B, 700, 700), C}},
        TCase{"MovedAndTextChangedThere",
              Abc,
              Untouched(Abc),
              {A, Moved(B2, 1, 1), C},
              TMergeSource::Store,
              {A, Moved(B2, 1, 1), C}},
        TCase{"ChangedHere", Abc, {{A2, 0}, {B, 1}, {C, 2}}, Abc, TMergeSource::Store, {A2, B, C}},
        TCase{"DifferentNotesChangedOnEachSide",
              Abc,
              {{A2, 0}, {B, 1}, {C, 2}},
              {A, B2, C},
              TMergeSource::Store,
              {A2, B2, C}},
        TCase{"SameNoteChangedOnBothSides",
              Abc,
              {{A2, 0}, {B, 1}, {C, 2}},
              {A3, B, C},
              TMergeSource::Store,
              {A2, Beside(A3), B, C}},
        TCase{"SameNoteChangedAlikeOnBothSides",
              Abc,
              {{A2, 0}, {B, 1}, {C, 2}},
              {A2, B, C},
              TMergeSource::Store,
              {A2, B, C}},
        // Both changed, and what is here holds all of theirs (typed on from it): theirs adds nothing.
        TCase{"TheirsIsAnOlderVersionOfMine",
              {Note("x\n", 10, 10)},
              {{Note("more alpha\n", 10, 10), 0}},
              {Note("alpha\n", 10, 10)},
              TMergeSource::Store,
              {Note("more alpha\n", 10, 10)}},
        TCase{"MovedDifferentlyOnBothSides",
              Abc,
              {{Moved(A, 1, 1), 0}, {B, 1}, {C, 2}},
              {Moved(A, 2, 2), B, C},
              TMergeSource::Store,
              {Moved(A, 1, 1), B, C}},
        TCase{"AddedOnEachSide",
              Abc,
              {{A, 0}, {B, 1}, {C, 2}, {D, -1}},
              {A, B, C, E},
              TMergeSource::Store,
              {A, B, C, D, E}},
        TCase{"AddedAlikeOnBothSides",
              Abc,
              {{A, 0}, {B, 1}, {C, 2}, {D, -1}},
              {A, B, C, D},
              TMergeSource::Store,
              {A, B, C, D}},
        TCase{"ClosedThere", Abc, Untouched(Abc), {A, C}, TMergeSource::Store, {A, C}},
        TCase{"ClosedThereChangedHere",
              Abc,
              {{A, 0}, {B2, 1}, {C, 2}},
              {A, C},
              TMergeSource::Store,
              {A, B2, C}},
        TCase{"ClosedHereChangedThere", Abc, {{A, 0}, {C, 2}}, {A, B2, C}, TMergeSource::Store, {A, B2, C}},
        TCase{"ClosedHereUntouchedThere", Abc, {{A, 0}, {C, 2}}, Abc, TMergeSource::Store, {A, C}},
        TCase{"ClosedOnBothSides", Abc, {{A, 0}, {C, 2}}, {A, C}, TMergeSource::Store, {A, C}},
        TCase{"ReorderedThere", Abc, Untouched(Abc), {C, A, B}, TMergeSource::Store, Abc},
        TCase{"EverythingClosedThere", Abc, Untouched(Abc), {}, TMergeSource::Store, {}},
        // Two notes of the same text: the one changed there is the one that changes here.
        TCase{"TwinsOneChangedThere",
              {Note("same\n", 1, 1), Note("same\n", 2, 2)},
              {{Note("same\n", 1, 1), 0}, {Note("same\n", 2, 2), 1}},
              {Note("same\n", 1, 1), Note("same, edited\n", 2, 2)},
              TMergeSource::Store,
              {Note("same\n", 1, 1), Note("same, edited\n", 2, 2)}},
        // Changed there beyond recognition (other text, other place): closed and made anew, which comes to
        // the same where it was untouched here, and keeps both where it was not.
        TCase{"ReplacedThereUntouchedHere",
              Abc,
              Untouched(Abc),
              {A, Note("zulu\n", 900, 900), C},
              TMergeSource::Store,
              {A, Note("zulu\n", 900, 900), C}},
        TCase{"ReplacedThereChangedHere",
              Abc,
              {{A, 0}, {B2, 1}, {C, 2}},
              {A, Note("zulu\n", 900, 900), C},
              TMergeSource::Store,
              {A, B2, Note("zulu\n", 900, 900), C}},
        // A store read for the first time: everything of theirs that mine lacks appears.
        TCase{"NoBase", {}, {{A, -1}, {D, -1}}, {A, B}, TMergeSource::Store, {A, B, D}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A conflict copy may add but not replace or close. With A untouched here and A2 in the copy, the
// store would yield A2 alone; here A stays at 10,10 and A2 goes beside it. A note the copy lacks
// stays open. B2 in the copy of a note closed here comes back at its own place, as there is no B
// left to lie beside.
INSTANTIATE_TEST_SUITE_P(
    ConflictCopy, MergeRules,
    ::testing::Values(
        TCase{"SameAsTheStore", Abc, Untouched(Abc), Abc, TMergeSource::ConflictCopy, Abc},
        // The copy is the losing side of a note changed on two computers: the winner stays, the loser beside.
        TCase{"ChangedInTheCopy",
              Abc,
              Untouched(Abc),
              {A2, B, C},
              TMergeSource::ConflictCopy,
              {A, Beside(A2), B, C}},
        TCase{"LacksANote", Abc, Untouched(Abc), {A, C}, TMergeSource::ConflictCopy, Abc},
        TCase{"HoldsANoteTheStoreLacks",
              Abc,
              Untouched(Abc),
              {A, B, C, D},
              TMergeSource::ConflictCopy,
              {A, B, C, D}},
        TCase{"HoldsANoteClosedHere",
              Abc,
              {{A, 0}, {C, 2}},
              {A, B2, C},
              TMergeSource::ConflictCopy,
              {A, B2, C}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The other side wrote before it had seen this side's newer versions (both saved before the sync tool met,
// or a conflict copy holds the losing side): the versions the user replaced or closed here are old news,
// neither taken nor added again.
TEST(StoreMerge, VersionsReplacedHereAreOldNotChanges) {
    // Holds digests of A, B, C and B2 but not of A2. That gap is what lets the third case tell a
    // new change from an old version.
    TSeenVersions seen;
    // The digest is taken of the note as written back, the same form all notes are brought into
    // before the merge below.
    for (const TStoredNote& n : {A, B, C, B2})
        seen.insert(NoteDigest(WrittenBack(n)));
    // The base is already this side's latest state, so an old version looks like news. With base
    // {A, B2, C}, B there would pass for a change of B2, and with base {A, C} for an added note;
    // its digest in seen rules out both. In the third case A2 has no digest and is taken, while B
    // beside it is ignored, which gives {A2, B2, C}. In the last, A and B are known, so no copies
    // appear beside A2 and B2.
    const TCase cases[] = {
        {"an old version of a note changed here",
         {A, B2, C},
         Untouched({A, B2, C}),
         {A, B, C},
         TMergeSource::Store,
         {A, B2, C}},
        {"a note closed here that the other side still had",
         {A, C},
         Untouched({A, C}),
         {A, B, C},
         TMergeSource::Store,
         {A, C}},
        {"a new change there beside an old one",
         {A, B2, C},
         Untouched({A, B2, C}),
         {A2, B, C},
         TMergeSource::Store,
         {A2, B2, C}},
        {"a conflict copy of old versions",
         {A2, B2, C},
         Untouched({A2, B2, C}),
         {A, B, C},
         TMergeSource::ConflictCopy,
         {A2, B2, C}},
    };
    for (const auto& c : cases) {
        // All cases share one test, so the trace is what names the failing one.
        SCOPED_TRACE(c.Name);
        std::vector<TStoredNote> base = WrittenBack(c.Base), theirs = WrittenBack(c.Theirs);
        // The cases are const, so the notes are converted in a copy. Only the note is replaced;
        // its BaseIndex stays and still points into the base.
        std::vector<TMineNote> mine = c.Mine;
        for (TMineNote& m : mine)
            m.Note = WrittenBack(m.Note);
        // The expected notes take the same way through WrittenBack, so that a change it makes to a
        // note does not show up as a failure of the merge.
        EXPECT_EQ(Describe(ApplyMerge(mine, MergeNotes(base, mine, theirs, c.Source, seen))),
                  Describe(WrittenBack(c.Expected)));
    }
}

// Two computers edit their copies of one store; each merges what the other wrote, as the sync tool carries
// it. After one round trip both hold the same notes, and no text typed on either side is gone.
TEST(StoreMerge, TwoComputersAgreeAfterOneRoundTripAndLoseNoText) {
    // Every seed is a different history of edits. A failure names its seed, and running that seed
    // alone repeats it.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<TStoredNote> base;
        // Eight notes that differ in both text and place, such as "note 3\n" at 30,60, so that at
        // the start none can be taken for another.
        for (int i = 0; i < 8; ++i)
            base.push_back(Note("note " + std::to_string(i) + "\n", 10 * i, 20 * i));
        // Draws from the one generator it captures by reference, so the second call goes on where
        // the first stopped and the two sides get different edits. Both start from the same base.
        // Four edits may hit one note several times, including one just added.
        const auto edit = [&](const char* Side) {
            std::vector<TMineNote> mine = Untouched(base);
            for (int k = 0; k < 4; ++k) {
                // The size is never zero here, as the erase below leaves the last note alone;
                // otherwise the remainder would be a division by zero.
                const std::size_t at = random() % mine.size();
                switch (random() % 4) {
                // The side and the round go into the text, as in "note 3\nA1\n". Typing on both
                // sides thus never comes out alike, nor does one side's text contain the other's,
                // in which case the merge would rightly keep only the longer one.
                case 0: mine[at].Note.Text += std::string(Side) + std::to_string(k) + "\n"; break;
                // A move alone is not counted as typed below: when both sides move a note, one of
                // the two places is lost by rule.
                case 1: mine[at].Note = Moved(mine[at].Note, int(random() % 900), int(random() % 900)); break;
                case 2:
                    if (mine.size() > 1) mine.erase(mine.begin() + std::ptrdiff_t(at));
                    break;
                // New notes of both sides lie at the default 100,100 and differ by text alone.
                // They have no base, hence -1.
                default: mine.push_back({Note(std::string("new on ") + Side + std::to_string(k) + "\n"), -1});
                }
            }
            // What this side typed and still holds: no merge may lose it.
            std::vector<std::string> typed;
            // The index is tested first, since -1 must not reach base[]. Notes erased on this side
            // are not in mine any more, so their text is not asked for.
            for (const TMineNote& m : mine)
                if (m.BaseIndex < 0 || m.Note.Text != base[m.BaseIndex].Text) typed.push_back(m.Note.Text);
            return std::make_pair(mine, typed);
        };
        // The order of the two calls matters for repeating a seed, as they share the generator.
        const auto [here, typedHere] = edit("A");
        const auto [there, typedThere] = edit("B");
        // Drops the base indices, as a store holds only the notes. The other computer has to match
        // them up again.
        const auto notesOf = [](const std::vector<TMineNote>& Mine) {
            std::vector<TStoredNote> notes;
            for (const TMineNote& m : Mine)
                notes.push_back(m.Note);
            return notes;
        };
        // A merges what B wrote, and writes the result; B merges that.
        const std::vector<TStoredNote> written = notesOf(there);
        // The common base is the state before either side's edits. The source is left at its
        // default.
        const std::vector<TStoredNote> mergedHere = ApplyMerge(here, MergeNotes(base, here, written));
        // Having written its notes, B takes what it wrote as its new base, so nothing counts as
        // changed on its side in the second merge. It therefore has to accept all that A made of
        // the notes, including closed ones and copies set beside.
        const std::vector<TMineNote> rebased = Untouched(written);
        const std::vector<TStoredNote> mergedThere =
            ApplyMerge(rebased, MergeNotes(written, rebased, mergedHere));
        // Compared without regard to order, which may differ between the two computers.
        EXPECT_EQ(Describe(mergedThere), Describe(mergedHere));
        // Looking through mergedHere is enough, since the line above has compared it with the
        // other side. The text must match as a whole; being part of another note does not count.
        for (const auto* typed : {&typedHere, &typedThere})
            for (const std::string& text : *typed)
                EXPECT_TRUE(std::any_of(mergedHere.begin(), mergedHere.end(),
                                        [&](const TStoredNote& n) { return n.Text == text; }))
                    << "lost: " << text;
    }
}

// The mark has to stand between the store's stem and its extension, with something after
// "sync-conflict-". A name with the right mark still fails if it belongs to another store, has a
// further ending such as .bak, or is one of the sync tool's temporary files, which begin with
// ".syncthing.". A plain "(copy)" is not a conflict.
TEST(StoreMerge, ConflictCopiesAreKnownByTheNamesTheSyncToolsGiveThem) {
    struct {
        const char* Name;
        bool Copy;
    } const cases[] = {
        {"Memlets.sync-conflict-20261217-101112-ABCDEFG.dat", true},
        {"Memlets (conflicted copy 2026-12-17 101112).dat", true},
        {"Memlets (Laptop's conflicted copy 2026-12-17).dat", true},
        {"Memlets.dat", false},
        {"Memlets.sync-conflict-.dat", false},
        {".syncthing.Memlets.dat.tmp", false},
        {".syncthing.Memlets.sync-conflict-20261217-101112-ABCDEFG.dat.tmp", false},
        {"Memlets.dat.bak", false},
        {"Memlets (copy).dat", false},
        {"Other.sync-conflict-20261217-101112-ABCDEFG.dat", false},
        {"Memlets.sync-conflict-20261217-101112-ABCDEFG.dat.bak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsConflictCopyName("Memlets.dat", c.Name), c.Copy) << c.Name;
}
} // namespace
