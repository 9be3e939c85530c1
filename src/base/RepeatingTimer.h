#pragma once
// A strict repeating timer: absolute deadlines start + n × interval on a HostClock, so it never
// accumulates drift. When the handler runs late, the ticks that came due meanwhile are coalesced
// into the next call, which is told how many deadlines have passed since the previous call.
//
// On a queue timed by the same clock, each call is the queue's own delayed work at the next
// deadline: the queue's worker sleeps until the deadline and runs the call itself, as a bare
// sleep loop would. (Waking a timer thread that then wakes the worker doubles the wake-ups a
// loaded machine can delay.) Otherwise a thread of the timer's own waits for the deadlines.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/HostTime.h"

namespace velmorant {

class SerialQueue;

class RepeatingTimer {
public:
    /// `dueTicks` ≥ 1: deadlines passed since the previous call.
    using Handler = std::function<void(uint64_t dueTicks)>;

    /// Interval = `intervalNumerator` / `intervalDenominator` seconds (exact, e.g. 1001/60000).
    /// A call never comes before its deadline; `leewayNanos` is how late it may come and is
    /// advisory (the wait already ends within microseconds of the deadline).
    /// When `queue` is given the handler runs on it; while a call is still queued or running,
    /// further due ticks are held back and handed to the next call. Without a queue the handler
    /// runs on the timer's own thread, named after `label`, at the user-interactive priority.
    RepeatingTimer(std::string label, int64_t intervalNumerator, int64_t intervalDenominator,
                   int64_t leewayNanos, Handler handler, HostClock& clock = HostClock::system(),
                   SerialQueue* queue = nullptr);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    /// First deadline one interval after now; a running timer is stopped first.
    void start();
    /// Stops; no call starts afterwards. From any other thread it also waits for a running
    /// call to return. Safe from inside the handler, and from several threads at once;
    /// `start` and `stop` may be called in any order from any thread, the handler included.
    void stop();
    bool isRunning() const { return running_.load(); }

    /// Deadline of tick n (n = 1 is the first) after the start.
    int64_t deadline(uint64_t n) const;
    /// Number of handler calls that covered more than one due tick.
    uint64_t lateCalls() const { return lateCalls_.load(); }
    /// Ticks that were coalesced into a later call.
    uint64_t lateTicks() const { return lateTicks_.load(); }
    uint64_t ticksEmitted() const { return emitted_.load(); }

private:
    struct Shared;
    void run(const std::shared_ptr<Shared>& run);
    /// Queues the call of `run` at its next deadline on `queue_`.
    void schedule(const std::shared_ptr<Shared>& run);
    /// One call of `run` on `queue_`, then the next one queued.
    void fire(const std::shared_ptr<Shared>& run);
    /// Deadlines up to `now` not yet handed to a call, counted and marked handed (≥ 1).
    uint64_t takeDue(Shared& run, int64_t now);
    int64_t deadlineFrom(int64_t start, uint64_t n) const;
    /// The calls are the queue's own delayed work (see the top of this file).
    bool onQueue() const;

    const std::string label_;
    const int64_t num_, den_;
    [[maybe_unused]] const int64_t leeway_;  // advisory: the wait already ends close to the deadline
    const Handler handler_;
    HostClock& clock_;
    SerialQueue* const queue_;
    std::atomic<bool> running_{false};
    std::atomic<int64_t> start_{0};
    std::atomic<uint64_t> emitted_{0}, lateCalls_{0}, lateTicks_{0};
    // Guards the two below. Never held while joining or draining, so a handler may call
    // start() and stop() at any time.
    std::mutex control_;
    // One per start: the run's own stop flag, wake-up and end, shared with its thread and with
    // the closures it posts, all of which may outlive a stop.
    std::shared_ptr<Shared> shared_;
    std::thread thread_;  // none when the queue times the calls
};

}  // namespace velmorant
