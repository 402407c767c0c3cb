// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteFiles.h"

#include "FileNames.h"

#include <filesystem>

// Works out the paths of the store and the settings file. NoteFilesFor and NoteFilesIn only build
// names; NoteFilesOfThisProgram chooses between them, asks whether the program's folder is
// writable when no folder is named, and creates the folders.
TNoteFiles NoteFilesFor(const std::string& ExeFileName, bool FolderWritable, const std::string& DataHome,
                        const std::string& ConfigHome) {
    const std::string store = ChangeFileExt(ExeFileName, ".dat");
    const std::string ini = ChangeFileExt(ExeFileName, ".INI");
    if (FolderWritable || DataHome.empty() || ConfigHome.empty()) return {store, ini};
    return {JoinPath(JoinPath(DataHome, kNoteFilesFolder), ExtractFileName(store)),
            JoinPath(JoinPath(ConfigHome, kNoteFilesFolder), ExtractFileName(ini))};
}

TNoteFiles NoteFilesIn(const std::string& Folder) {
    std::error_code ec;
    std::string folder = std::filesystem::absolute(Folder, ec).lexically_normal().string();
    // When no absolute path can be made, the folder is used as given.
    if (ec || folder.empty()) folder = Folder;
    // lexically_normal keeps a trailing slash, which is cut here; the size test leaves the root
    // "/" whole.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return {JoinPath(folder, "Memlets.dat"), JoinPath(folder, "Memlets.INI")};
}

TNoteFiles NoteFilesOfThisProgram(const std::string& StoreFolder) {
    if (!StoreFolder.empty()) {
        const TNoteFiles files = NoteFilesIn(StoreFolder);
        ForceDataFolder(ExtractFileDir(files.StoreFileName));
        return files;
    }
    const std::string exe = ExeFileName();
    const TNoteFiles files =
        NoteFilesFor(exe, FolderIsWritable(ExtractFileDir(exe)), XdgDataHome(), XdgConfigHome());
    // The program's own folder exists already, so only folders elsewhere are made.
    for (const std::string& file : {files.StoreFileName, files.IniFileName})
        if (ExtractFileDir(file) != ExtractFileDir(exe)) ForceDataFolder(ExtractFileDir(file));
    return files;
}
