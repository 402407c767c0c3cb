// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotesBus.h"

#include "SingleInstance.h"
#include "Unit1.h"
#include "WindowBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>

QString NotesBusName(const std::string& StoreFileName) {
    return QStringLiteral("%1.Store_%2").arg(QLatin1String(kNotesBusName), FileKey(StoreFileName));
}

QDBusArgument& operator<<(QDBusArgument& Argument, const TNoteEntry& Entry) {
    Argument.beginStructure();
    Argument << Entry.Number << Entry.Visible << Entry.FirstLine;
    Argument.endStructure();
    return Argument;
}

const QDBusArgument& operator>>(const QDBusArgument& Argument, TNoteEntry& Entry) {
    Argument.beginStructure();
    Argument >> Entry.Number >> Entry.Visible >> Entry.FirstLine;
    Argument.endStructure();
    return Argument;
}

TNotesBus::TNotesBus(TfrmMain* Main)
    : QObject(nullptr), FMain(Main), FStoreName(NotesBusName(Main->StoreFileName())) {
    qDBusRegisterMetaType<TNoteEntry>();
    qDBusRegisterMetaType<TNoteList>();
    connect(FMain, &TfrmMain::NotesListChanged, this, &TNotesBus::NotesChanged);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    if (!bus.registerObject(QLatin1String(kNotesBusPath), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return;
    // The store's name is this program's alone: one program per store.
    FRegistered = bus.registerService(FStoreName);
    // The common name goes to the first program of the session; a later one waits in the queue for it, and
    // takes it when the first ends. None takes it from another.
    bus.interface()->registerService(QLatin1String(kNotesBusName), QDBusConnectionInterface::QueueService,
                                     QDBusConnectionInterface::DontAllowReplacement);
}

TNotesBus::~TNotesBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.unregisterService(QLatin1String(kNotesBusName));
    bus.unregisterService(FStoreName);
    bus.unregisterObject(QLatin1String(kNotesBusPath));
}

uint TNotesBus::NewNote(const QString& text) { return static_cast<uint>(FMain->NewNoteWithText(text)); }

TNoteList TNotesBus::List() {
    TNoteList list;
    for (const TNoteLine& line : FMain->NoteLines())
        list.push_back({static_cast<uint>(line.Number), line.Visible, line.FirstLine});
    return list;
}

void TNotesBus::Show() { FMain->ShowAllNotes(); }
void TNotesBus::Hide() { FMain->HideAllNotes(); }
void TNotesBus::Toggle() { FMain->ToggleAllNotes(); }

bool TNotesBus::Quit() {
    if (!calledFromDBus()) return FMain->CloseFromOutside();
    // The save runs from the event loop, not inside the bus dispatch, and the caller waits for its answer.
    setDelayedReply(true);
    ReplyFromEventLoop(
        this, message(), [this] { return FMain->CloseFromOutside(); }, FStoreName);
    return false;
}
