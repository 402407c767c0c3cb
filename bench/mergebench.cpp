// SPDX-License-Identifier: GPL-3.0-or-later
// Times the merge of a store that another computer changed, as the running program does it: the file read
// back into notes, this program's notes as the store reads them, the three-way merge and the check whether
// the file already holds the result. Processor time, warm cache.
//
//   mergebench [NOTES] [CHANGED] [REPETITIONS]
//
// NOTES notes (1000 by default) of a few lines each; CHANGED of them (10) differ: half changed here, half
// there, one of those closed, one note new on each side. Prints key=value lines: the median merge_cpu_ms,
// and what the merge did (updated, closed, added).
#include "NoteStore.h"
#include "StoreMerge.h"
#include "uNoteRec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    const std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

TStoredNote MakeNote(int I) {
    TNoteRecord r = ParseNoteRecord(DefaultNoteRecord);
    r.Left = 20 + (I * 37) % 1200;
    r.Top = 20 + (I * 53) % 900;
    std::string text = "Note " + std::to_string(I) + ": call the plumber about the kitchen tap\n";
    for (int line = 0; line < 3; ++line)
        text += "line " + std::to_string(line) + " of note " + std::to_string(I) +
                ", some words to make it real\n";
    return {FormatNoteRecord(r), text};
}

} // namespace

int main(int argc, char** argv) {
    const int notes = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int changed = argc > 2 ? std::atoi(argv[2]) : 10;
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 21;
    if (notes < 2 || changed < 2 || changed > notes || repetitions < 1) {
        std::fprintf(stderr, "usage: mergebench [NOTES] [CHANGED] [REPETITIONS]\n");
        return 2;
    }
    std::vector<TStoredNote> base;
    for (int i = 0; i < notes; ++i)
        base.push_back(MakeNote(i));
    const std::string baseBytes = FormatStore(base);

    // Here: the first half of the changed notes typed into, one note new.
    std::vector<TStoredNote> here = base;
    std::vector<TStoredNote> there = base;
    const int step = notes / changed;
    for (int k = 0; k < changed; ++k) {
        std::vector<TStoredNote>& side = k % 2 ? there : here;
        side[k * step].Text += "typed on this side\n";
    }
    here.push_back(MakeNote(notes));
    there.push_back(MakeNote(notes + 1));
    there.erase(there.begin() + step);
    const std::string theirBytes = FormatStore(there);

    std::vector<double> times;
    TMergeResult result;
    for (int r = 0; r < repetitions + 1; ++r) {
        // The base is kept from the program's last read or write: it is not part of the merge's time.
        const std::vector<TStoredNote> baseNotes = WrittenBack(ParseStore(baseBytes).Notes);
        // What the main form does once the watch says the file changed.
        const double begin = CpuMs();
        const std::vector<TStoredNote> theirs = WrittenBack(ParseStore(theirBytes).Notes);
        std::vector<TMineNote> mine;
        mine.reserve(here.size());
        for (std::size_t i = 0; i < here.size(); ++i)
            mine.push_back({WrittenBack(here[i]), i < base.size() ? static_cast<int>(i) : -1});
        result = MergeNotes(baseNotes, mine, theirs);
        const bool same = SameNotes(ApplyMerge(mine, result), theirs);
        if (r > 0) times.push_back(CpuMs() - begin);
        if (same) std::fprintf(stderr, "mergebench: the stores came out the same\n");
    }
    std::printf("notes=%d\nchanged=%d\nmerge_cpu_ms=%.2f\nupdated=%zu\nclosed=%zu\nadded=%zu\n", notes,
                changed, Median(times), result.Updated.size(), result.Closed.size(), result.Added.size());
    return 0;
}
