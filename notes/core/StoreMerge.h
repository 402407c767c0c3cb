// SPDX-License-Identifier: GPL-3.0-or-later
// The store shared between computers: a sync tool (Syncthing, Nextcloud, Dropbox) carries the file, and each
// running Memlets merges what arrives with its own notes, note by note, three ways: the base (the store as
// this program last read or wrote it), its own notes now (mine) and the file now (theirs).
//
// The store holds no names for its notes. A note of theirs is the base's note it is byte for byte; of the
// rest, a note of theirs is the base's note it is most like (the same text, the same place and size, the same
// first line); what is like nothing was closed on one side and made on the other. Mine are known exactly:
// each of them was read or written as one note of the base, or made since.
#pragma once

#include "NoteStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

struct TMineNote {
    // The note as the store reads it back (ParseStore(FormatStore({note}))).
    TStoredNote Note;
    // The note of the base it was read or written as; -1 for a note made since.
    int BaseIndex = -1;
};

enum class TMergeSource {
    // The store itself, changed by the other side: its changes and closes are taken.
    Store,
    // A sync tool's conflict copy: an older or a losing version of the store. Only what it holds that the
    // notes lack is taken, as new notes; nothing is changed or closed by it.
    ConflictCopy,
};

struct TMergeResult {
    // Notes of mine (index into Mine) that take the other side's version: changed there, untouched here.
    std::vector<std::pair<std::size_t, TStoredNote>> Updated;
    // Notes of mine (index into Mine) closed on the other side and untouched here.
    std::vector<std::size_t> Closed;
    // New notes, in this order: made on the other side, closed here but changed there, and the other side's
    // version of a note changed on both sides (beside it, moved by BesideOffset).
    std::vector<TStoredNote> Added;

    bool Empty() const { return Updated.empty() && Closed.empty() && Added.empty(); }
};

// How far down and right the other side's version of a note changed on both sides lies from it.
inline constexpr int BesideOffset = 24;

// The versions of notes (NoteDigest of the notes as WrittenBack gives them) that the user replaced here, by
// typing, moving or closing. A version of theirs that is one of them is no change there but an old version:
// the other side wrote before it had seen the newer one (two computers saving before the sync tool met, a
// conflict copy). It is not taken, and not added. A version that a merge replaced here is not old: it may be
// the only copy of a change the other side never saw.
using TSeenVersions = std::unordered_set<std::uint64_t>;

TMergeResult MergeNotes(const std::vector<TStoredNote>& Base, const std::vector<TMineNote>& Mine,
                        const std::vector<TStoredNote>& Theirs, TMergeSource Source = TMergeSource::Store,
                        const TSeenVersions& Seen = {});

// The notes with the merge applied, in the order the main form keeps them: mine in their order (updated ones
// in place, closed ones left out), then the added ones.
std::vector<TStoredNote> ApplyMerge(const std::vector<TMineNote>& Mine, const TMergeResult& Result);

// What a note made from Note writes back to the store and reads back from it: its record normalized (a
// short one replaced by the default record), its text as the store keeps it. The merge compares notes so.
TStoredNote WrittenBack(const TStoredNote& Note);
std::vector<TStoredNote> WrittenBack(const std::vector<TStoredNote>& Notes);

// True when A and B hold the same notes, whatever their order.
bool SameNotes(const std::vector<TStoredNote>& A, const std::vector<TStoredNote>& B);

// For each of Notes, the index of a note of Within that is the same, byte for byte, each used once; -1 where
// there is none.
std::vector<int> MatchNotes(const std::vector<TStoredNote>& Notes, const std::vector<TStoredNote>& Within);

// A sync tool's conflict copy of the store named StoreName ("Memlets.dat"), by the name it gets: Syncthing's
// "Memlets.sync-conflict-20261217-101112-ABCDEFG.dat", Nextcloud's "Memlets (conflicted copy 2026-12-17
// 101112).dat", Dropbox's "Memlets (Laptop's conflicted copy 2026-12-17).dat".
bool IsConflictCopyName(std::string_view StoreName, std::string_view Name);
