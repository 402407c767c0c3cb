// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreMerge.h"

#include "Journal.h"
#include "uNoteRec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <tuple>
#include <unordered_map>

namespace {
// Left, top, width and height: the first 16 bytes of a record.
constexpr std::size_t PlaceBytes = 16;
// Left and top, which a note moved beside another changes.
constexpr std::size_t CornerBytes = 8;
// Beyond this many unmatched pairs the likeness of each is not weighed: notes are paired by text, then by
// place.
constexpr std::size_t MaxWeighedPairs = 1'000'000;

std::string_view FirstLine(std::string_view Text) { return Text.substr(0, Text.find('\n')); }

std::string_view PlaceOf(const TStoredNote& Note) {
    return Note.Record.size() >= PlaceBytes ? std::string_view(Note.Record).substr(0, PlaceBytes)
                                            : std::string_view();
}

// How much B looks like a later version of A: 0 for nothing alike.
int Likeness(const TStoredNote& A, const TStoredNote& B) {
    int score = 0;
    if (A.Text == B.Text) {
        score += 5;
    } else if (const std::string_view line = FirstLine(A.Text); !line.empty() && line == FirstLine(B.Text)) {
        score += 1;
    }
    if (A.Record == B.Record) {
        score += 3;
    } else if (!PlaceOf(A).empty() && PlaceOf(A) == PlaceOf(B)) {
        score += 2;
    }
    return score;
}

// A note that stands for the same note whatever its place: its record after left and top, and its text.
std::string Appearance(const TStoredNote& Note) {
    std::string key = Note.Record.size() > CornerBytes ? Note.Record.substr(CornerBytes) : std::string();
    key += '\0';
    key += Note.Text;
    return key;
}

// Here holds all of There: its text within Here's, and the same appearance but for the place. There is then
// an older version of Here (typed on since), and keeping it beside would keep nothing more.
bool HoldsAllOf(const TStoredNote& Here, const TStoredNote& There) {
    const std::string_view hereLook = Here.Record.size() > CornerBytes
                                          ? std::string_view(Here.Record).substr(CornerBytes)
                                          : std::string_view();
    const std::string_view thereLook = There.Record.size() > CornerBytes
                                           ? std::string_view(There.Record).substr(CornerBytes)
                                           : std::string_view();
    return hereLook == thereLook && Here.Text.find(There.Text) != std::string::npos;
}

TStoredNote Beside(TStoredNote Note) {
    std::int64_t left = 0, top = 0;
    if (Note.Record.size() >= CornerBytes && ReadNumber(std::string_view(Note.Record).substr(0, 4), left) &&
        ReadNumber(std::string_view(Note.Record).substr(4, 4), top))
        Note.Record.replace(0, CornerBytes, ZeroPad4(left + BesideOffset) + ZeroPad4(top + BesideOffset));
    return Note;
}

// Pairs the unmatched notes of the base (Unmatched) with the unmatched notes of theirs (Candidates), the most
// alike first; among equals, the nearest in the store's order.
void PairByLikeness(const std::vector<TStoredNote>& Base, const std::vector<TStoredNote>& Theirs,
                    const std::vector<std::size_t>& Unmatched, const std::vector<std::size_t>& Candidates,
                    std::vector<int>& TheirsOf) {
    if (Unmatched.empty() || Candidates.empty()) return;
    std::vector<bool> taken(Theirs.size());
    if (Unmatched.size() * Candidates.size() <= MaxWeighedPairs) {
        std::vector<std::tuple<int, std::size_t, std::size_t, std::size_t>> pairs;
        for (const std::size_t i : Unmatched)
            for (const std::size_t j : Candidates)
                if (const int score = Likeness(Base[i], Theirs[j]); score > 0)
                    pairs.emplace_back(-score, i > j ? i - j : j - i, i, j);
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [score, distance, i, j] : pairs) {
            if (TheirsOf[i] >= 0 || taken[j]) continue;
            TheirsOf[i] = static_cast<int>(j);
            taken[j] = true;
        }
        return;
    }
    // Too many to weigh each pair: the same text first, then the same place.
    for (const auto keyOf : {+[](const TStoredNote& n) { return std::string_view(n.Text); },
                             +[](const TStoredNote& n) { return PlaceOf(n); }}) {
        std::unordered_map<std::string_view, std::deque<std::size_t>> byKey;
        for (const std::size_t j : Candidates)
            if (!taken[j] && !keyOf(Theirs[j]).empty()) byKey[keyOf(Theirs[j])].push_back(j);
        for (const std::size_t i : Unmatched) {
            if (TheirsOf[i] >= 0) continue;
            const auto found = byKey.find(keyOf(Base[i]));
            if (found == byKey.end() || found->second.empty()) continue;
            TheirsOf[i] = static_cast<int>(found->second.front());
            taken[found->second.front()] = true;
            found->second.pop_front();
        }
    }
}
} // namespace

TStoredNote WrittenBack(const TStoredNote& Note) {
    const std::string_view record =
        Note.Record.size() < NoteRecordLength ? DefaultNoteRecord : std::string_view(Note.Record);
    std::vector<TStoredNote> read =
        ParseStore(FormatStore({{NormalizedNoteRecord(record), Note.Text}})).Notes;
    return read.empty() ? TStoredNote{NormalizedNoteRecord(record), {}} : std::move(read.front());
}

std::vector<TStoredNote> WrittenBack(const std::vector<TStoredNote>& Notes) {
    std::vector<TStoredNote> written;
    written.reserve(Notes.size());
    for (const TStoredNote& note : Notes)
        written.push_back(WrittenBack(note));
    return written;
}

std::vector<int> MatchNotes(const std::vector<TStoredNote>& Notes, const std::vector<TStoredNote>& Within) {
    std::unordered_map<std::uint64_t, std::deque<std::size_t>> byDigest;
    byDigest.reserve(Within.size());
    for (std::size_t j = 0; j < Within.size(); ++j)
        byDigest[NoteDigest(Within[j])].push_back(j);
    std::vector<int> match(Notes.size(), -1);
    for (std::size_t i = 0; i < Notes.size(); ++i) {
        const auto found = byDigest.find(NoteDigest(Notes[i]));
        if (found == byDigest.end()) continue;
        auto& candidates = found->second;
        const auto same = std::find_if(candidates.begin(), candidates.end(),
                                       [&](std::size_t j) { return Within[j] == Notes[i]; });
        if (same == candidates.end()) continue;
        match[i] = static_cast<int>(*same);
        candidates.erase(same);
    }
    return match;
}

bool SameNotes(const std::vector<TStoredNote>& A, const std::vector<TStoredNote>& B) {
    if (A.size() != B.size()) return false;
    const std::vector<int> match = MatchNotes(A, B);
    return std::none_of(match.begin(), match.end(), [](int j) { return j < 0; });
}

TMergeResult MergeNotes(const std::vector<TStoredNote>& Base, const std::vector<TMineNote>& Mine,
                        const std::vector<TStoredNote>& Theirs, TMergeSource Source,
                        const TSeenVersions& Seen) {
    const auto old = [&](const TStoredNote& Note) {
        return !Seen.empty() && Seen.count(NoteDigest(Note)) > 0;
    };
    // Each note of the base as theirs holds it, or closed there (-1).
    std::vector<int> theirsOf = MatchNotes(Base, Theirs);
    std::vector<bool> paired(Theirs.size());
    for (const int j : theirsOf)
        if (j >= 0) paired[j] = true;
    std::vector<std::size_t> unmatched, candidates;
    for (std::size_t i = 0; i < Base.size(); ++i)
        if (theirsOf[i] < 0) unmatched.push_back(i);
    for (std::size_t j = 0; j < Theirs.size(); ++j)
        if (!paired[j]) candidates.push_back(j);
    PairByLikeness(Base, Theirs, unmatched, candidates, theirsOf);
    for (const int j : theirsOf)
        if (j >= 0) paired[j] = true;

    // Each note of the base as mine holds it, or closed here (none).
    std::vector<int> mineOf(Base.size(), -1);
    for (std::size_t m = 0; m < Mine.size(); ++m) {
        const int i = Mine[m].BaseIndex;
        if (i >= 0 && static_cast<std::size_t>(i) < Base.size() && mineOf[i] < 0)
            mineOf[i] = static_cast<int>(m);
    }

    TMergeResult result;
    const bool takesChanges = Source == TMergeSource::Store;
    // Changed or closed there and untouched here: mine take their side.
    std::vector<std::size_t> added;
    std::vector<bool> beside;
    for (std::size_t i = 0; i < Base.size(); ++i) {
        const int m = mineOf[i];
        const int t = theirsOf[i];
        const bool changedHere = m >= 0 && !(Mine[m].Note == Base[i]);
        const bool changedThere = t >= 0 && !(Theirs[t] == Base[i]) && !old(Theirs[t]);
        if (m >= 0 && t >= 0) {
            if (!changedThere || Theirs[t] == Mine[m].Note) continue;
            if (!changedHere && takesChanges) {
                result.Updated.emplace_back(m, Theirs[t]);
            } else if (!HoldsAllOf(Mine[m].Note, Theirs[t])) {
                added.push_back(t);
                beside.push_back(true);
            }
        } else if (m >= 0) {
            // Closed there: closed here too, unless it changed here.
            if (!changedHere && takesChanges) result.Closed.push_back(m);
        } else if (t >= 0 && changedThere) {
            // Closed here, changed there: it stays, as changed.
            added.push_back(t);
            beside.push_back(false);
        }
    }
    for (std::size_t j = 0; j < Theirs.size(); ++j)
        if (!paired[j] && !old(Theirs[j])) {
            added.push_back(j);
            beside.push_back(false);
        }

    // What the merged notes hold, wherever it lies: a note added that is one of them would only repeat it.
    std::unordered_map<std::string, int> held;
    for (const TMineNote& note : Mine)
        ++held[Appearance(note.Note)];
    for (const auto& [m, note] : result.Updated) {
        --held[Appearance(Mine[m].Note)];
        ++held[Appearance(note)];
    }
    for (const std::size_t m : result.Closed)
        --held[Appearance(Mine[m].Note)];
    for (std::size_t k = 0; k < added.size(); ++k) {
        const TStoredNote& note = Theirs[added[k]];
        if (held[Appearance(note)]++ > 0) continue;
        result.Added.push_back(beside[k] ? Beside(note) : note);
    }
    return result;
}

std::vector<TStoredNote> ApplyMerge(const std::vector<TMineNote>& Mine, const TMergeResult& Result) {
    std::vector<const TStoredNote*> notes(Mine.size());
    for (std::size_t m = 0; m < Mine.size(); ++m)
        notes[m] = &Mine[m].Note;
    for (const auto& [m, note] : Result.Updated)
        notes[m] = &note;
    for (const std::size_t m : Result.Closed)
        notes[m] = nullptr;
    std::vector<TStoredNote> merged;
    merged.reserve(Mine.size() + Result.Added.size());
    for (const TStoredNote* note : notes)
        if (note) merged.push_back(*note);
    merged.insert(merged.end(), Result.Added.begin(), Result.Added.end());
    return merged;
}

bool IsConflictCopyName(std::string_view StoreName, std::string_view Name) {
    const std::size_t dot = StoreName.rfind('.');
    const std::string_view stem = StoreName.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : StoreName.substr(dot);
    if (Name.size() <= StoreName.size() || Name.substr(0, stem.size()) != stem ||
        Name.substr(Name.size() - extension.size()) != extension)
        return false;
    const std::string_view middle = Name.substr(stem.size(), Name.size() - stem.size() - extension.size());
    // Syncthing: Memlets.sync-conflict-<date>-<time>-<device>.dat
    if (middle.substr(0, 15) == ".sync-conflict-") return middle.size() > 15;
    // Nextcloud and ownCloud: Memlets (conflicted copy <date> <time>).dat; Dropbox: Memlets (<computer>'s
    // conflicted copy <date>).dat, and in other languages of its own.
    return middle.size() > 3 && middle.substr(0, 2) == " (" && middle.back() == ')' &&
           middle.find("conflicted copy") != std::string_view::npos;
}
