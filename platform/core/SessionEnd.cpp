// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEnd.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A signal handler reaches no object: it writes to this pipe, which the watcher reads. The pipe and the
// handlers live from CatchSignals until the watcher goes; a signal caught before any watcher waits in it.
int gPipe[2] = {-1, -1};
std::atomic<int> gWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnSignal(int Signal) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(Signal);
    if (const int fd = gWriteEnd.load(); fd >= 0) (void)!::write(fd, &b, 1);
    errno = saved;
}
} // namespace

bool TSessionEnd::CatchSignals() {
    if (gPipe[0] >= 0) return true;
    if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return false;
    }
    gWriteEnd.store(gPipe[1]);
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // Ctrl+C in the terminal that started the program ends it as cleanly.
    for (int number : kSignals)
        sigaction(number, &sa, nullptr);
    return true;
}

TSessionEnd::TSessionEnd(QObject* Parent) : QObject(Parent) {
    if (!CatchSignals()) return;
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TSessionEnd::ReadSignal);
}

TSessionEnd::~TSessionEnd() {
    if (!FNotifier) return;
    for (int number : kSignals)
        signal(number, SIG_DFL);
    gWriteEnd.store(-1);
    delete FNotifier;
    ::close(gPipe[0]);
    ::close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

void TSessionEnd::ReadSignal() {
    unsigned char b;
    while (::read(gPipe[0], &b, 1) == 1)
        emit EndRequested(b);
}
