// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEnd.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A signal handler reaches no object: it writes to the pipe of the watcher that is installed, through this
// one value, which only that watcher sets and clears.
std::atomic<int> gWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int Signal) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(Signal);
    if (const int fd = gWriteEnd.load(); fd >= 0) (void)!::write(fd, &b, 1);
    errno = saved;
}
} // namespace

TSessionEnd::TSessionEnd(QObject* Parent) : QObject(Parent) {
    if (::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        FPipe[0] = FPipe[1] = -1;
        return;
    }
    gWriteEnd.store(FPipe[1]);
    FNotifier = new QSocketNotifier(FPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TSessionEnd::ReadSignal);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // Ctrl+C in the terminal that started the program ends it as cleanly.
    sigaction(SIGINT, &sa, nullptr);
}

TSessionEnd::~TSessionEnd() {
    if (FPipe[0] < 0) return;
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    gWriteEnd.store(-1);
    delete FNotifier;
    ::close(FPipe[0]);
    ::close(FPipe[1]);
}

void TSessionEnd::ReadSignal() {
    unsigned char b;
    while (::read(FPipe[0], &b, 1) == 1)
        emit EndRequested(b);
}
