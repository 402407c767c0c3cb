// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "FileNames.h"
#include "SysUtils.h"
#include "Translations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

QString FileKey(const std::string& FileName) {
    const QFileInfo file(QString::fromStdString(FileName));
    const QString folder = file.absoluteDir().canonicalPath();
    const QString path =
        folder.isEmpty() ? file.absoluteFilePath() : folder + QLatin1Char('/') + file.fileName();
    return QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

namespace {
constexpr char AnswerOk[] = "OK";
// A request or an answer is one line; it may carry a new note's text, or the list of the notes. A peer that
// sends more is not one of ours.
constexpr qint64 MaxLine = 64 * 1024 * 1024;

// The socket's name is made from the user and the file's full path, so that copies of the program on other
// files listen elsewhere. It lives in the kernel's abstract namespace, not in a folder: no file of it can be
// deleted by hand, and it goes with the program that listens, however that program ends. Binding it decides
// which program serves the file; the lock file beside the file only tells people and tools.
QString ServerNameFor(const std::string& FileName) {
    const QFileInfo file(QString::fromStdString(FileName));
    return QStringLiteral("memlets-%1-%2-%3")
        .arg(::geteuid())
        .arg(file.completeBaseName().left(32), FileKey(FileName));
}

// Whether the program at the other end of a local socket runs as this user.
bool SameUser(qintptr Socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(Socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::geteuid();
}
} // namespace

TSingleInstance::TSingleInstance(const std::string& FileName, QObject* Parent)
    : QObject(Parent), FFileName(FileName),
      FLockFileName(FileName + "." + LocalFileTag(FileName, ThisMachine()) + ".lock"),
      FServerName(ServerNameFor(FileName)) {}

TSingleInstance::~TSingleInstance() = default;

TSingleInstance::TLock TSingleInstance::TryLock() {
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(FLockFileName));
    // A lock is stale only when its program is gone, however old it is.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        FLock = std::move(lock);
        return Locked;
    }
    return lock->error() == QLockFile::LockFailedError ? Held : Unavailable;
}

TSingleInstance::TStart TSingleInstance::Start(const QByteArray& Request, int TimeoutMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The socket decides: a program that listens on it serves the file, even when its lock file was
        // deleted meanwhile.
        if (Listen()) {
            const TLock lock = TryLock();
            // No lock can be made beside the file (a folder the user cannot write): the socket alone decides.
            // A lock that a sync tool brought from another computer names a program there, which is no reason
            // to wait here.
            if (lock != Held || LockedElsewhere()) return Serving;
            // A program that holds the lock but no longer listens is ending: wait for it.
            delete FServer;
            FServer = nullptr;
        } else {
            const int left = std::max<int>(0, TimeoutMs - static_cast<int>(waited.elapsed()));
            if (Ask(Request, left) == Answered) return HandedOver;
        }
        if (waited.elapsed() >= TimeoutMs)
            throw Exception(FillIn(tr("Memlets already runs on %1 but does not answer"), {FFileName}));
        // The running program is starting up or ending: try again.
        QThread::msleep(100);
    }
}

std::optional<QByteArray> TSingleInstance::AskRunning(const QByteArray& Request, int TimeoutMs) {
    switch (Ask(Request, TimeoutMs)) {
    case Answered: return FAnswer;
    case NobodyListens: return std::nullopt;
    case NoAnswer: break;
    }
    throw Exception(FillIn(tr("Memlets already runs on %1 but does not answer"), {FFileName}));
}

bool TSingleInstance::LockedElsewhere() const {
    qint64 pid = 0;
    QString host;
    QString program;
    QLockFile lock(QString::fromStdString(FLockFileName));
    return lock.getLockInfo(&pid, &host, &program) && !host.isEmpty() && host != QSysInfo::machineHostName();
}

void TSingleInstance::Release() {
    FLock.reset();
    delete FServer;
    FServer = nullptr;
}

bool TSingleInstance::Listen() {
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!server->listen(FServerName)) {
        const bool taken = server->serverError() == QAbstractSocket::AddressInUseError;
        delete server;
        // Without the socket a later start cannot reach this program, but this one works all the same.
        return !taken;
    }
    FServer = server;
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = FServer->nextPendingConnection())
            Serve(peer);
    });
    return true;
}

void TSingleInstance::Serve(QLocalSocket* Peer) {
    connect(Peer, &QLocalSocket::disconnected, Peer, &QObject::deleteLater);
    if (!SameUser(Peer->socketDescriptor())) {
        Peer->abort();
        return;
    }
    const QPointer<QLocalSocket> peer(Peer);
    connect(Peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (!peer) return;
        if (!peer->canReadLine()) {
            if (peer->bytesAvailable() > MaxLine) peer->abort();
            return;
        }
        const QByteArray request = peer->readLine(MaxLine).trimmed();
        FServingAnswer = AnswerOk;
        emit Requested(request);
        const QByteArray answer = std::exchange(FServingAnswer, QByteArray(AnswerOk));
        // What Requested ran may have run an event loop of its own, in which the peer went away.
        if (!peer) return;
        peer->write(answer + '\n');
        peer->flush();
        peer->disconnectFromServer();
    });
}

TSingleInstance::TAsked TSingleInstance::Ask(const QByteArray& Request, int TimeoutMs) {
    QElapsedTimer waited;
    waited.start();
    auto left = [&] { return std::max<int>(0, TimeoutMs - static_cast<int>(waited.elapsed())); };
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(FServerName);
    if (!socket.waitForConnected(left()))
        return socket.error() == QLocalSocket::ServerNotFoundError ||
                       socket.error() == QLocalSocket::ConnectionRefusedError
                   ? NobodyListens
                   : NoAnswer;
    // Only a program of this user may take the request, and answer it.
    if (!SameUser(socket.socketDescriptor())) return NoAnswer;
    socket.write(Request + '\n');
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(left())) return NoAnswer;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > MaxLine) return NoAnswer;
        if (!socket.waitForReadyRead(left())) return NoAnswer;
    }
    const QByteArray answer = socket.readLine(MaxLine).trimmed();
    // An empty line is no answer: the running program went away while it served.
    if (answer.isEmpty()) return NoAnswer;
    FAnswer = answer;
    return Answered;
}
