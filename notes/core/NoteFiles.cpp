#include "NoteFiles.h"

#include "FileNames.h"

TNoteFiles NoteFilesFor(const std::string& ExeFileName, bool FolderWritable, const std::string& DataHome,
                        const std::string& ConfigHome) {
    const std::string store = ChangeFileExt(ExeFileName, ".dat");
    const std::string ini = ChangeFileExt(ExeFileName, ".INI");
    if (FolderWritable || DataHome.empty() || ConfigHome.empty()) return {store, ini};
    return {JoinPath(JoinPath(DataHome, kNoteFilesFolder), ExtractFileName(store)),
            JoinPath(JoinPath(ConfigHome, kNoteFilesFolder), ExtractFileName(ini))};
}

TNoteFiles NoteFilesOfThisProgram() {
    const std::string exe = ExeFileName();
    const TNoteFiles files =
        NoteFilesFor(exe, FolderIsWritable(ExtractFileDir(exe)), XdgDataHome(), XdgConfigHome());
    for (const std::string& file : {files.StoreFileName, files.IniFileName})
        if (ExtractFileDir(file) != ExtractFileDir(exe)) ForceDataFolder(ExtractFileDir(file));
    return files;
}
