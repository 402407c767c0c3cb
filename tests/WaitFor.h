// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for something another process or the event loop does.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// Asks Condition every 20 ms, handling this program's events in between, until it holds or TimeoutMs pass.
inline bool WaitFor(const std::function<bool()>& Condition, int TimeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!Condition()) {
        if (t.elapsed() > TimeoutMs) return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}
