// SPDX-License-Identifier: GPL-3.0-or-later
// Times the store's codec on one store file, warm cache: reading the file and parsing it into notes, and
// formatting the notes again and writing them to a new file that is flushed to the disk.
//
//   storebench STORE FOLDER [REPETITIONS]
//
// The written file is FOLDER/Memlets.dat (REPETITIONS default 11). Prints key=value lines: the medians
// parse_ms (ReadFileBytes + ParseStore) and write_ms (FormatStore + WriteFileAtomic), the number of notes,
// the sizes read and written, and whether the written bytes are the bytes read.
#include "NoteStore.h"
#include "TextFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    const std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

template <class TWork> double TimeMs(TWork Work) {
    const TClock::time_point Start = TClock::now();
    Work();
    return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: storebench STORE FOLDER [REPETITIONS]\n");
        return 2;
    }
    const std::string Store = argv[1];
    const std::string Out = std::string(argv[2]) + "/Memlets.dat";
    const int Repetitions = argc == 4 ? std::atoi(argv[3]) : 11;
    if (Repetitions < 1) {
        std::fprintf(stderr, "storebench: at least one repetition\n");
        return 2;
    }
    try {
        // One untimed round brings the file and the code into the caches.
        std::string Bytes = ReadFileBytes(Store);
        TStoreContent Content = ParseStore(Bytes);
        WriteFileAtomic(Out, FormatStore(Content.Notes));

        std::vector<double> Parse, Write;
        std::size_t Notes = 0;
        for (int i = 0; i < Repetitions; ++i) {
            Parse.push_back(TimeMs([&] {
                const std::string Read = ReadFileBytes(Store);
                Content = ParseStore(Read);
            }));
            Notes = Content.Notes.size();
            Write.push_back(TimeMs([&] { WriteFileAtomic(Out, FormatStore(Content.Notes)); }));
        }
        const std::string Written = ReadFileBytes(Out);
        std::printf("notes=%zu\nunused=%d\nbytes_read=%zu\nbytes_written=%zu\nsame_bytes=%d\n", Notes,
                    Content.Unused ? 1 : 0, Bytes.size(), Written.size(), Written == Bytes ? 1 : 0);
        std::printf("repetitions=%d\nparse_ms=%.3f\nwrite_ms=%.3f\n", Repetitions, Median(Parse),
                    Median(Write));
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "storebench: %s\n", Error.what());
        return 1;
    }
    return 0;
}
