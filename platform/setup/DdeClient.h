// SPDX-License-Identifier: GPL-3.0-or-later
// DDE conversations over the session bus. A server owns the bus name of its service and exports one method,
// Execute(topic, macro text); a client links to the owner of that name and sends it macros.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The bus name for a service. Characters a bus name cannot hold are written as _XX (hex).
QString DdeBusName(const QString& Service);

// DDE ("dynamic data exchange"): the conversation in which the installer asks Program Manager for its groups
// and items. The object and interface a server exports on the bus.
inline const char* kDdePath = "/Dde";
inline const char* kDdeInterface = "org.memlets.Dde";
// How long a client waits for the answer to a macro: a server carries one out in milliseconds.
inline constexpr int kDdeAnswerMs = 10000;

// The program that serves Service: the first file of Dirs, in their order, whose name is Service without
// regard to case (an exact match first within one folder) and which may be run. Empty when there is none.
QString FindServerProgram(const QString& Service, const QStringList& Dirs);

// The folder of the installed helper programs, relative to the folder of the installed programs
// ("../libexec/memlets" as usually installed).
extern const char* const kHelperDirFromProgramDir;

// Where a server program is looked for by a program in ProgramDir with the search path PathValue: beside the
// program (as in a build), then in the helpers' folder of the installation the program belongs to, then on
// the search path (absolute entries only).
QStringList ServerProgramDirsFor(const QString& ProgramDir, const QString& PathValue);

// The same for the running program and its PATH.
QStringList DefaultServerProgramDirs();

// TDdeClientConv: the client side of one conversation ("Conv").
class TDdeClientConv : public QObject {
    Q_OBJECT
public:
    explicit TDdeClientConv(QObject* Owner = nullptr);
    ~TDdeClientConv() override;

    // Closes any open link and opens a conversation with the owner of Service's bus name. When nobody owns
    // it, starts the service's program with Topic as its argument and waits a few seconds for the name to
    // appear. True when the conversation is open.
    virtual bool SetLink(const QString& Service, const QString& Topic);
    // Sends the macro (Cmd) without waiting for its answer (WaitFlg: wait before the next one). False when no
    // conversation is open, the server has ended it, or a macro sent with WaitFlg has not been answered yet.
    virtual bool ExecuteMacro(const QByteArray& Cmd, bool WaitFlg);
    // Waits for the answer to the macro last sent with WaitFlg, at most kDdeAnswerMs. True when the server
    // answered that it carried the macro out; false when it answered that it did not, ended the
    // conversation or gave no answer in time, and when no macro waits for its answer.
    virtual bool WaitForAnswer();
    virtual void CloseLink();

    QString Service() const { return FService; }
    QString Topic() const { return FTopic; }

protected:
    virtual QStringList ServerProgramDirs() const { return DefaultServerProgramDirs(); }

private:
    QString FService;
    QString FTopic;
    QString FServer; // the unique bus name of the server while the conversation is open
    std::optional<QDBusPendingCall> FPending;
};

// The server half: owns the service's bus name while it exists and hands each macro to OnExecute with the
// unique bus name of the client that sent it.
class TDdeServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.memlets.Dde")
public:
    using TOnExecute =
        std::function<bool(const QString& Client, const QString& Topic, const QByteArray& Macro)>;
    TDdeServer(const QString& Service, TOnExecute OnExecute,
               QDBusConnection Bus = QDBusConnection::sessionBus(), QObject* Parent = nullptr);
    ~TDdeServer() override;
    // False when there is no bus, or another program owns the name.
    bool Registered() const { return FRegistered; }

public slots:
    bool Execute(const QString& Topic, const QByteArray& Macro);

private:
    QDBusConnection FBus;
    QString FName;
    TOnExecute FOnExecute;
    bool FRegistered = false;
};
