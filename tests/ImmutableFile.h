// SPDX-License-Identifier: GPL-3.0-or-later
// A file made immutable (chattr +i), made mutable again when the object goes. Root deletes whatever the
// permission bits say; an immutable file not even root deletes. Ok() is false where the file system or the
// process cannot set the flag (a test then skips).
#pragma once

#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class TImmutableFile {
public:
    explicit TImmutableFile(std::string FileName) : FFileName(std::move(FileName)) { FOk = Set(true); }
    ~TImmutableFile() {
        if (FOk) Set(false);
    }
    TImmutableFile(const TImmutableFile&) = delete;
    TImmutableFile& operator=(const TImmutableFile&) = delete;

    bool Ok() const { return FOk; }

private:
    bool Set(bool On) const {
        const int fd = ::open(FFileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = On ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::string FFileName;
    bool FOk = false;
};
