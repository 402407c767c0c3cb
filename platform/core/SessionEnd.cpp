#include "SessionEnd.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int gPipe[2] = {-1, -1};

void OnSignal(int Signal) {
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(Signal);
    (void)!::write(gPipe[1], &b, 1);
    errno = saved;
}
} // namespace

TSessionEnd::TSessionEnd(QObject* Parent) : QObject(Parent) {
    if (gPipe[0] < 0 && ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    FNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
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
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}

void TSessionEnd::ReadSignal() {
    unsigned char b;
    while (::read(gPipe[0], &b, 1) == 1) emit EndRequested(b);
}
