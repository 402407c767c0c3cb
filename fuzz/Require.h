// SPDX-License-Identifier: GPL-3.0-or-later
// What a fuzz target checks beyond running clean: a property that does not hold ends the run, which libFuzzer
// then reports with the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Require(bool Condition, const char* What) {
    if (Condition) return;
    std::fprintf(stderr, "property broken: %s\n", What);
    std::abort();
}
