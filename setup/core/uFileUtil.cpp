// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFileUtil.h"

#include "SysUtils.h"
#include "TextFile.h"
#include "uSearch.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// FileName made absolute against the current folder, with "." and ".." resolved by name, links not followed.
std::string ExpandFileName(const std::string& FileName) {
    std::error_code ec;
    const auto path = std::filesystem::absolute(FileName, ec);
    return ec ? FileName : path.lexically_normal().string();
}

int OpenFile(const std::string& FileName, int Flags, mode_t Mode = 0) {
    int fd;
    do
        fd = ::open(FileName.c_str(), Flags | O_CLOEXEC, Mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Fills Buffer as far as the file allows, so that only the end of the file gives a short chunk.
// Returns the number of bytes read, or -1 with errno set.
ssize_t ReadChunk(int Fd, char* Buffer, std::size_t Size) {
    std::size_t done = 0;
    while (done < Size) {
        const ssize_t n = ::read(Fd, Buffer + done, Size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

void CopyFileTo(const std::string& Source, const std::string& Dest) {
    std::string target = ExpandFileName(Dest);
    if (HasFileAttr(target, faDirectory)) target = JoinPath(target, ExtractFileName(Source));

    struct stat sourceStat {};
    const bool haveStat = ::stat(Source.c_str(), &sourceStat) == 0;

    std::vector<char> buffer(ChunkSize);

    const int source = OpenFile(Source, O_RDONLY);
    if (source < 0) throw EFOpenError(Source);
    // A folder is no file to copy; reading it would only fail later, after the target was made.
    if ((!haveStat && ::fstat(source, &sourceStat) != 0) || S_ISDIR(sourceStat.st_mode)) {
        ::close(source);
        throw EFOpenError(Source);
    }

    // Copying a file onto itself would truncate it to nothing; it already is its own copy.
    struct stat targetStat {};
    if (::stat(target.c_str(), &targetStat) == 0 && targetStat.st_dev == sourceStat.st_dev &&
        targetStat.st_ino == sourceStat.st_ino) {
        ::close(source);
        return;
    }

    const int dest = OpenFile(target, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (dest < 0) {
        ::close(source);
        throw EFCreateError(target);
    }

    int error = 0;
    const std::string* errorPath = &target;
    for (;;) {
        const ssize_t n = ReadChunk(source, buffer.data(), buffer.size());
        if (n < 0) {
            error = errno;
            errorPath = &Source;
            break;
        }
        if (n > 0) {
            error = WriteAll(dest, buffer.data(), static_cast<std::size_t>(n));
            if (error != 0) break;
        }
        if (static_cast<std::size_t>(n) != ChunkSize) break;
    }

    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    ::futimens(dest, times);
    // The copy belongs to whoever installs it, so set-user and set-group rights stay behind.
    ::fchmod(dest, sourceStat.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
    // Some file systems report a failed write only when the file is closed.
    if (::close(dest) != 0 && error == 0 && errno != EINTR) error = errno;
    ::close(source);

    if (error != 0) {
        ::unlink(target.c_str());
        RaiseLastOSError(error, *errorPath);
    }
}

bool HasFileAttr(const std::string& FileName, std::uint16_t Attr) {
    struct stat st {};
    if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0) return false;

    std::string name = FileName;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    name = ExtractFileName(name);

    std::uint16_t attrs = 0;
    if (S_ISDIR(st.st_mode)) attrs |= faDirectory;
    if (S_ISREG(st.st_mode)) attrs |= faArchive;
    if ((st.st_mode & S_IWUSR) == 0) attrs |= faReadOnly;
    if (name.starts_with('.') && name != "." && name != "..") attrs |= faHidden;
    return (attrs & Attr) == Attr;
}
