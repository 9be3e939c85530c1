#pragma once
// A serial work queue: one named worker thread running closures in FIFO order.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/HostTime.h"
#include "base/ThreadPriority.h"

namespace velmorant {

class SerialQueue {
public:
    using Priority = ThreadPriority::Class;

    /// `label` names the worker thread after its last dot-separated component (15 chars max).
    /// The worker runs at `priority` once the process has enabled thread priorities.
    /// Delayed work (`asyncAfter`) is timed on `clock`.
    explicit SerialQueue(std::string label, Priority priority = Priority::userInitiated,
                         HostClock& clock = HostClock::system());
    /// Runs what is already queued (not delayed work that is not yet due), then joins.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    static std::string threadName(const std::string& label);

    void async(std::function<void()> work);
    /// Runs `work` after `delayNanos` on the queue's clock.
    void asyncAfter(int64_t delayNanos, std::function<void()> work);
    /// Runs `work` once the queue's clock reaches `deadline` (nanoseconds on it). The worker
    /// itself waits for the deadline, so the work starts as closely after it as the clock's
    /// wait allows, with no other thread to wake in between.
    void asyncAt(int64_t deadline, std::function<void()> work);
    /// The clock that delayed work is timed on.
    HostClock& clock() const;
    /// Runs `work` on the queue and waits for it. A call from the queue's own thread would
    /// deadlock: it is refused (returns false, `work` does not run).
    bool sync(const std::function<void()>& work);

    template <class F>
    auto syncResult(F&& f) -> std::optional<decltype(f())> {
        std::optional<decltype(f())> out;
        sync([&] { out.emplace(f()); });
        return out;
    }

    /// True when called from this queue's worker thread.
    bool isCurrent() const;
    /// Waits until every closure enqueued before this call has run.
    void drain();
    /// The queue whose worker is running the caller, or null.
    static SerialQueue* current();

private:
    // Everything the worker touches lives here, shared with the worker thread, so a queue
    // destroyed by work running on it leaves the worker a valid state to finish with.
    struct State;
    static void run(std::shared_ptr<State> state, SerialQueue* owner);

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

}  // namespace velmorant
