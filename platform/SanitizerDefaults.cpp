// SPDX-License-Identifier: GPL-3.0-or-later
// Sanitizer settings that the programs carry in the sanitized build, so that they hold wherever a program
// runs: started by a test, by the installer, by progman's client or by hand. ASAN_OPTIONS, UBSAN_OPTIONS and
// LSAN_OPTIONS add to them and win where they name the same setting.
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>

extern "C" {
// Qt is built without frame pointers: only the slow unwinder follows an allocation's stack through it, and
// the suppressions below match function names that lie deep in such stacks.
const char* __asan_default_options() { return "detect_leaks=1:fast_unwind_on_malloc=0"; }

const char* __ubsan_default_options() { return "print_stacktrace=1"; }

// A run whose leaks were all suppressed says nothing.
const char* __lsan_default_options() { return "print_suppressions=0"; }

// Allocations that a library makes once and keeps until the program ends. Only library functions belong here,
// never ours: a leak of our own is a fault to fix.
const char* __lsan_default_suppressions() {
    // Qt's D-Bus tray looks for the StatusNotifier watcher through an introspected interface; the meta-object
    // it builds for that interface is cached for the program's life and never freed.
    return "leak:QDBusMetaObject::createMetaObject\n"
           // Qt's Wayland plugin binds the compositor's globals (compositor, shared memory, outputs, text
           // input) when it connects and keeps them until the connection goes with the program.
           "leak:QtWaylandClient::QWaylandDisplay::\n"
           // fontconfig's configuration, parsed once, is freed only when Qt's font database goes; a program
           // that Qt ends with exit() when its display goes away never gets there.
           "leak:FcInitLoadConfigAndFonts\n";
}
}

namespace {
// The value of Name in a sanitizer option string ("a=1:b=2", also separated by commas or blanks).
std::string OptionValue(const char* Options, const std::string& Name) {
    std::string found;
    const char* p = Options;
    while (*p) {
        const std::size_t length = std::strcspn(p, ":, \t\n");
        const std::string item(p, length);
        if (item.compare(0, Name.size() + 1, Name + "=") == 0) found = item.substr(Name.size() + 1);
        p += length;
        if (*p) ++p;
    }
    return found;
}

// g++ links UBSan as a library of its own beside ASan's. Both export the function that says where reports go,
// and ASan's is the one every call reaches, so the log_path of UBSAN_OPTIONS never gets to UBSan and its
// reports stay on the error output, where a program started in the background loses them. UBSan's own
// function is called here instead.
__attribute__((constructor)) void PassUbsanLogPath() {
    const char* options = std::getenv("UBSAN_OPTIONS");
    if (!options) return;
    const std::string path = OptionValue(options, "log_path");
    if (path.empty()) return;
    void* ubsan = dlopen("libubsan.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!ubsan) return;
    if (void* set = dlsym(ubsan, "__sanitizer_set_report_path"))
        reinterpret_cast<void (*)(const char*)>(set)(path.c_str());
    dlclose(ubsan);
}
} // namespace
