#include "base/SerialQueue.h"

#include <pthread.h>

#include <algorithm>
#include <future>

namespace velmorant {

namespace {
thread_local SerialQueue* currentQueue = nullptr;
}

struct SerialQueue::State {
    struct Delayed {
        int64_t deadline;
        uint64_t order;
        std::function<void()> work;
    };
    State(HostClock& c, std::string n, Priority p) : clock(c), threadName(std::move(n)), priority(p) {}
    HostClock& clock;
    std::string threadName;
    Priority priority;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> queue;
    std::vector<Delayed> delayed;
    uint64_t delayedOrder = 0;
    bool stopping = false;
    /// The queue was destroyed by work running on it: the worker goes on alone and no longer
    /// reads the clock, which may go with the queue's owner.
    bool detached = false;
    bool started = false;
};

SerialQueue::SerialQueue(std::string label, Priority priority, HostClock& clock)
    : label_(std::move(label)), state_(std::make_shared<State>(clock, threadName(label_), priority)) {
    worker_ = std::thread(&SerialQueue::run, state_, this);
    std::unique_lock lock(state_->mutex);
    state_->cv.wait(lock, [this] { return state_->started; });
}

SerialQueue::~SerialQueue() {
    const bool onWorker = worker_.joinable() && std::this_thread::get_id() == worker_.get_id();
    {
        std::lock_guard g(state_->mutex);
        state_->stopping = true;
        state_->detached = onWorker;
    }
    state_->cv.notify_all();
    if (!worker_.joinable()) return;
    // Destroyed by work running on the queue itself: the worker finishes what is queued on
    // its own copy of the state and ends.
    if (onWorker) worker_.detach();
    else worker_.join();
}

std::string SerialQueue::threadName(const std::string& label) {
    auto dot = label.rfind('.');
    std::string last = dot == std::string::npos ? label : label.substr(dot + 1);
    if (last.empty()) last = label;
    return last.substr(0, 15);
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard g(state_->mutex);
        state_->queue.push_back(std::move(work));
    }
    state_->cv.notify_all();
}

void SerialQueue::asyncAfter(int64_t delayNanos, std::function<void()> work) {
    asyncAt(state_->clock.now() + std::max<int64_t>(0, delayNanos), std::move(work));
}

void SerialQueue::asyncAt(int64_t deadline, std::function<void()> work) {
    {
        std::lock_guard g(state_->mutex);
        state_->delayed.push_back({deadline, state_->delayedOrder++, std::move(work)});
    }
    state_->cv.notify_all();
}

HostClock& SerialQueue::clock() const { return state_->clock; }

bool SerialQueue::sync(const std::function<void()>& work) {
    if (isCurrent()) return false;
    std::promise<void> done;
    auto future = done.get_future();
    async([&] {
        work();
        done.set_value();
    });
    future.wait();
    return true;
}

bool SerialQueue::isCurrent() const { return currentQueue == this; }

SerialQueue* SerialQueue::current() { return currentQueue; }

void SerialQueue::drain() { sync([] {}); }

void SerialQueue::run(std::shared_ptr<State> state, SerialQueue* owner) {
    pthread_setname_np(pthread_self(), state->threadName.c_str());
    ThreadPriority::applyToCurrentThread(state->priority);
    currentQueue = owner;
    std::unique_lock lock(state->mutex);
    state->started = true;
    state->cv.notify_all();
    for (;;) {
        // Move due delayed work to the FIFO, in deadline order.
        if (!state->delayed.empty() && !state->detached) {
            int64_t now = state->clock.now();
            // `order` is unique, so a plain sort is already stable. (std::stable_sort's temporary
            // buffer trips AddressSanitizer's new/free check with GCC 12's library.)
            std::sort(state->delayed.begin(), state->delayed.end(), [](const State::Delayed& a, const State::Delayed& b) {
                return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
            });
            size_t due = 0;
            while (due < state->delayed.size() && state->delayed[due].deadline <= now) {
                state->queue.push_back(std::move(state->delayed[due].work));
                ++due;
            }
            state->delayed.erase(state->delayed.begin(), state->delayed.begin() + long(due));
        }
        if (!state->queue.empty()) {
            auto work = std::move(state->queue.front());
            state->queue.pop_front();
            lock.unlock();
            work();
            work = nullptr;  // captured objects are released on the queue, outside the lock
            lock.lock();
            continue;
        }
        if (state->stopping) break;
        if (!state->delayed.empty()) state->clock.waitUntil(lock, state->cv, state->delayed.front().deadline);
        else state->cv.wait(lock);
    }
    currentQueue = nullptr;
}

}  // namespace velmorant
