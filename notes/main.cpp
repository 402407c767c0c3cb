// SPDX-License-Identifier: GPL-3.0-or-later
// Memlets: sticky notes in the notification area.
#include "Application.h"
#include "CommandLine.h"
#include "Displays.h"
#include "Fonts.h"
#include "NoteStore.h"
#include "NotesBus.h"
#include "SessionEnd.h"
#include "SingleInstance.h"
#include "TextFile.h"
#include "Translations.h"
#include "Unit1.h"
#include "uNoteRec.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {
// The program while it runs, for the one way out that passes no event loop: Qt ends the program with exit()
// when its display goes away (the X server or the compositor that runs Xwayland ended). The notes are saved
// then, as at the session's end; the journal has the rest if even that fails.
TfrmMain* gRunning = nullptr;
TSingleInstance* gInstance = nullptr;

void SaveAtExit() {
    TfrmMain* running = std::exchange(gRunning, nullptr);
    if (!running) return;
    try {
        running->SaveNotes();
        // The store is given up only once it holds the notes.
        if (gInstance) gInstance->Release();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "Memlets: %s\n", E.what());
    }
}

void Print(std::FILE* To, const QString& Text) {
    const QByteArray bytes = Text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), To);
    std::fflush(To);
}

void PrintFailure(const QString& Text) { Print(stderr, QStringLiteral("Memlets: %1\n").arg(Text)); }

// Prints what the running program answered a request, and gives the exit status it means.
int PrintAnswer(const QByteArray& Line) {
    const TAnswer answer = DecodeAnswer(Line);
    if (!answer.Ok) {
        PrintFailure(answer.Text);
        return 1;
    }
    Print(stdout, answer.Text);
    return 0;
}

std::string StoreFolderOf(const TCommandLine& Line) {
    // The folder of the store, when the user names one: for notes kept in a folder that a sync tool carries
    // to other computers.
    if (!Line.StoreFolder.isEmpty()) return Line.StoreFolder.toStdString();
    return qEnvironmentVariable("MEMLETS_STORE").toStdString();
}

// All of the standard input, at most MaxCommandText bytes.
std::string ReadStandardInput() {
    std::string bytes;
    char buffer[65536];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin)) {
        bytes.append(buffer, n);
        if (bytes.size() > static_cast<std::size_t>(MaxCommandText))
            throw Exception(
                QCoreApplication::translate("main", "the standard input holds more than a note takes")
                    .toStdString());
    }
    if (std::ferror(stdin))
        throw Exception(
            QCoreApplication::translate("main", "the standard input could not be read").toStdString());
    return bytes;
}

// The notes as the store holds them, for a list with no Memlets running: numbered as a start numbers them.
std::vector<TNoteLine> StoredNoteLines(const std::string& StoreFileName) {
    const TStoreRead read = ReadStore(StoreFileName);
    if (read.State == TStoreRead::NotAFile) throw Exception(read.Problem);
    if (read.State == TStoreRead::Unreadable) std::rethrow_exception(read.Failure);
    std::vector<TNoteLine> lines;
    int number = 0;
    for (const TStoredNote& note : read.Notes) {
        std::string record = note.Record;
        if (record.size() < NoteRecordLength) record = std::string(DefaultNoteRecord);
        lines.push_back(
            {++number, ParseNoteRecord(record).Visible, FirstLineOf(QString::fromStdString(note.Text))});
    }
    return lines;
}

// What a start with a command does before it needs a display: prints what was asked for, reads the new note's
// text, and hands the command to the Memlets that runs on the store. The exit status when that settles it;
// null when this program is to start and carry the command out itself.
std::optional<int> CarryOutWithoutDisplay(TCommandLine& Line) {
    switch (Line.Action) {
    case TCommandLine::Help: Print(stdout, HelpText()); return 0;
    case TCommandLine::Version: Print(stdout, VersionText()); return 0;
    case TCommandLine::Bad:
        PrintFailure(Line.Error);
        Print(stderr, UsageText());
        return 2;
    case TCommandLine::BusName:
    case TCommandLine::Run: break;
    }
    // A plain start hands its request over as it always did, once the display is there to show a failure on.
    if (Line.Action == TCommandLine::Run && Line.Command.Kind == TCommand::Start) return std::nullopt;
    try {
        const TMainEnv env = TMainEnv::OfThisProgram(StoreFolderOf(Line));
        if (Line.Action == TCommandLine::BusName) {
            Print(stdout, NotesBusName(env.StoreFileName) + QLatin1Char('\n'));
            return 0;
        }
        if (Line.TextFrom == TCommandLine::StandardInput)
            Line.Command.Text = NoteTextOfBytes(ReadStandardInput());
        else if (Line.TextFrom == TCommandLine::File)
            Line.Command.Text = NoteTextOfBytes(ReadFileBytes(Line.FileName.toStdString(), MaxCommandText));
        Line.TextFrom = TCommandLine::NewText;
        if (Line.Command.Text.size() > MaxCommandText)
            throw Exception(
                QCoreApplication::translate("main", "the text is more than a note takes").toStdString());

        TSingleInstance instance(env.StoreFileName);
        if (const auto answer = instance.AskRunning(EncodeRequest(Line.Command))) return PrintAnswer(*answer);
        // No Memlets runs on the store: a list is read from the store, and there is nothing to end.
        if (Line.Command.Kind == TCommand::List) {
            Print(stdout, FormatNoteLines(StoredNoteLines(env.StoreFileName)));
            return 0;
        }
        if (Line.Command.Kind == TCommand::Quit) return 0;
    } catch (const std::exception& E) {
        PrintFailure(QString::fromLocal8Bit(E.what()));
        return 1;
    }
    return std::nullopt;
}
} // namespace

int main(int argc, char** argv) {
    // The command line is read before a display is looked for: help, the version, a list and a command for a
    // running Memlets need none.
    TCommandLine line;
    // A bare start, as the desktop's menu and the login make it, has nothing to read.
    if (argc > 1) {
        int count = argc;
        QCoreApplication commandLine(count, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Memlets"));
        // The help and the messages in the user's language; the program's application object loads it again.
        LoadTranslations();
        line = ParseCommandLine(QCoreApplication::arguments());
        if (const auto code = CarryOutWithoutDisplay(line)) return *code;
    }
    // Wayland lets no program place its own windows, and notes keep their places: through Xwayland where an X
    // server answers, natively on Wayland only where none does.
    if (std::string why; !ChooseDisplay(why)) {
        std::fprintf(stderr, "Memlets: %s.\n", why.c_str());
        return 1;
    }
    // An inactive note drops its pixels once drawn and draws them again when asked (IdlePixels.h). Through
    // shared memory each drawing would make and remove a shared segment, a round trip to the display and a
    // page-table flush; a note's pixels are few enough to go over the connection.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    TApplication app(argc, argv, TFailureBox{QLatin1String(kProgramTitle)});
    const TFontDatabaseWarmUp fonts;
    QCoreApplication::setApplicationName(QStringLiteral("Memlets"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.memlets.Memlets"));
    // The program lives in the notification area: closing or hiding every note does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(WindowIcon());

    TMainEnv env;
    std::unique_ptr<TSingleInstance> instance;
    try {
        env = TMainEnv::OfThisProgram(StoreFolderOf(line));
        // Two programs on one store would each save over the other's notes.
        instance = std::make_unique<TSingleInstance>(env.StoreFileName);
        // From the moment the store is ours, logout's SIGTERM waits for the event loop, which saves and ends.
        TSessionEnd::CatchSignals();
        if (instance->Start(EncodeRequest(line.Command)) == TSingleInstance::HandedOver) {
            // Another Memlets started on the store meanwhile, and carried the command out.
            return PrintAnswer(instance->Answer());
        }
    } catch (const std::exception& E) {
        env.Failures(E);
        return 1;
    }
    env.PublishWindow = true;
    env.PublishNotes = true;
    env.WatchSessionEnd = true;
    // This program alone writes the store and the settings now: what a killed one left half written goes.
    RemoveLeftoverWrites(env.StoreFileName);
    RemoveLeftoverWrites(env.IniFileName);
    auto frmMain = std::make_unique<TfrmMain>(env);
    gRunning = frmMain.get();
    gInstance = instance.get();
    std::atexit(SaveAtExit);
    ConnectGuarded(instance.get(), &TSingleInstance::Requested, frmMain.get(), env.Failures,
                   [&frmMain, &instance](const QByteArray& Request) {
                       const std::optional<TCommand> command = DecodeRequest(Request);
                       if (!command) {
                           instance->SetAnswer(EncodeAnswer({false, QStringLiteral("unknown request")}));
                           return;
                       }
                       instance->SetAnswer(EncodeAnswer(frmMain->CarryOut(*command)));
                   });
    // exit, not quit: quit would first close every window, and a note's close deletes it.
    QObject::connect(
        frmMain.get(), &TfrmMain::Closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // The command this start was given; a plain start shows the notes as they were.
    if (line.Command.Kind != TCommand::Start) {
        const TAnswer answer = frmMain->CarryOut(line.Command);
        if (!answer.Text.isEmpty()) Print(answer.Ok ? stdout : stderr, answer.Text);
    }
    const int code = app.exec();
    gRunning = nullptr;
    return code;
}
