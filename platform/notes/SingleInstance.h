// One running program per file it keeps: the first start on a file listens on a local socket named after the
// file and holds a lock beside it; a later start on the same file hands its request to the running one and
// ends. The socket, not the session bus, decides, so this holds without a bus; it goes with its program
// however that ends, and a lock left by a program that died is taken over.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;
class QLockFile;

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
    // TimeoutMs. Raises Exception when another program holds the file but does not answer.
    TStart Start(const QByteArray& Request, int TimeoutMs = 30000);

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
    // The lock beside the file names a program on another computer.
    bool LockedElsewhere() const;
    void Serve(QLocalSocket* Peer);
    // Hands Request over; true when the running program answered.
    bool Ask(const QByteArray& Request, int TimeoutMs) const;

    std::string FFileName;
    std::string FLockFileName;
    QString FServerName;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
