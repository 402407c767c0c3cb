// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "FileNames.h"
#include "SysUtils.h"
#include "Translations.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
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
bool SameUser(int Socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(Socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::geteuid();
}

// The socket's address in the abstract namespace: a null byte, then the name.
struct TAddress {
    sockaddr_un Address{};
    socklen_t Size = 0;
};
TAddress AddressOf(const QString& Name) {
    TAddress a;
    a.Address.sun_family = AF_UNIX;
    const QByteArray name = Name.toUtf8().left(static_cast<qsizetype>(sizeof a.Address.sun_path) - 1);
    std::memcpy(a.Address.sun_path + 1, name.constData(), static_cast<std::size_t>(name.size()));
    a.Size =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(name.size()));
    return a;
}

// Waits until Fd is ready for Events (or has an error or hang-up to report); false when Deadline passed
// first.
bool WaitFor(int Fd, short Events, const QDeadlineTimer& Deadline) {
    for (;;) {
        pollfd ready{Fd, Events, 0};
        const qint64 left = Deadline.remainingTime();
        const int got = ::poll(&ready, 1, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, INT_MAX)));
        if (got > 0) return true;
        if (got == 0 || errno != EINTR) return false;
    }
}

// Appends Size bytes of Chunk to Line; where its first line end is, or -1. What Line held before held none,
// so only the new bytes are searched: a long line is not searched again with every chunk.
qsizetype AppendFindingLineEnd(QByteArray& Line, const char* Chunk, ssize_t Size) {
    const qsizetype from = Line.size();
    Line.append(Chunk, Size);
    return Line.indexOf('\n', from);
}

// A socket closed when it goes out of scope.
class TClosing {
public:
    explicit TClosing(int Fd) : FFd(Fd) {}
    ~TClosing() { ::close(FFd); }
    TClosing(const TClosing&) = delete;
    TClosing& operator=(const TClosing&) = delete;

private:
    int FFd;
};

// One program that connected: its request line comes in, the answer goes out, and the socket closes once
// the answer is all written. It goes when its program goes away, or sends more than a line may hold.
class TPeer : public QObject {
public:
    TPeer(int Fd, std::function<void(TPeer*, const QByteArray&)> OnRequest, QObject* Parent)
        : QObject(Parent), FFd(Fd), FClosing(Fd), FOnRequest(std::move(OnRequest)) {
        FRead = new QSocketNotifier(Fd, QSocketNotifier::Read, this);
        connect(FRead, &QSocketNotifier::activated, this, &TPeer::Readable);
    }

    void Send(const QByteArray& Answer) {
        FOut = Answer;
        FWrite = new QSocketNotifier(FFd, QSocketNotifier::Write, this);
        connect(FWrite, &QSocketNotifier::activated, this, &TPeer::Writable);
        Writable();
    }

private:
    void Readable() {
        char chunk[65536];
        qsizetype end = -1;
        for (;;) {
            const ssize_t got = ::read(FFd, chunk, sizeof chunk);
            if (got > 0) {
                if (end < 0) {
                    end = AppendFindingLineEnd(FIn, chunk, got);
                    if (end < 0 && FIn.size() > MaxLine) return Gone();
                }
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) break;
            // The other end went away, or the socket failed.
            return Gone();
        }
        if (end < 0) return;
        FRead->setEnabled(false);
        FOnRequest(this, FIn.left(end).trimmed());
    }

    void Writable() {
        while (FSent < FOut.size()) {
            const ssize_t sent = ::send(FFd, FOut.constData() + FSent,
                                        static_cast<std::size_t>(FOut.size() - FSent), MSG_NOSIGNAL);
            if (sent > 0) {
                FSent += sent;
                continue;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && errno == EAGAIN) return;
            break;
        }
        // All written (what is written stays readable for the other end after the close), or it went away.
        Gone();
    }

    void Gone() {
        FRead->setEnabled(false);
        if (FWrite) FWrite->setEnabled(false);
        deleteLater();
    }

    const int FFd;
    const TClosing FClosing;
    std::function<void(TPeer*, const QByteArray&)> FOnRequest;
    QSocketNotifier* FRead;
    QSocketNotifier* FWrite = nullptr;
    QByteArray FIn;
    QByteArray FOut;
    qsizetype FSent = 0;
};
} // namespace

TSingleInstance::TSingleInstance(const std::string& FileName, QObject* Parent)
    : QObject(Parent), FFileName(FileName),
      FLockFileName(FileName + "." + LocalFileTag(FileName, ThisMachine()) + ".lock"),
      FServerName(ServerNameFor(FileName)) {}

TSingleInstance::~TSingleInstance() { StopListening(); }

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
            StopListening();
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
    StopListening();
}

bool TSingleInstance::Listen() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Without the socket a later start cannot reach this program, but this one works all the same.
    if (fd < 0) return true;
    const TAddress address = AddressOf(FServerName);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.Address), address.Size) != 0) {
        const bool taken = errno == EADDRINUSE;
        ::close(fd);
        return !taken;
    }
    if (::listen(fd, 16) != 0) {
        ::close(fd);
        return true;
    }
    FListenFd = fd;
    FAccept = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(FAccept, &QSocketNotifier::activated, this, [this] {
        for (;;) {
            const int peer = ::accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer >= 0) {
                Serve(peer);
            } else if (errno != EINTR) {
                break;
            }
        }
    });
    return true;
}

void TSingleInstance::StopListening() {
    delete FAccept;
    FAccept = nullptr;
    if (FListenFd >= 0) ::close(FListenFd);
    FListenFd = -1;
}

void TSingleInstance::Serve(int Fd) {
    if (!SameUser(Fd)) {
        ::close(Fd);
        return;
    }
    new TPeer(
        Fd,
        [this](TPeer* Peer, const QByteArray& Request) {
            const QPointer<TPeer> peer(Peer);
            FServingAnswer = AnswerOk;
            emit Requested(Request);
            const QByteArray answer = std::exchange(FServingAnswer, QByteArray(AnswerOk));
            // What Requested ran may have run an event loop of its own, in which the peer went away.
            if (peer) peer->Send(answer + '\n');
        },
        this);
}

TSingleInstance::TAsked TSingleInstance::Ask(const QByteArray& Request, int TimeoutMs) {
    const QDeadlineTimer deadline(TimeoutMs);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return NoAnswer;
    const TClosing closing(fd);
    const TAddress address = AddressOf(FServerName);
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address.Address), address.Size) != 0) {
        if (errno == EINTR) continue;
        if (errno == ECONNREFUSED || errno == ENOENT) return NobodyListens;
        // The running program has more connections waiting than it takes: it is busy, try again shortly.
        if (errno != EAGAIN || deadline.hasExpired()) return NoAnswer;
        QThread::msleep(10);
    }
    // Only a program of this user may take the request, and answer it.
    if (!SameUser(fd)) return NoAnswer;
    const QByteArray line = Request + '\n';
    for (qsizetype sent = 0; sent < line.size();) {
        if (!WaitFor(fd, POLLOUT, deadline)) return NoAnswer;
        const ssize_t n =
            ::send(fd, line.constData() + sent, static_cast<std::size_t>(line.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return NoAnswer;
    }
    QByteArray answer;
    char chunk[65536];
    qsizetype end = -1;
    while (end < 0) {
        if (answer.size() > MaxLine || !WaitFor(fd, POLLIN, deadline)) return NoAnswer;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            end = AppendFindingLineEnd(answer, chunk, n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            break;
        }
    }
    // No line, or an empty one, is no answer: the running program went away while it served.
    answer = end < 0 ? QByteArray() : answer.left(end).trimmed();
    if (answer.isEmpty()) return NoAnswer;
    FAnswer = answer;
    return Answered;
}
