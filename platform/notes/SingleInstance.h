// SPDX-License-Identifier: GPL-3.0-or-later
// One running program per file it keeps: the first start on a file listens on a local socket named after the
// file and holds a lock beside it; a later start on the same file hands its request to the running one and
// ends. The socket, not the session bus, decides, so this holds without a bus; it goes with its program
// however that ends, and a lock left by a program that died is taken over.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class QLockFile;
class QSocketNotifier;

// 16 hex digits that name the file: its full path, the links of its folder resolved, hashed. The same file
// gives the same key in every program of the user.
QString FileKey(const std::string& FileName);

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // For the file FileName. The lock beside it is named for this computer and this file's path
    // (LockFileName), so that a lock a sync tool carries elsewhere is never taken for the one there.
    explicit TSingleInstance(const std::string& FileName, QObject* Parent = nullptr);
    ~TSingleInstance() override;

    enum TStart {
        // This program is the one for the file: it holds the lock and takes requests (Requested).
        Serving,
        // Another program holds the file; it has carried out the request.
        HandedOver,
    };
    // Becomes the program for the file, or hands Request to the one that is, waiting for its answer at most
    // TimeoutMs (then in Answer()). Raises Exception when another program holds the file but does not answer.
    TStart Start(const QByteArray& Request, int TimeoutMs = 30000);
    // Hands Request to the program that serves the file and gives its answer, without becoming that program
    // when none does: null then. Raises Exception when one listens but does not answer within TimeoutMs.
    std::optional<QByteArray> AskRunning(const QByteArray& Request, int TimeoutMs = 30000);
    // The running program's answer to the request Start handed over.
    const QByteArray& Answer() const { return FAnswer; }
    // What the running program answers to the request it is serving now, from a slot of Requested; "OK" when
    // no slot says otherwise. One line.
    void SetAnswer(const QByteArray& Answer) { FServingAnswer = Answer; }

    const std::string& LockFileName() const { return FLockFileName; }
    // Where the running program listens for the file.
    QString ServerName() const { return FServerName; }
    // Gives the file up: the lock goes and the socket closes (for a program that ends without unwinding).
    void Release();

signals:
    // A later start asks for Request; the answer goes back once the connected slots have run.
    void Requested(const QByteArray& Request);

private:
    enum TLock { Locked, Held, Unavailable };
    TLock TryLock();
    // Listens on the file's socket; false when another program does.
    bool Listen();
    void StopListening();
    // The lock beside the file names a program on another computer.
    bool LockedElsewhere() const;
    // Takes one request from the connected socket Fd, which it then owns.
    void Serve(int Fd);
    enum TAsked { Answered, NoAnswer, NobodyListens };
    // Hands Request over; Answered puts the running program's answer into FAnswer.
    TAsked Ask(const QByteArray& Request, int TimeoutMs);

    std::string FFileName;
    std::string FLockFileName;
    QString FServerName;
    std::unique_ptr<QLockFile> FLock;
    // The listening socket and what tells of a program that connects to it; -1 and null while not listening.
    int FListenFd = -1;
    QSocketNotifier* FAccept = nullptr;
    QByteArray FAnswer;
    QByteArray FServingAnswer;
};
