// SPDX-License-Identifier: GPL-3.0-or-later
// progman's macros on any text: parsed, and carried out into XDG folders inside a temporary folder.
//
// Besides running clean under the sanitizers: what the parser reads it reads again the same from the macros
// written out with every argument quoted; and carrying out the macros writes nothing but group folders and
// desktop entries in them. The XDG folders lie a few levels down in the temporary folder, and the macros run
// with the current folder inside it too, so that a write that climbs out of the XDG folders or goes to the
// current folder still lands where the walk after each input finds it. (A crash while the macros run leaves
// its input in that current folder unless -artifact_prefix names an absolute one, as scripts/fuzz does.)
#include "ProgmanMacros.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {
void Require(bool Condition, const char* What, const fs::path& Path = {}) {
    if (Condition) return;
    std::fprintf(stderr, "property broken: %s %s\n", What, Path.c_str());
    std::abort();
}

struct TSandbox {
    TSandbox() {
        std::error_code ec;
        // Shared memory where there is some: the desktop entries are flushed to the disk one by one.
        const fs::path parent =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string name = (parent / "memlets-progman-fuzz-XXXXXX").string();
        Require(::mkdtemp(name.data()) != nullptr, "temporary folder", name);
        Root = name;
        Home = Root / "a" / "b" / "c" / "home";
        Current = Root / "a" / "b" / "c" / "current";
        fs::create_directories(Home);
        fs::create_directories(Current);
        Folders = {QString::fromStdString((Home / ".config").string()),
                   QString::fromStdString((Home / ".local" / "share").string())};
    }
    ~TSandbox() {
        std::error_code ec;
        fs::remove_all(Root, ec);
    }

    void Clear() const {
        fs::remove_all(Home / ".config");
        fs::remove_all(Home / ".local");
    }

    // Every entry below the root is a folder on the way to the XDG folders, a group folder, or a desktop
    // entry in one.
    void CheckWrites() const {
        const fs::path autostart = Home / ".config" / "autostart";
        const fs::path applications = Home / ".local" / "share" / "applications";
        const auto onTheWayTo = [](const fs::path& Folder, const fs::path& Path) {
            return (Folder.string() + "/").starts_with(Path.string() + "/");
        };
        for (auto it = fs::recursive_directory_iterator(Root); it != fs::recursive_directory_iterator();
             ++it) {
            const fs::path& path = it->path();
            const fs::path folder = path.parent_path();
            if (it->is_directory() && !it->is_symlink()) {
                Require(onTheWayTo(autostart, path) || onTheWayTo(applications, path) ||
                            folder == applications || path == Current,
                        "a folder outside the groups", path);
            } else {
                Require(it->is_regular_file() && !it->is_symlink(), "no file but a desktop entry", path);
                Require(path.extension() == ".desktop" &&
                            (folder == autostart || folder.parent_path() == applications),
                        "a file outside the groups", path);
                std::ifstream in(path, std::ios::binary);
                const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                Require(text.starts_with("[Desktop Entry]\nType=Application\nName="), "a desktop entry",
                        path);
            }
        }
    }

    fs::path Root;
    fs::path Home;
    fs::path Current;
    TXdgFolders Folders;
};

QString Quoted(const TProgmanMacro& Macro) {
    QString text = QLatin1Char('[') + Macro.Command + QLatin1Char('(');
    for (qsizetype i = 0; i < Macro.Args.size(); ++i)
        text += (i ? QLatin1String(",\"") : QLatin1String("\"")) + Macro.Args[i] + QLatin1Char('"');
    return text + QLatin1String(")]");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size) {
    static const TSandbox sandbox;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(Bytes), static_cast<qsizetype>(Size));

    if (const auto macros = ParseProgmanMacros(text)) {
        QString again;
        for (const TProgmanMacro& macro : *macros)
            again += Quoted(macro);
        Require(ParseProgmanMacros(again) == macros, "quoted macros read the same");
    }

    sandbox.Clear();
    const fs::path before = fs::current_path();
    fs::current_path(sandbox.Current);
    TProgmanSession session;
    ExecuteProgmanMacros(text, sandbox.Folders, session);
    fs::current_path(before);
    sandbox.CheckWrites();
    return 0;
}
