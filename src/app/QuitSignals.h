#pragma once
// SIGTERM, SIGINT and SIGHUP as quit requests. The handler only writes the signal number and
// the sender's process id to a pipe (async-signal-safe); the main thread reads the pipe when Qt
// reports it readable and hands each request on as a QuitEvent. One at a time per process;
// the previous handlers come back when it goes.
#include <signal.h>

#include <array>
#include <functional>
#include <memory>

#include "app/QuitRequest.h"

class QSocketNotifier;

namespace velmorant {

class QuitSignals {
public:
    static constexpr std::array<int, 3> signals{SIGTERM, SIGINT, SIGHUP};

    /// Installs the handlers. `onQuit` runs on the main thread, once per signal received.
    /// Throws std::system_error when the pipe cannot be made or a handler cannot be installed.
    explicit QuitSignals(std::function<void(const QuitEvent&)> onQuit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    /// Reads what the handler wrote so far and hands it on; returns the number of requests.
    /// Qt calls it when the pipe becomes readable; a test may call it directly.
    size_t readPending();

private:
    std::function<void(const QuitEvent&)> onQuit_;
    int readEnd_ = -1;
    std::array<struct sigaction, 3> previous_{};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace velmorant
