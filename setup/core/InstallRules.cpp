// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallRules.h"

#include "FileNames.h"
#include "SysUtils.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include <dirent.h>
#include <unistd.h>

std::string DefaultInstallFolder() { return JoinPath(XdgDataHome(), "memlets"); }

bool IsDefaultInstallFolder(const std::string& Folder) {
    const auto tidy = [](const std::string& Path) {
        std::string p = std::filesystem::path(Path).lexically_normal().string();
        while (p.size() > 1 && p.back() == '/')
            p.pop_back();
        return p;
    };
    return tidy(Folder) == tidy(DefaultInstallFolder());
}

std::string AbsoluteFolder(const std::string& Field) {
    if (Field.empty() || Field.front() == '/') return Field;
    std::error_code ec;
    const std::filesystem::path work = std::filesystem::current_path(ec);
    // Without a working folder the text stays relative, and what uses it fails as the system says.
    if (ec) return Field;
    return (work / Field).lexically_normal().string();
}

std::string ChangeStartFolder(const std::string& Field) {
    const auto p = Field.find("/Memlets");
    return p == std::string::npos ? Field : Field.substr(0, p + 1);
}

std::string ChangedFolder(const std::string& Field, const std::string& Chosen) {
    return Field.find("/Memlets") != std::string::npos ? Chosen : JoinPath(Chosen, kProgram);
}

std::vector<std::string> EarlierCopies(std::vector<std::string> Found, const std::string& Shipped) {
    const auto own = std::find(Found.begin(), Found.end(), Shipped);
    if (own != Found.end()) Found.erase(own);
    return Found;
}

std::string ProposedFolder(const std::vector<std::string>& Copies, std::optional<std::size_t> Picked) {
    if (Copies.size() == 1) return FolderPart(Copies.front());
    if (Copies.size() > 1 && Picked && *Picked < Copies.size()) return FolderPart(Copies[*Picked]);
    return DefaultInstallFolder();
}

namespace {
bool HoldsEntries(const std::string& Folder) {
    DIR* dir = ::opendir(Folder.c_str());
    if (!dir) return false;
    bool holds = false;
    while (const dirent* e = ::readdir(dir))
        if (std::string_view name = e->d_name; name != "." && name != "..") {
            holds = true;
            break;
        }
    ::closedir(dir);
    return holds;
}
} // namespace

TUninstallResult Uninstall(const std::string& Folder, const std::string& LinkFolder,
                           const TSearchHooks& Hooks) {
    TUninstallResult result;
    // An empty field names the root, as the folder chooser does.
    const std::string folder = Folder.empty() ? "/" : Folder;
    if (DIR* dir = ::opendir(folder.c_str())) {
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(dir))
            if (MatchesMask(e->d_name, kProgramFilesMask)) names.emplace_back(e->d_name);
        ::closedir(dir);
        // In the order of their names, so that a list of what stayed reads as a listing of the folder does.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = JoinPath(folder, name);
            if (::unlink(path.c_str()) == 0)
                result.Deleted.push_back(path);
            else
                result.Failed.push_back({path, errno});
        }
    } else if (errno != ENOENT) {
        result.Failed.push_back({Folder, errno});
    }
    // A folder that holds more than the program stays; one that is not there has nothing to remove. On a
    // read-only file system a folder that still holds something fails as read-only, not as not empty: what
    // keeps it is either the user's or reported above.
    if (::rmdir(Folder.c_str()) == 0)
        result.FolderRemoved = true;
    else if (const int err = errno;
             err != ENOTEMPTY && err != EEXIST && err != ENOENT && !HoldsEntries(folder))
        result.Failed.push_back({Folder, err});

    std::vector<std::string> links;
    SearchFolder(LinkFolder, kStartupLinkName, links, Hooks);
    if (!links.empty()) {
        if (::unlink(links.front().c_str()) == 0)
            result.LinkDeleted = links.front();
        else
            result.Failed.push_back({links.front(), errno});
    }
    return result;
}

std::string UninstallMessage(const TUninstallResult& Result) {
    if (Result.Failed.empty())
        return QCoreApplication::translate("Setup", "Uninstall complete").toStdString();
    std::string text =
        QCoreApplication::translate("Setup", "Uninstall incomplete. These files could not be removed:")
            .toStdString();
    const std::size_t listed =
        Result.Failed.size() <= kListedFailures ? Result.Failed.size() : kListedFailures - 1;
    for (std::size_t i = 0; i < listed; ++i)
        text += "\n" + Result.Failed[i].Path;
    if (const auto more = static_cast<int>(Result.Failed.size() - listed); more > 0)
        text += "\n" +
                QCoreApplication::translate("Setup", "and %n more", "files not removed", more).toStdString();
    return text;
}
