#include "base/RepeatingTimer.h"

#include <pthread.h>

#include "base/SerialQueue.h"
#include "base/ThreadPriority.h"

namespace velmorant {

// The state of one run (one start). The timer's thread, the closures it posts to the queue
// and every stop() reach it through their own reference, so it outlives whichever lets go last.
struct RepeatingTimer::Shared {
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<bool> stopped{false};  // set under `mutex`; queued closures read it without
    bool finished = false;             // under `mutex`: the thread has left its loop
    std::atomic<bool> inFlight{false};
    Handler handler;
    int64_t start = 0;
    // Deadlines handed to calls so far: the timer thread's, or (timed by the queue) the calls'
    // own, each queued by the one before.
    uint64_t handled = 0;
};

namespace {
// The run whose thread or call is the caller, so that stop() from the handler neither joins
// nor waits for itself.
thread_local const void* currentRun = nullptr;
}  // namespace

RepeatingTimer::RepeatingTimer(std::string label, int64_t intervalNumerator, int64_t intervalDenominator,
                               int64_t leewayNanos, Handler handler, HostClock& clock, SerialQueue* queue)
    : label_(std::move(label)),
      num_(intervalNumerator > 0 ? intervalNumerator : 1),
      den_(intervalDenominator > 0 ? intervalDenominator : 30),
      leeway_(leewayNanos),
      handler_(std::move(handler)),
      clock_(clock),
      queue_(queue) {}

RepeatingTimer::~RepeatingTimer() { stop(); }

bool RepeatingTimer::onQueue() const { return queue_ && &queue_->clock() == &clock_; }

int64_t RepeatingTimer::deadlineFrom(int64_t start, uint64_t n) const {
    __int128 offset = __int128(n) * num_ * 1'000'000'000 / den_;
    return start + int64_t(offset);
}

int64_t RepeatingTimer::deadline(uint64_t n) const { return deadlineFrom(start_.load(), n); }

void RepeatingTimer::start() {
    for (;;) {
        stop();
        std::lock_guard control(control_);
        // Another start() got in between: stop its run too, so only one run is ever live.
        if (thread_.joinable() || (shared_ && !shared_->stopped.load())) continue;
        auto shared = std::make_shared<Shared>();
        shared->handler = handler_;
        shared->start = clock_.now();
        start_ = shared->start;
        emitted_ = 0;
        shared_ = shared;
        running_ = true;
        if (onQueue()) schedule(shared);
        else thread_ = std::thread([this, shared] { run(shared); });
        return;
    }
}

void RepeatingTimer::stop() {
    std::shared_ptr<Shared> shared;
    std::thread thread;
    {
        std::lock_guard control(control_);
        // shared_ stays, so that a stop() racing with this one also waits for the run's end.
        shared = shared_;
        thread = std::move(thread_);
        running_ = false;
    }
    if (!shared) return;
    {
        std::lock_guard g(shared->mutex);
        shared->stopped = true;
    }
    shared->cv.notify_all();
    const bool fromItsOwnCall = currentRun == shared.get();
    if (thread.joinable()) {
        if (fromItsOwnCall) thread.detach();
        else thread.join();
    } else if (!fromItsOwnCall && !onQueue()) {
        // Another stop() took the thread: wait for the loop's end as a join would.
        std::unique_lock lock(shared->mutex);
        shared->cv.wait(lock, [&] { return shared->finished; });
    }
    // Let a call that is running on the queue finish before returning.
    if (queue_ && !queue_->isCurrent()) queue_->drain();
    if (onQueue() && !fromItsOwnCall) {
        // No call runs now, and the one still queued sees the stop before it touches anything:
        // it need not keep what the handler holds until its deadline.
        std::lock_guard g(shared->mutex);
        shared->handler = nullptr;
    }
}

uint64_t RepeatingTimer::takeDue(Shared& run, int64_t now) {
    uint64_t due = 1;
    while (deadlineFrom(run.start, run.handled + due + 1) <= now) ++due;
    run.handled += due;
    if (due > 1) {
        lateCalls_++;
        lateTicks_ += due - 1;
    }
    emitted_ += due;
    return due;
}

void RepeatingTimer::schedule(const std::shared_ptr<Shared>& run) {
    // The stop flag is read before the timer is touched: a stopped timer may be gone already,
    // while one that is destroyed after the check waits for this call in its stop().
    queue_->asyncAt(deadlineFrom(run->start, run->handled + 1), [this, run] {
        if (!run->stopped.load()) fire(run);
    });
}

void RepeatingTimer::fire(const std::shared_ptr<Shared>& run) {
    const int64_t now = clock_.now();
    // Never early: a handler that asks the clock what is due must find this tick due.
    if (now < deadlineFrom(run->start, run->handled + 1)) {
        schedule(run);
        return;
    }
    const uint64_t due = takeDue(*run, now);
    const void* outer = currentRun;
    currentRun = run.get();
    run->handler(due);
    currentRun = outer;
    // The handler may have stopped the timer, restarted it or destroyed it.
    if (!run->stopped.load()) schedule(run);
}

void RepeatingTimer::run(const std::shared_ptr<Shared>& run) {
    pthread_setname_np(pthread_self(), SerialQueue::threadName(label_).c_str());
    // A tick that comes late is late for everything it drives.
    ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInteractive);
    Shared& shared = *run;
    currentRun = &shared;
    std::unique_lock lock(shared.mutex);
    // Once stopped, nothing of the timer is touched again: a handler may stop and destroy it.
    while (!shared.stopped.load()) {
        int64_t next = deadlineFrom(shared.start, shared.handled + 1);
        int64_t now = clock_.now();
        // Never early: a handler that asks the clock what is due must find this tick due.
        if (now < next) {
            clock_.waitUntil(lock, shared.cv, next);
            continue;
        }
        if (queue_ && shared.inFlight.load()) {
            // The previous call has not returned yet: hold the due ticks for the next one.
            shared.cv.wait_for(lock, std::chrono::microseconds(100));
            continue;
        }
        const uint64_t due = takeDue(shared, now);
        if (!queue_) {
            lock.unlock();
            shared.handler(due);
            lock.lock();
            continue;
        }
        shared.inFlight = true;
        queue_->async([run, due] {
            if (!run->stopped.load()) run->handler(due);
            run->inFlight = false;
        });
    }
    shared.finished = true;
    currentRun = nullptr;
    lock.unlock();
    shared.cv.notify_all();
}

}  // namespace velmorant
