// Memlets: sticky notes in the notification area.
#include "Application.h"
#include "Displays.h"
#include "SingleInstance.h"
#include "TextFile.h"
#include "Unit1.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace {
// What a later start on the same store asks of the running program: the tray's "New".
const QByteArray NewNoteRequest = "New";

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
} // namespace

int main(int argc, char** argv) {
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
    QCoreApplication::setApplicationName(QStringLiteral("Memlets"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.memlets.Memlets"));
    // The program lives in the notification area: closing or hiding every note does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(WindowIcon());

    // The folder of the store, when the user names one: for notes kept in a folder that a sync tool carries
    // to other computers. Arguments that are no option are left alone, as they always were.
    QCommandLineParser options;
    const QCommandLineOption storeOption(
        QStringLiteral("store"),
        QCoreApplication::translate("main", "Keeps the notes in FOLDER/Memlets.dat, the settings beside."),
        QCoreApplication::translate("main", "FOLDER"));
    options.addOption(storeOption);
    if (!options.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "Memlets: %s\n", qPrintable(options.errorText()));
        return 2;
    }
    std::string storeFolder = options.value(storeOption).toStdString();
    if (storeFolder.empty()) storeFolder = qEnvironmentVariable("MEMLETS_STORE").toStdString();

    TMainEnv env;
    std::unique_ptr<TSingleInstance> instance;
    try {
        env = TMainEnv::OfThisProgram(storeFolder);
        // Two programs on one store would each save over the other's notes.
        instance = std::make_unique<TSingleInstance>(env.StoreFileName);
        if (instance->Start(NewNoteRequest) == TSingleInstance::HandedOver) return 0;
    } catch (const std::exception& E) {
        env.Failures(E);
        return 1;
    }
    env.PublishWindow = true;
    env.WatchSessionEnd = true;
    // This program alone writes the store and the settings now: what a killed one left half written goes.
    RemoveLeftoverWrites(env.StoreFileName);
    RemoveLeftoverWrites(env.IniFileName);
    auto frmMain = std::make_unique<TfrmMain>(env);
    gRunning = frmMain.get();
    gInstance = instance.get();
    std::atexit(SaveAtExit);
    ConnectGuarded(instance.get(), &TSingleInstance::Requested, frmMain.get(), env.Failures,
                   [&frmMain](const QByteArray& Request) {
                       if (Request == NewNoteRequest) frmMain->TrayIcon1DblClick();
                   });
    // exit, not quit: quit would first close every window, and a note's close deletes it.
    QObject::connect(
        frmMain.get(), &TfrmMain::Closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const int code = app.exec();
    gRunning = nullptr;
    return code;
}
