// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the session: SIGTERM and SIGHUP (and SIGINT), with which logout and shutdown end programs here,
// arrive as a signal in the event loop instead of ending the program where it stands. One watcher at a time:
// it reads the pipe the handlers write to, and puts the default handlers back when it goes. A program that
// must not die in the middle of its start catches the signals first, and its watcher hears them later.
#pragma once

#include <QObject>

class QSocketNotifier;

class TSessionEnd : public QObject {
    Q_OBJECT
public:
    explicit TSessionEnd(QObject* Parent = nullptr);
    ~TSessionEnd() override;
    // Installs the handlers now; what arrives before the watcher is made waits for it. False without a pipe.
    static bool CatchSignals();

signals:
    void EndRequested(int Signal);

private:
    void ReadSignal();
    QSocketNotifier* FNotifier = nullptr;
};
