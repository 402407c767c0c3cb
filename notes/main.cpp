// Memlets: sticky notes in the notification area.
#include "Application.h"
#include "Unit1.h"

#include <QtGlobal>

#include <memory>

namespace {
// Wayland lets no program place its own windows, and notes must keep their places: run through XWayland
// unless the user chose a platform.
void PreferX11OnWayland() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    const bool wayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    if (wayland && qEnvironmentVariableIsSet("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
}
} // namespace

int main(int argc, char** argv) {
    PreferX11OnWayland();
    TApplication app(argc, argv);
    SetApplicationTitle(QStringLiteral("Memlets"));
    QCoreApplication::setApplicationName(QStringLiteral("Memlets"));
    // The program lives in the notification area: closing or hiding every note does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());

    TMainEnv env = TMainEnv::BesideProgram();
    env.PublishWindow = true;
    env.WatchSessionEnd = true;
    auto frmMain = std::make_unique<TfrmMain>(env);
    // exit, not quit: quit would first close every window, and a note's close deletes it.
    QObject::connect(frmMain.get(), &TfrmMain::Closed, &app, [] { QCoreApplication::exit(0); },
                     Qt::QueuedConnection);
    return app.exec();
}
