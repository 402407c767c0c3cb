// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFile.h"

#include "SysUtils.h"
#include "Translations.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // ASCII eight bytes at a time: no byte of the word has its top bit set.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= n) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned min;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

namespace {
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

void AppendUtf8(std::string& Out, char32_t Code) {
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

std::size_t Utf8SequenceLength(unsigned char Lead) {
    return Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 1;
}

std::string Cp1252ToUtf8(std::string_view Bytes) {
    std::string out;
    out.reserve(Bytes.size() + Bytes.size() / 8);
    for (char ch : Bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            AppendUtf8(out, kCp1252High[c - 0x80]);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string DecodeText(std::string_view Bytes) {
    if (IsValidUtf8(Bytes)) return std::string(Bytes);
    // Line by line: one stray byte spoils only its own line.
    std::string out;
    out.reserve(Bytes.size() + Bytes.size() / 8);
    std::size_t start = 0;
    while (start < Bytes.size()) {
        std::size_t end = Bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = Bytes.size();
        const std::string_view line = Bytes.substr(start, end - start);
        if (IsValidUtf8(line))
            out += line;
        else
            out += Cp1252ToUtf8(line);
        const std::size_t next = Bytes.find_first_not_of("\r\n", end);
        out += Bytes.substr(end, (next == std::string_view::npos ? Bytes.size() : next) - end);
        start = next == std::string_view::npos ? Bytes.size() : next;
    }
    return out;
}

std::string_view Utf8Prefix(std::string_view Utf8, std::size_t MaxBytes) {
    if (Utf8.size() <= MaxBytes) return Utf8;
    std::size_t end = MaxBytes;
    // Step back over continuation bytes to the start of the character that would be split.
    while (end > 0 && (static_cast<unsigned char>(Utf8[end]) & 0xC0) == 0x80)
        --end;
    return Utf8.substr(0, end);
}

std::vector<std::string_view> SplitLineViews(std::string_view Text) {
    std::vector<std::string_view> lines;
    ForEachLine(Text, [&lines](std::string_view Line) { lines.push_back(Line); });
    return lines;
}

std::vector<std::string> SplitLines(std::string_view Text) {
    const auto views = SplitLineViews(Text.substr(0, Text.find('\0')));
    return {views.begin(), views.end()};
}

int WriteAll(int Fd, const char* Data, std::size_t Size) {
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, Size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        Data += n;
        Size -= static_cast<std::size_t>(n);
    }
    return 0;
}

namespace {
// Why a file of mode Mode is refused, with %1 for its name; empty for a file, a folder or a link.
QString OddFileMessage(mode_t Mode) {
    if (S_ISFIFO(Mode)) return QCoreApplication::translate("Files", "%1 is a FIFO, not a file");
    if (S_ISCHR(Mode) || S_ISBLK(Mode))
        return QCoreApplication::translate("Files", "%1 is a device, not a file");
    if (S_ISSOCK(Mode)) return QCoreApplication::translate("Files", "%1 is a socket, not a file");
    return {};
}

[[noreturn]] void RaiseTooLarge(const std::string& FileName, std::size_t MaxBytes) {
    constexpr std::size_t MiB = std::size_t(1) << 20;
    throw ENotATextFile(MaxBytes % MiB == 0
                            ? FillIn(QCoreApplication::translate("Files", "%1 is larger than %2 MiB"),
                                     {FileName, std::to_string(MaxBytes / MiB)})
                            : FillIn(QCoreApplication::translate("Files", "%1 is larger than %2 bytes"),
                                     {FileName, std::to_string(MaxBytes)}));
}

// Refuses what ReadFileBytes does not read, by the status st of FileName.
void CheckReadable(const std::string& FileName, const struct stat& st, std::size_t MaxBytes) {
    if (const QString message = OddFileMessage(st.st_mode); !message.isEmpty())
        throw ENotATextFile(FillIn(message, {FileName}));
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > MaxBytes)
        RaiseTooLarge(FileName, MaxBytes);
}
} // namespace

std::string ReadFileBytes(const std::string& FileName, std::size_t MaxBytes) {
    // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device may do
    // something.
    struct stat st {};
    if (::stat(FileName.c_str(), &st) == 0) CheckReadable(FileName, st, MaxBytes);
    // Without waiting all the same, and looked at again once open, should it have been replaced meanwhile.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw EFOpenError(FileName);
    st = {};
    try {
        if (::fstat(fd, &st) == 0) CheckReadable(FileName, st, MaxBytes);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // Read straight into the result, sized as the file is now; a file that grows meanwhile is read to its
    // end, or to one byte past the most that is taken, which refuses it.
    const std::size_t most = MaxBytes == SIZE_MAX ? MaxBytes : MaxBytes + 1;
    std::string data(st.st_size > 0 ? std::min(static_cast<std::size_t>(st.st_size) + 1, most) : 65536, '\0');
    std::size_t got = 0;
    while (got < most) {
        if (got == data.size()) data.resize(std::min(data.size() * 2, most));
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            RaiseLastOSError(err, FileName);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > MaxBytes) RaiseTooLarge(FileName, MaxBytes);
    data.resize(got);
    return data;
}

bool IsThereButNoFile(const std::string& FileName) {
    struct stat st {};
    if (::lstat(FileName.c_str(), &st) != 0) return false;
    return ::stat(FileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode);
}

namespace {
// The new file is written beside the old one as "<name>.<8 of [0-9a-z]>.tmp".
constexpr const char* TempDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t TempSuffixLength = 8;
constexpr std::string_view TempExtension = ".tmp";

std::string TempNameBeside(const std::string& target) {
    static std::mt19937_64 rng{std::random_device{}()};
    std::string suffix = ".";
    for (std::size_t i = 0; i < TempSuffixLength; ++i)
        suffix += TempDigits[rng() % 36];
    return target + suffix + std::string(TempExtension);
}

bool IsTempNameOf(std::string_view Name, std::string_view Target) {
    if (Name.size() != Target.size() + 1 + TempSuffixLength + TempExtension.size()) return false;
    if (!Name.starts_with(Target) || !Name.ends_with(TempExtension)) return false;
    const std::string_view suffix = Name.substr(Target.size());
    return suffix[0] == '.' &&
           suffix.substr(1, TempSuffixLength).find_first_not_of(TempDigits) == std::string_view::npos;
}

// The file a write replaces: through a symbolic link, the file it names, so that the link stays a link. A
// link to something that is no file is not followed: no new file goes beside a device or a FIFO (as
// /dev/zero.0a1b2c3d.tmp), and the write then refuses the link itself.
std::string WriteTarget(const std::string& FileName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_symlink(FileName, ec)) {
        const auto resolved = fs::weakly_canonical(FileName, ec);
        std::error_code typeError;
        const auto type = fs::status(resolved, typeError).type();
        if (!ec && (type == fs::file_type::regular || type == fs::file_type::not_found))
            return resolved.string();
    }
    return FileName;
}
} // namespace

void RemoveLeftoverWrites(const std::string& FileName) {
    namespace fs = std::filesystem;
    const fs::path target = WriteTarget(FileName);
    const std::string name = target.filename().string();
    std::error_code ec;
    fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (IsTempNameOf(it->path().filename().string(), name) && it->is_regular_file(typeError)) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

void WriteFileAtomic(const std::string& FileName, std::string_view Data) {
    namespace fs = std::filesystem;
    const std::string target = WriteTarget(FileName);

    bool replacing = false;
    mode_t mode = 0;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        replacing = true;
        // A folder, a FIFO or a device is nothing to replace: a rename over /dev/zero would take it from
        // every program.
        if (!S_ISREG(st.st_mode)) throw EInOutError(5);
        // A file the user has made read-only stays unwritten, as it would be written in place.
        if (::access(target.c_str(), W_OK) != 0) RaiseLastOSError(errno, target);
        mode = st.st_mode & 07777;
    }

    // The folder is opened to be flushed after the rename; one that may be searched but not read is written
    // in all the same.
    const std::string dir = fs::path(target).parent_path().string();
    const char* folder = dir.empty() ? "." : dir.c_str();
    int dfd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) dfd = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) RaiseLastOSError(errno, target);
    try {
        ReplaceFileAt(dfd, fs::path(target).filename().string(), Data, replacing ? mode : 0, target);
    } catch (...) {
        ::close(dfd);
        throw;
    }
    ::close(dfd);
}

void ReplaceFileAt(int FolderFd, const std::string& Name, std::string_view Data, unsigned Mode,
                   const std::string& Path) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = TempNameBeside(Name);
        fd = ::openat(FolderFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) RaiseLastOSError(errno, Path);
    }
    if (fd < 0) RaiseLastOSError(EEXIST, Path);

    auto fail = [&](int err) {
        ::close(fd);
        ::unlinkat(FolderFd, temp.c_str(), 0);
        RaiseLastOSError(err, Path);
    };
    // The new file keeps the mode of the one it replaces; failing that is no reason to lose the data.
    if (Mode != 0) (void)::fchmod(fd, static_cast<mode_t>(Mode));
    if (const int err = WriteAll(fd, Data.data(), Data.size())) fail(err);
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlinkat(FolderFd, temp.c_str(), 0);
        RaiseLastOSError(err, Path);
    }
    if (::renameat(FolderFd, temp.c_str(), FolderFd, Name.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(FolderFd, temp.c_str(), 0);
        RaiseLastOSError(err, Path);
    }
    // Make the rename itself durable (a folder opened only as a path cannot be flushed: then it is not).
    ::fsync(FolderFd);
}

TTextFileWriter::TTextFileWriter(const std::string& FileName) : FFileName(FileName) {
    FFd = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFd < 0) RaiseLastOSError(errno, FileName);
}

TTextFileWriter::~TTextFileWriter() {
    if (FFd >= 0) ::close(FFd);
}

void TTextFileWriter::WriteLine(std::string_view Line) {
    std::string data(Line);
    data += "\r\n";
    if (const int err = WriteAll(FFd, data.data(), data.size())) RaiseLastOSError(err, FFileName);
}

void TTextFileWriter::Close() {
    if (FFd < 0) return;
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) RaiseLastOSError(errno, FFileName);
}
