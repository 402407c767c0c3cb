// SPDX-License-Identifier: GPL-3.0-or-later
// Should a reader open a FIFO and wait there for a writer, this opens it for writing after a while and closes
// it again: the reader then reads an empty file, and the test fails instead of hanging.
#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

class TFifoUnblocker {
public:
    explicit TFifoUnblocker(std::string Fifo)
        : FThread([this, Fifo = std::move(Fifo)] {
              for (int i = 0; i < 50 && !FDone; ++i) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  // Opens only while a reader has the FIFO open, or waits in its open.
                  const int fd = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      ::close(fd);
                      Unblocked = true;
                      return;
                  }
              }
          }) {}
    ~TFifoUnblocker() {
        FDone = true;
        FThread.join();
    }
    TFifoUnblocker(const TFifoUnblocker&) = delete;
    TFifoUnblocker& operator=(const TFifoUnblocker&) = delete;

    // A reader waited for a writer, and was let go.
    std::atomic<bool> Unblocked = false;

private:
    std::atomic<bool> FDone = false;
    std::thread FThread;
};
