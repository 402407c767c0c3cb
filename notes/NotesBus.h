// SPDX-License-Identifier: GPL-3.0-or-later
// The notes of the running program on the session bus: the interface org.memlets.Memlets at
// /org/memlets/Memlets, described in data/dbus/org.memlets.Memlets.xml. The first Memlets of the session
// owns org.memlets.Memlets (the others wait in the bus's queue and take it over in turn), and every Memlets
// owns a name of its store's own (NotesBusName), so that each is reachable.
#pragma once

#include <QDBusArgument>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>

#include <string>

class TfrmMain;

inline constexpr const char* kNotesBusName = "org.memlets.Memlets";
inline constexpr const char* kNotesBusPath = "/org/memlets/Memlets";
inline constexpr const char* kNotesBusInterface = "org.memlets.Memlets";

// The bus name of the Memlets on the store StoreFileName: org.memlets.Memlets.Store_ and the store's key.
QString NotesBusName(const std::string& StoreFileName);

// One note of List: (ubs).
struct TNoteEntry {
    uint Number = 0;
    bool Visible = false;
    QString FirstLine;
};
using TNoteList = QList<TNoteEntry>;
QDBusArgument& operator<<(QDBusArgument& Argument, const TNoteEntry& Entry);
const QDBusArgument& operator>>(const QDBusArgument& Argument, TNoteEntry& Entry);
Q_DECLARE_METATYPE(TNoteEntry)

class TNotesBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.memlets.Memlets")
public:
    explicit TNotesBus(TfrmMain* Main);
    ~TNotesBus() override;
    // The store's own name is owned (false without a session bus).
    bool Registered() const { return FRegistered; }

public slots:
    uint NewNote(const QString& text);
    TNoteList List();
    void Show();
    void Hide();
    void Toggle();
    // Answers once the notes are saved: true, and the program ends; false when the save failed.
    bool Quit();

signals:
    void NotesChanged();

private:
    TfrmMain* FMain;
    QString FStoreName;
    bool FRegistered = false;
};
