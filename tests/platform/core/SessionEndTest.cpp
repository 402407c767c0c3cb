// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the session arrives in the event loop, for each watcher in turn.
#include "SessionEnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {
// The signals the watcher reported, after raising Signal (if any) and handling events until one came or 5 s
// passed.
std::vector<int> Raised(TSessionEnd& Watcher, int Signal) {
    std::vector<int> seen;
    QObject::connect(&Watcher, &TSessionEnd::EndRequested, [&seen](int S) { seen.push_back(S); });
    if (Signal) std::raise(Signal);
    QElapsedTimer t;
    t.start();
    while (seen.empty() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return seen;
}
} // namespace

TEST(SessionEndTest, EachWatcherInTurnGetsTheSignalsAndPutsTheDefaultsBack) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        auto watcher = std::make_unique<TSessionEnd>();
        EXPECT_EQ(Raised(*watcher, signal), std::vector<int>{signal});
        watcher.reset();
        struct sigaction now {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

TEST(SessionEndTest, ASignalCaughtBeforeTheWatcherIsMadeWaitsForIt) {
    ASSERT_TRUE(TSessionEnd::CatchSignals());
    std::raise(SIGTERM);
    auto watcher = std::make_unique<TSessionEnd>();
    EXPECT_EQ(Raised(*watcher, 0), std::vector<int>{SIGTERM});
    watcher.reset();
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
