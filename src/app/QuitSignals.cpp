/*
 * Carries termination signals out of the handler through a non-blocking pipe. The handler finds
 * the write end in a process-wide atomic, because a signal handler gets no object pointer; that
 * atomic also limits the process to one instance. Setup claims the atomic first, then installs the
 * handlers, then starts the notifier, and the destructor goes the other way round.
 */
#include "app/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include <QSocketNotifier>

namespace velmorant {

namespace {

// The write end, read by the handler: -1 while none is installed.
std::atomic<int> signalWriteEnd{-1};

// Writer and reader are the same process, so the raw bytes can be passed. A record is far below
// PIPE_BUF, so each write goes in whole or not at all and records never interleave.
struct SignalRecord {
    int32_t signalNumber;
    int32_t senderPid;
};

void onSignal(int number, siginfo_t* info, void*) {
    // write may change errno, and the interrupted code may be just about to read it.
    const int savedErrno = errno;
    const int fd = signalWriteEnd.load();
    if (fd >= 0) {
        // si_pid is only the sender's for signals sent by a process (kill, sigqueue, tgkill).
        const bool fromProcess = info && (info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL);
        SignalRecord record{number, fromProcess ? static_cast<int32_t>(info->si_pid) : 0};
        // A full pipe drops the record: enough requests are already waiting.
        [[maybe_unused]] ssize_t written = ::write(fd, &record, sizeof record);
    }
    errno = savedErrno;
}

[[noreturn]] void throwErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

QuitSignals::QuitSignals(std::function<void(const QuitEvent&)> onQuit) : onQuit_(std::move(onQuit)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throwErrno("quit signal pipe");
    readEnd_ = fds[0];
    int expected = -1;
    // Only the instance that finds -1 here gets to install handlers; a second one closes its own
    // pipe and leaves the first untouched.
    if (!signalWriteEnd.compare_exchange_strong(expected, fds[1])) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::system_error(std::make_error_code(std::errc::device_or_resource_busy), "quit signals already handled");
    }
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < signals.size(); ++i) {
        if (::sigaction(signals[i], &action, &previous_[i]) != 0) {
            // The clean-up calls may overwrite errno, so it is saved first. The destructor does
            // not run after a throwing constructor, so the handlers already replaced are put back
            // here.
            const int error = errno;
            for (size_t j = 0; j < i; ++j) ::sigaction(signals[j], &previous_[j], nullptr);
            ::close(signalWriteEnd.exchange(-1));
            ::close(readEnd_);
            throw std::system_error(error, std::generic_category(), "quit signal handler");
        }
    }
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readPending(); });
}

QuitSignals::~QuitSignals() {
    notifier_.reset();
    // The old handlers return before the pipe closes, so a signal arriving after that goes to
    // them.
    for (size_t i = 0; i < signals.size(); ++i) ::sigaction(signals[i], &previous_[i], nullptr);
    ::close(signalWriteEnd.exchange(-1));
    ::close(readEnd_);
}

size_t QuitSignals::readPending() {
    size_t count = 0;
    for (;;) {
        SignalRecord record{};
        const ssize_t got = ::read(readEnd_, &record, sizeof record);
        if (got < 0 && errno == EINTR) continue;
        // An empty pipe gives -1 with EAGAIN, which is the usual way out of the loop.
        if (got != static_cast<ssize_t>(sizeof record)) break;
        ++count;
        QuitEvent event;
        event.signalNumber = record.signalNumber;
        if (record.senderPid > 0) event.senderPid = record.senderPid;
        if (onQuit_) onQuit_(event);
    }
    return count;
}

}  // namespace velmorant
