// SPDX-License-Identifier: GPL-3.0-or-later
// A folder made read-only by binding it over itself with a read-only mount, undone when the object goes.
// Tests run as root, whom permission bits do not stop; a read-only mount stops everyone. Ok() is false where
// this process may not mount (a test then skips).
#pragma once

#include <string>

#include <sys/mount.h>

class TReadOnlyMount {
public:
    explicit TReadOnlyMount(std::string Folder) : FFolder(std::move(Folder)) {
        if (::mount(FFolder.c_str(), FFolder.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
        FMounted = true;
        FOk = ::mount(nullptr, FFolder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~TReadOnlyMount() {
        if (FMounted) ::umount2(FFolder.c_str(), MNT_DETACH);
    }
    TReadOnlyMount(const TReadOnlyMount&) = delete;
    TReadOnlyMount& operator=(const TReadOnlyMount&) = delete;

    bool Ok() const { return FOk; }

private:
    std::string FFolder;
    bool FMounted = false;
    bool FOk = false;
};
