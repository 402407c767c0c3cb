// SPDX-License-Identifier: GPL-3.0-or-later
// MemletsSetup: installs Memlets into a folder of the user's choice and registers it to start at login.
#include "Application.h"
#include "MemletsIcon.h"
#include "setup1.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv, TFailureBox{QLatin1String(kSetupTitle)});
    QCoreApplication::setApplicationName(QStringLiteral("MemletsSetup"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(MemletsIcon());
    TForm1 Form1(TSetupEnv::Desktop());
    // exit, not quit: quit would first ask every window to close again.
    QObject::connect(
        &Form1, &TForm1::Closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return app.exec();
}
