// SPDX-License-Identifier: GPL-3.0-or-later
// Program Manager for the installer: serves the PROGMAN topic of the PROGMAN service on the session bus and
// carries out its macros on the XDG autostart and menu folders. Ends after a minute without calls, and at
// once when another one already serves.
#include "DdeClient.h"
#include "ProgmanMacros.h"
#include "SessionEnd.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

namespace {
int IdleMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("MEMLETS_PROGMAN_IDLE_MS", &ok);
    return ok && ms > 0 ? ms : 60000;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LoadTranslations();
    const TXdgFolders folders = XdgFoldersFromEnvironment();
    // Each client has a current group of its own, as each DDE conversation has.
    QHash<QString, TProgmanSession> sessions;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(IdleMs());
    QObject::connect(&idle, &QTimer::timeout, &app, &QCoreApplication::quit);
    // Ended by the session (or by whoever started it), it ends as it does when idle: the signal is caught
    // before the name is taken, since whoever sees the name may send it at once.
    TSessionEnd::CatchSignals();

    TDdeServer server(QStringLiteral("PROGMAN"), [&](const QString& Client, const QString& Topic,
                                                     const QByteArray& Macro) {
        idle.start();
        if (Topic.compare(QLatin1String("PROGMAN"), Qt::CaseInsensitive) != 0) return false;
        QString refusal;
        const bool done = ExecuteProgmanMacros(QString::fromUtf8(Macro), folders, sessions[Client], &refusal);
        // The answer says only that the macros failed; why is told here.
        if (!refusal.isEmpty())
            qWarning("progman: %s",
                     qUtf8Printable(QCoreApplication::translate("Progman", "refused: %1").arg(refusal)));
        return done;
    });
    if (!server.Registered()) return 1;
    TSessionEnd sessionEnd;
    QObject::connect(&sessionEnd, &TSessionEnd::EndRequested, &app, &QCoreApplication::quit);
    idle.start();
    return app.exec();
}
