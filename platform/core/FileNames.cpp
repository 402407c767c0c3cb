// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNames.h"

#include "SysUtils.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Cuts, joins and matches paths as plain text, and asks the system for the places and identities
// paths are built from. For an XDG folder, XdgFolder passes the variable's value and HomeFolder's
// result to XdgBaseFolder, which applies the rule and joins. An unknown home or program file comes
// back as an empty string, which callers must test before JoinPath, since that turns it into the
// root; ForceDataFolder raises instead.
std::string ChangeFileExt(const std::string& FileName, const std::string& Ext) {
    const auto slash = FileName.find_last_of('/');
    const auto dot = FileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileName + Ext;
    return FileName.substr(0, dot) + Ext;
}

std::string ExeFileName() {
    std::error_code ec;
    // The error_code overload turns a failed read of the link into an empty result instead of an
    // exception.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string HomeFolder() {
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
    return {};
}

std::string XdgBaseFolder(std::string_view Value, const std::string& Home, std::string_view BelowHome) {
    if (!Value.empty() && Value.front() == '/') return std::string(Value);
    // Without this test JoinPath would make "/.config" out of an unknown home.
    if (Home.empty()) return {};
    return JoinPath(Home, std::string(BelowHome));
}

namespace {
std::string XdgFolder(const char* Variable, const char* BelowHome) {
    const char* value = std::getenv(Variable);
    return XdgBaseFolder(value ? value : "", HomeFolder(), BelowHome);
}
} // namespace

std::string XdgConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
std::string XdgDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

void ForceDataFolder(const std::string& Folder) {
    // Starts at 1 so that the leading slash is no level of its own: "/a/b" makes "/a", then "/a/b"
    // in the last round, where slash is npos. Folder must not be empty, because level.back() needs
    // a character.
    for (std::size_t slash = Folder.find('/', 1);; slash = Folder.find('/', slash + 1)) {
        const std::string level = Folder.substr(0, slash);
        // A doubled or trailing slash yields a level ending in "/", already made in the round
        // before. EEXIST also covers another process making the level first.
        if (level.back() != '/' && ::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            RaiseLastOSError(errno, level);
        if (slash == std::string::npos) return;
    }
}

bool FolderIsWritable(const std::string& Folder) {
    // Creating or replacing an entry needs search permission on the folder as well as write
    // permission.
    return !Folder.empty() && ::access(Folder.c_str(), W_OK | X_OK) == 0;
}

std::string JoinPath(const std::string& Folder, const std::string& Name) {
    if (!Folder.empty() && Folder.back() == '/') return Folder + Name;
    return Folder + "/" + Name;
}

std::string FolderPart(const std::string& Path) {
    const auto slash = Path.find_last_of('/');
    return slash == std::string::npos ? std::string() : Path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& FileName) {
    const auto slash = FileName.rfind('/');
    return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string ExtractFileDir(const std::string& FileName) {
    const auto slash = FileName.find_last_of('/');
    if (slash == std::string::npos) return {};
    // The root keeps its slash, so "/a" gives "/" and stays distinct from a name without a folder.
    if (slash == 0) return "/";
    return FileName.substr(0, slash);
}

namespace {

bool Glob(std::string_view n, std::string_view m) {
    // Iterative matching with one backtrack point for the last "*".
    std::size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
    while (i < n.size()) {
        if (j < m.size() && (m[j] == '?' || UpperAscii(m[j]) == UpperAscii(n[i]))) {
            ++i, ++j;
        } else if (j < m.size() && m[j] == '*') {
            star = j++;
            mark = i;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last "*" takes one more character and matching resumes behind it.
            // For "aab" and "*ab", the "b" fails at the second "a", mark goes from 0 to 1, and
            // "ab" then fits.
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over match the empty run.
    while (j < m.size() && m[j] == '*')
        ++j;
    return j == m.size();
}
} // namespace

bool MatchesMask(const std::string& Name, const std::string& Mask) {
    if (Glob(Name, Mask)) return true;
    // "*.*" thus falls back to "*" and matches "README".
    if (Mask.size() >= 2 && Mask.compare(Mask.size() - 2, 2, ".*") == 0 &&
        Name.find('.') == std::string::npos)
        return Glob(Name, std::string_view(Mask).substr(0, Mask.size() - 2));
    return false;
}

std::string ThisMachine() {
    // Read with the system's calls: the first file stream of a program sets up the C++ library's locale,
    // which costs a start 0.25 MB of that library's pages for this one line.
    std::string id;
    if (const int fd = ::open("/etc/machine-id", O_RDONLY | O_CLOEXEC); fd >= 0) {
        char buffer[128];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        if (got > 0) id.assign(buffer, static_cast<std::size_t>(got));
        id = id.substr(0, id.find('\n'));
    }
    if (id.empty()) {
        // The zeroed last byte, kept out of the call's reach, ends the string even when a long
        // name is cut.
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) == 0) id = host;
    }
    std::string clean;
    for (const char c : id)
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')
            clean += c;
    if (clean.empty()) clean = "local";
    // A machine-id has 32 hex digits and passes whole; only a longer host name is cut.
    return clean.substr(0, 32);
}

std::string LocalFileTag(const std::string& FileName, std::string_view Machine) {
    std::error_code ec;
    std::filesystem::path path =
        std::filesystem::weakly_canonical(std::filesystem::absolute(FileName, ec), ec);
    if (path.empty()) path = FileName;
    // The zero byte keeps machine and path apart: "ab" with "c" would otherwise hash like "a" with
    // "bc". Its length is given because a plain literal would count as empty.
    const std::uint64_t hash = Fnv1a(path.string(), Fnv1a(std::string_view("\0", 1), Fnv1a(Machine)));
    static constexpr char digits[] = "0123456789abcdef";
    std::string tag(12, '0');
    // Takes the top 48 bits, highest digit first: the shift runs from 60 down to 16.
    for (std::size_t i = 0; i < tag.size(); ++i)
        tag[i] = digits[(hash >> (60 - 4 * i)) & 0xF];
    return tag;
}
