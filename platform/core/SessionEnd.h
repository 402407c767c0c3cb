// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the session: SIGTERM and SIGHUP (and SIGINT), with which logout and shutdown end programs here,
// arrive as a signal in the event loop instead of ending the program where it stands. One watcher at a time:
// it owns the pipe its handler writes to, and puts the default handlers back when it goes.
#pragma once

#include <QObject>

class QSocketNotifier;

class TSessionEnd : public QObject {
    Q_OBJECT
public:
    explicit TSessionEnd(QObject* Parent = nullptr);
    ~TSessionEnd() override;

signals:
    void EndRequested(int Signal);

private:
    void ReadSignal();
    QSocketNotifier* FNotifier = nullptr;
    // Read end, write end.
    int FPipe[2] = {-1, -1};
};
