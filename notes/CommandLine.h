// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of Memlets, and the requests by which a start hands its command to the Memlets that
// already runs on the same store (over the store's local socket, SingleInstance.h).
//
// A request is one line: a word, and for a new note a space and its text in base64. The answer is one line
// too: "OK", "OK " and a base64 payload (the list of notes), or "ERR " and a base64 message. The plain "New"
// of a start with no command is the tray's New, as it always was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

// What a start asks Memlets to do.
struct TCommand {
    enum TKind {
        // A plain start: Memlets runs; a running one makes a new empty note, as the tray's New does.
        Start,
        New,
        Show,
        Hide,
        Toggle,
        List,
        Quit,
    };
    TKind Kind = Start;
    // The new note's text.
    QString Text;
    bool operator==(const TCommand&) const = default;
};

struct TCommandLine {
    enum TAction {
        // Carry out Command (TextFrom first gives the new note's text).
        Run,
        Help,
        Version,
        // Print the bus name of the Memlets on the store.
        BusName,
        // A bad command line: Error says why, in one line.
        Bad,
    };
    TAction Action = Run;
    TCommand Command;
    // Where the new note's text comes from: NewText as given (Command.Text), the standard input, or a file.
    enum TSource { NewText, StandardInput, File };
    TSource TextFrom = NewText;
    QString FileName;
    // --store; empty when not given.
    QString StoreFolder;
    QString Error;
};

// Reads the arguments (the program's name first). The toolkit's own options (-display, -platform, -session
// ...) are left for the toolkit: they are no error here.
TCommandLine ParseCommandLine(const QStringList& Arguments);
// What --help prints.
QString HelpText();
// What is printed after a bad command line's error: the usage line, and where to find more.
QString UsageText();
// What --version prints.
QString VersionText();

// One note as --list and the bus's List give it.
struct TNoteLine {
    int Number = 0;
    bool Visible = false;
    QString FirstLine;
    bool operator==(const TNoteLine&) const = default;
};
// The list's lines: number, tab, "visible" or "hidden", tab, the first line; each ends with a line break.
QString FormatNoteLines(const std::vector<TNoteLine>& Lines);

// The first line of a note's text: up to its first line break, tabs shown as spaces (a tab would split the
// list's columns).
QString FirstLineOf(const QString& Text);

QByteArray EncodeRequest(const TCommand& Command);
// Null for a line that is no request of ours.
std::optional<TCommand> DecodeRequest(const QByteArray& Line);

struct TAnswer {
    bool Ok = true;
    // The list for List, the message when not Ok; empty otherwise.
    QString Text;
    bool operator==(const TAnswer&) const = default;
};
QByteArray EncodeAnswer(const TAnswer& Answer);
TAnswer DecodeAnswer(const QByteArray& Line);

// A note's text from the bytes of a text file (UTF-8, UTF-16 with its mark, or Windows-1252, as TextFile.h
// reads them): line breaks become "\n", characters 0 go.
QString NoteTextOfBytes(const std::string& Bytes);

// The most text a new note takes from the command line: a request carries it whole.
inline constexpr qsizetype MaxCommandText = 16 * 1024 * 1024;
