// SPDX-License-Identifier: GPL-3.0-or-later
// The three-way merge on any three stores: the base, this side's notes (each claiming a note of the base, or
// none) and the other side's.
//
// Besides running clean under the sanitizers: a note changed here is never closed nor replaced, what the
// merge replaces or closes was untouched here, and every text of this side's changed notes is in the result.
#include "Journal.h"
#include "Require.h"
#include "StoreMerge.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    // Three stores, separated by character 1; the first byte says which note of the base each of mine is.
    if (bytes.empty()) return 0;
    const unsigned char claims = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    std::string_view parts[3];
    for (int i = 0; i < 2; ++i) {
        const std::size_t cut = bytes.find('\x01');
        parts[i] = bytes.substr(0, cut);
        bytes = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
    }
    parts[2] = bytes;
    const std::vector<TStoredNote> base = WrittenBack(ParseStore(parts[0]).Notes);
    const std::vector<TStoredNote> theirs = WrittenBack(ParseStore(parts[2]).Notes);
    std::vector<TMineNote> mine;
    for (const TStoredNote& note : WrittenBack(ParseStore(parts[1]).Notes)) {
        const int claim =
            base.empty() ? -1 : static_cast<int>((claims + mine.size()) % (base.size() + 1)) - 1;
        mine.push_back({note, claim});
    }
    TSeenVersions old;
    if (claims & 1)
        for (const TStoredNote& note : theirs)
            if (NoteDigest(note) % 3 == 0) old.insert(NoteDigest(note));

    for (const TMergeSource source : {TMergeSource::Store, TMergeSource::ConflictCopy}) {
        const TMergeResult result = MergeNotes(base, mine, theirs, source, old);
        const auto untouched = [&](std::size_t M) {
            const int i = mine[M].BaseIndex;
            return i >= 0 && static_cast<std::size_t>(i) < base.size() && mine[M].Note == base[i];
        };
        for (const auto& [m, note] : result.Updated)
            Require(m < mine.size() && untouched(m),
                    "only a note untouched here takes the other side's version");
        for (const std::size_t m : result.Closed)
            Require(m < mine.size() && untouched(m), "only a note untouched here is closed");
        if (source == TMergeSource::ConflictCopy)
            Require(result.Updated.empty() && result.Closed.empty(), "a conflict copy only adds");
        const std::vector<TStoredNote> merged = ApplyMerge(mine, result);
        for (std::size_t m = 0; m < mine.size(); ++m)
            if (!untouched(m))
                Require(std::any_of(merged.begin(), merged.end(),
                                    [&](const TStoredNote& n) { return n.Text == mine[m].Note.Text; }),
                        "a note changed here stays");
    }
    return 0;
}
