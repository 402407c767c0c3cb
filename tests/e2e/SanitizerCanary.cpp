// SPDX-License-Identifier: GPL-3.0-or-later
// A program with one fault of the kind named by its argument, or none: the sanitized build's end-to-end runs
// are checked against it to notice a fault in a program that a test starts, even when the test never looks at
// how that program ended.
#include <climits>
#include <cstring>

namespace {
int* volatile Kept;
} // namespace

int main(int argc, char** argv) {
    const char* fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "overflow") == 0) {
        volatile int big = INT_MAX;
        volatile int sum = big + argc;
        static_cast<void>(sum);
    }
    if (std::strcmp(fault, "leak") == 0) {
        Kept = new int[argc];
        Kept = nullptr;
    }
    if (std::strcmp(fault, "heap") == 0) {
        int* few = new int[argc];
        volatile int at = argc;
        volatile int past = few[at];
        static_cast<void>(past);
        delete[] few;
    }
    return 0;
}
