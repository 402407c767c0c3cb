// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QTimer>

// Gives a window a session bus name built from its class and title, answers Close calls on it, and
// lets another process find or close the window by that name. Both sides build the name through
// WindowBusName, so they meet only when class and title are the same. A Close from the bus is put
// off to the event loop and answered from there, while the caller blocks until the answer or its
// timeout.
QString BusNameElement(const QString& s) {
    QString out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // ASCII ranges only, since letters such as "ä" are not allowed in a bus name. "_" is
        // escaped as well: "a_b" becomes "a_5fb", and "2 do" becomes "_2_20do".
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out += c;
        else
            out += QStringLiteral("_%1").arg(static_cast<unsigned>(u), 2, 16, QLatin1Char('0'));
    }
    // An element may not begin with a digit, nor be empty.
    if (out.isEmpty() || out[0].isDigit()) out.prepend(QLatin1Char('_'));
    return out;
}

QString WindowBusName(const QString& ClassName, const QString& Title) {
    return QStringLiteral("org.memlets.Window.%1.%2").arg(BusNameElement(ClassName), BusNameElement(Title));
}

bool PublishOnBus(QDBusConnection& Bus, const QString& Name, const QString& Path, QObject* Object) {
    if (!Bus.isConnected()) return false;
    // The object goes first: whoever sees the name on the bus can already call it. If the name is
    // then refused, the object is taken back.
    if (!Bus.registerObject(Path, Object, QDBusConnection::ExportAllSlots)) return false;
    if (Bus.registerService(Name)) return true;
    Bus.unregisterObject(Path);
    return false;
}

void WithdrawFromBus(QDBusConnection& Bus, const QString& Name, const QString& Path) {
    // The reverse of publishing: the name goes before the object behind it.
    Bus.unregisterService(Name);
    Bus.unregisterObject(Path);
}

TWindowBusServer::TWindowBusServer(const QString& ClassName, const QString& Title,
                                   std::function<bool()> OnClose, QObject* Parent)
    : QObject(Parent), FName(WindowBusName(ClassName, Title)), FOnClose(std::move(OnClose)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    FRegistered = PublishOnBus(bus, FName, kWindowBusPath, this);
}

TWindowBusServer::~TWindowBusServer() {
    // Each server uses the same path, so one that failed to register must not withdraw: it could
    // take away the object of another server on this connection.
    if (!FRegistered) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    WithdrawFromBus(bus, FName, kWindowBusPath);
}

bool TWindowBusServer::Close() {
    if (!calledFromDBus()) return FOnClose();
    // The close runs from the event loop, not inside the bus dispatch, and the caller waits for its answer.
    setDelayedReply(true);
    ReplyFromEventLoop(this, message(), FOnClose, FName);
    // Not sent to the caller, because the reply is marked as delayed; the real answer comes from
    // ReplyFromEventLoop.
    return false;
}

void ReplyFromEventLoop(QObject* Context, const QDBusMessage& Call, std::function<bool()> Run,
                        const QString& OwnName) {
    // The message, the handler and the name are held as copies, since the bus call is over when
    // the timer fires. If Context is destroyed before that, Run is not called and no reply goes
    // out.
    QTimer::singleShot(0, Context, [Call, Run = std::move(Run), OwnName] {
        const bool result = Run();
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.send(Call.createReply(result));
        // A blocking round trip on the same connection goes out after the reply, so once it returns the
        // reply has left, even if the program ends right after.
        bus.interface()->serviceOwner(OwnName);
    });
}

bool FindWindow(const QString& ClassName, const QString& Title) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(WindowBusName(ClassName, Title));
    return reply.isValid() && reply.value();
}

bool CloseWindow(const QString& ClassName, const QString& Title, int TimeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(WindowBusName(ClassName, Title), kWindowBusPath,
                                                       kWindowBusInterface, QStringLiteral("Close"));
    // An error reply, such as for a name without an owner or a timeout, is invalid and gives
    // false, just like a refusal.
    const QDBusReply<bool> reply = bus.call(call, QDBus::Block, TimeoutMs);
    return reply.isValid() && reply.value();
}
