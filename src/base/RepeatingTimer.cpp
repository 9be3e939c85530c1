#include "base/RepeatingTimer.h"

#include <pthread.h>

#include "base/SerialQueue.h"

namespace velmorant {

// State shared with closures posted to the queue, which may outlive a stop.
struct RepeatingTimer::Shared {
    std::atomic<bool> stopped{false};
    std::atomic<bool> inFlight{false};
    Handler handler;
};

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

int64_t RepeatingTimer::deadline(uint64_t n) const {
    __int128 offset = __int128(n) * num_ * 1'000'000'000 / den_;
    return start_ + int64_t(offset);
}

void RepeatingTimer::start() {
    stop();
    {
        std::lock_guard g(mutex_);
        stopRequested_ = false;
        start_ = clock_.now();
    }
    shared_ = std::make_shared<Shared>();
    shared_->handler = handler_;
    emitted_ = 0;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void RepeatingTimer::stop() {
    {
        std::lock_guard g(mutex_);
        stopRequested_ = true;
    }
    if (shared_) shared_->stopped = true;
    cv_.notify_all();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
        else thread_.join();
    }
    // Let a call that is running on the queue finish before returning.
    if (queue_ && shared_ && !queue_->isCurrent()) queue_->drain();
    running_ = false;
}

void RepeatingTimer::run() {
    pthread_setname_np(pthread_self(), SerialQueue::threadName(label_).c_str());
    auto shared = shared_;
    uint64_t handled = 0;  // deadlines handed to calls so far
    std::unique_lock lock(mutex_);
    while (!stopRequested_) {
        int64_t next = deadline(handled + 1);
        int64_t now = clock_.now();
        // Never early: a handler that asks the clock what is due must find this tick due.
        if (now < next) {
            clock_.waitUntil(lock, cv_, next);
            continue;
        }
        if (queue_ && shared->inFlight.load()) {
            // The previous call has not returned yet: hold the due ticks for the next one.
            cv_.wait_for(lock, std::chrono::microseconds(100));
            continue;
        }
        uint64_t due = 1;
        while (deadline(handled + due + 1) <= now) ++due;
        handled += due;
        if (due > 1) {
            lateCalls_++;
            lateTicks_ += due - 1;
        }
        emitted_ += due;
        if (!queue_) {
            lock.unlock();
            handler_(due);
            lock.lock();
            continue;
        }
        shared->inFlight = true;
        queue_->async([shared, due] {
            if (!shared->stopped.load()) shared->handler(due);
            shared->inFlight = false;
        });
    }
}

}  // namespace velmorant
