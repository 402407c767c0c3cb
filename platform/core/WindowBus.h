// SPDX-License-Identifier: GPL-3.0-or-later
// A program's main window as other programs find and close it: by window class and title, over the session
// bus. The owner of the window publishes a bus name made of class and title with one method, Close, that
// answers when the window has handled the close (closed, or refused to).
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>

// One element of a bus name made from free text: characters a bus name cannot hold become _XX (hex), and an
// element that would be empty or begin with a digit gets a leading "_".
QString BusNameElement(const QString& Text);

// The bus name for a window class and title. Characters a bus name cannot hold are written as _XX (hex).
QString WindowBusName(const QString& ClassName, const QString& Title);

// Offers Object's slots at Path under the bus name Name. False, with nothing left registered, when there is
// no bus or the name is taken.
bool PublishOnBus(QDBusConnection& Bus, const QString& Name, const QString& Path, QObject* Object);
void WithdrawFromBus(QDBusConnection& Bus, const QString& Name, const QString& Path);

// Answers Call, a bus call whose reply was delayed (QDBusContext::setDelayedReply), with what Run gives once
// it has run from the event loop rather than inside the bus dispatch; the reply has left when this returns,
// even if the program ends right after. OwnName: a name this program owns on the bus.
void ReplyFromEventLoop(QObject* Context, const QDBusMessage& Call, std::function<bool()> Run,
                        const QString& OwnName);

inline const char* kWindowBusPath = "/Window";
inline const char* kWindowBusInterface = "org.memlets.Window";

class TWindowBusServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.memlets.Window")
public:
    // OnClose runs the window's close in the event loop and returns whether it closed.
    TWindowBusServer(const QString& ClassName, const QString& Title, std::function<bool()> OnClose,
                     QObject* Parent = nullptr);
    ~TWindowBusServer() override;
    // False when there is no session bus, or another program owns the name.
    bool Registered() const { return FRegistered; }

public slots:
    bool Close();

private:
    QString FName;
    bool FRegistered = false;
    std::function<bool()> FOnClose;
};

// Whether a window of that class and title exists (its bus name has an owner).
bool FindWindow(const QString& ClassName, const QString& Title);

// Asks the window to close and waits for its answer, at most TimeoutMs. True when it answered that it closed.
bool CloseWindow(const QString& ClassName, const QString& Title, int TimeoutMs = 120000);
