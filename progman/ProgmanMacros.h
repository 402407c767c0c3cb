// SPDX-License-Identifier: GPL-3.0-or-later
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

// Where the items of a group go: the folders Below, one inside the other, inside the XDG folder Home.
struct TGroupPlace {
    QString Home;
    QStringList Below;
    // The group's items start with the session.
    bool Autostart = false;
    QString Folder() const;
};

// The place of a group; nothing for a name that could lead outside the XDG folders, is no file name or holds
// a character that would not show (Refusal then says which).
std::optional<TGroupPlace> GroupPlace(const QString& Group, const TXdgFolders& Folders,
                                      QString* Refusal = nullptr);

// The folder of a group; empty where GroupPlace gives nothing.
QString GroupFolder(const QString& Group, const TXdgFolders& Folders);

// CmdLine as the Exec value of a desktop entry that runs it as one program path without arguments.
QString DesktopExecValue(const QString& CmdLine);

// The desktop entry of an item, lines ended by LF.
QByteArray DesktopEntryText(const QString& CmdLine, const QString& Name, bool Autostart);

// What a conversation remembers between macros: the current group, none until one was created or shown.
struct TProgmanSession {
    std::optional<TGroupPlace> Group;
};

// Carries out the macros of Text in order, stopping at the first one that is not understood or fails.
// True when all were carried out.
//
// Whatever it is sent, progman writes inside its two folders only: the autostart folder of the XDG
// configuration folder and the group folders in the applications folder of the XDG data folder. The XDG
// folders themselves, as the environment names them, are taken as they are, symbolic links in their paths
// included: where they lie is the user's choice. Below them progman follows no symbolic link: a link in the
// place of the autostart folder, the applications folder, a group's folder or an item's entry is refused,
// wherever it leads, and nothing is written through it or in its place. Refused too are group and item names
// that would not show as they are: names with control characters, or format characters such as the
// bidirectional overrides. Refusal, when given, then says why; for other failures it stays empty.
bool ExecuteProgmanMacros(const QString& Text, const TXdgFolders& Folders, TProgmanSession& Session,
                          QString* Refusal = nullptr);
