// SPDX-License-Identifier: GPL-3.0-or-later
#include "DdeClient.h"

#include "WindowBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>

namespace {
QString Owner(QDBusConnection& Bus, const QString& Name) {
    const QDBusReply<QString> reply = Bus.interface()->serviceOwner(Name);
    return reply.isValid() ? reply.value() : QString();
}

bool Runnable(const QFileInfo& Info) { return Info.isFile() && Info.isExecutable(); }

constexpr int kStartWaitMs = 5000;
} // namespace

QString DdeBusName(const QString& Service) {
    return QStringLiteral("org.memlets.Dde.") + BusNameElement(Service);
}

QString FindServerProgram(const QString& Service, const QStringList& Dirs) {
    if (Service.isEmpty() || Service.contains(u'/') || Service == QLatin1String(".") ||
        Service == QLatin1String(".."))
        return {};
    for (const QString& dirName : Dirs) {
        const QDir dir(dirName);
        const QFileInfo exact(dir.filePath(Service));
        if (Runnable(exact)) return exact.absoluteFilePath();
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Executable, QDir::Name);
        for (const QFileInfo& entry : entries)
            if (entry.fileName().compare(Service, Qt::CaseInsensitive) == 0 && Runnable(entry))
                return entry.absoluteFilePath();
    }
    return {};
}

const char* const kHelperDirFromProgramDir = MEMLETS_HELPER_DIR_FROM_BIN;

QStringList ServerProgramDirsFor(const QString& ProgramDir, const QString& PathValue) {
    QStringList dirs;
    if (!ProgramDir.isEmpty()) {
        dirs << ProgramDir;
        dirs << QDir::cleanPath(ProgramDir + u'/' + QLatin1String(kHelperDirFromProgramDir));
    }
    // An empty or relative entry would mean the current folder, which is no place to start a server from.
    for (const QString& entry : PathValue.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(entry)) dirs << entry;
    return dirs;
}

QStringList DefaultServerProgramDirs() {
    return ServerProgramDirsFor(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                             : QString(),
                                qEnvironmentVariable("PATH"));
}

TDdeClientConv::TDdeClientConv(QObject* Owner) : QObject(Owner) {}

TDdeClientConv::~TDdeClientConv() { CloseLink(); }

bool TDdeClientConv::SetLink(const QString& Service, const QString& Topic) {
    CloseLink();
    FService = Service;
    FTopic = Topic;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const QString name = DdeBusName(Service);
    QString server = Owner(bus, name);
    if (server.isEmpty()) {
        const QString program = FindServerProgram(Service, ServerProgramDirs());
        qint64 pid = 0;
        if (program.isEmpty() || !QProcess::startDetached(program, {Topic}, QString(), &pid)) return false;
        // The event loop stays still meanwhile: the caller is in the middle of something.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kStartWaitMs && (server = Owner(bus, name)).isEmpty()) {
            // A server that ended, say because another one got the name first, is waited for no longer.
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) break;
            QThread::msleep(50);
        }
        if (server.isEmpty()) server = Owner(bus, name);
    }
    FServer = server;
    return !FServer.isEmpty();
}

bool TDdeClientConv::ExecuteMacro(const QByteArray& Cmd, bool WaitFlg) {
    if (FServer.isEmpty()) return false;
    if (FPending && !FPending->isFinished()) return false;
    FPending.reset();
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A server that gave up its name has ended the conversation, even if it still runs; one that took the
    // name since never saw its beginning.
    if (!bus.isConnected() || Owner(bus, DdeBusName(FService)) != FServer) return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(FServer, kDdePath, kDdeInterface, QStringLiteral("Execute"));
    call << FTopic << Cmd;
    call.setAutoStartService(false);
    if (WaitFlg) {
        FPending = bus.asyncCall(call, kDdeAnswerMs);
        // A call that could not go out is finished at once, with an error.
        return !(FPending->isFinished() && FPending->isError());
    }
    return bus.send(call);
}

bool TDdeClientConv::WaitForAnswer() {
    if (!FPending) return false;
    // The call itself gives up after kDdeAnswerMs.
    FPending->waitForFinished();
    const QDBusPendingReply<bool> reply = *FPending;
    return reply.isValid() && reply.value();
}

void TDdeClientConv::CloseLink() {
    FServer.clear();
    FPending.reset();
}

TDdeServer::TDdeServer(const QString& Service, TOnExecute OnExecute, QDBusConnection Bus, QObject* Parent)
    : QObject(Parent), FBus(std::move(Bus)), FName(DdeBusName(Service)), FOnExecute(std::move(OnExecute)) {
    FRegistered = PublishOnBus(FBus, FName, kDdePath, this);
}

TDdeServer::~TDdeServer() {
    if (FRegistered) WithdrawFromBus(FBus, FName, kDdePath);
}

bool TDdeServer::Execute(const QString& Topic, const QByteArray& Macro) {
    const QString client = calledFromDBus() ? message().service() : QString();
    return FOnExecute(client, Topic, Macro);
}
