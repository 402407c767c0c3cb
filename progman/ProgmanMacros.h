// Program Manager's macros as progman carries them out: groups are folders of XDG desktop entries, the
// Startup group being the autostart folder, and an item is a desktop entry in its group's folder.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct TProgmanMacro {
    QString Command;
    QStringList Args;
    bool operator==(const TProgmanMacro&) const = default;
};

// The macros of Text, "[Command(arg, arg, ...)]" one after the other. An argument is text up to the next
// comma or closing parenthesis, blanks around it dropped, or text in double quotes kept as it stands.
// Nothing when Text is not a row of such macros.
std::optional<QList<TProgmanMacro>> ParseProgmanMacros(const QString& Text);

struct TXdgFolders {
    QString ConfigHome;
    QString DataHome;
};

// The XDG folders from the values of XDG_CONFIG_HOME and XDG_DATA_HOME: a value that is empty or not an
// absolute path stands for the default below Home.
TXdgFolders XdgFolders(const QString& ConfigHomeValue, const QString& DataHomeValue, const QString& Home);

// The same from this process's environment and home folder.
TXdgFolders XdgFoldersFromEnvironment();

// Whether the group is the one whose items start with the session.
bool IsStartupGroup(const QString& Group);

// The folder of a group; empty for a name that could lead outside the XDG folders or is no file name.
QString GroupFolder(const QString& Group, const TXdgFolders& Folders);

// CmdLine as the Exec value of a desktop entry that runs it as one program path without arguments.
QString DesktopExecValue(const QString& CmdLine);

// The desktop entry of an item, lines ended by LF.
QByteArray DesktopEntryText(const QString& CmdLine, const QString& Name, bool Autostart);

// What a conversation remembers between macros: the current group.
struct TProgmanSession {
    QString GroupFolder;
    bool Autostart = false;
};

// Carries out the macros of Text in order, stopping at the first one that is not understood or fails.
// True when all were carried out.
bool ExecuteProgmanMacros(const QString& Text, const TXdgFolders& Folders, TProgmanSession& Session);
