#include "base/SerialQueue.h"

#include <pthread.h>

#include <algorithm>
#include <future>

namespace velmorant {

namespace {
thread_local SerialQueue* currentQueue = nullptr;
}

SerialQueue::SerialQueue(std::string label, Priority, HostClock& clock)
    : label_(std::move(label)), clock_(clock) {
    // Priority is advisory here: worker threads run at the default scheduling class.
    worker_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return workerId_ != std::thread::id(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard g(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) {
        if (std::this_thread::get_id() == worker_.get_id()) worker_.detach();
        else worker_.join();
    }
}

std::string SerialQueue::threadName(const std::string& label) {
    auto dot = label.rfind('.');
    std::string last = dot == std::string::npos ? label : label.substr(dot + 1);
    if (last.empty()) last = label;
    return last.substr(0, 15);
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard g(mutex_);
        queue_.push_back(std::move(work));
    }
    cv_.notify_all();
}

void SerialQueue::asyncAfter(int64_t delayNanos, std::function<void()> work) {
    {
        std::lock_guard g(mutex_);
        delayed_.push_back({clock_.now() + std::max<int64_t>(0, delayNanos), delayedOrder_++, std::move(work)});
    }
    cv_.notify_all();
}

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

void SerialQueue::run() {
    pthread_setname_np(pthread_self(), threadName(label_).c_str());
    currentQueue = this;
    std::unique_lock lock(mutex_);
    workerId_ = std::this_thread::get_id();
    cv_.notify_all();
    for (;;) {
        // Move due delayed work to the FIFO, in deadline order.
        if (!delayed_.empty()) {
            int64_t now = clock_.now();
            // `order` is unique, so a plain sort is already stable. (std::stable_sort's temporary
            // buffer trips AddressSanitizer's new/free check with GCC 12's library.)
            std::sort(delayed_.begin(), delayed_.end(), [](const Delayed& a, const Delayed& b) {
                return a.deadline != b.deadline ? a.deadline < b.deadline : a.order < b.order;
            });
            size_t due = 0;
            while (due < delayed_.size() && delayed_[due].deadline <= now) {
                queue_.push_back(std::move(delayed_[due].work));
                ++due;
            }
            delayed_.erase(delayed_.begin(), delayed_.begin() + long(due));
        }
        if (!queue_.empty()) {
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
            lock.lock();
            continue;
        }
        if (stopping_) break;
        if (!delayed_.empty()) clock_.waitUntil(lock, cv_, delayed_.front().deadline);
        else cv_.wait(lock);
    }
    currentQueue = nullptr;
}

}  // namespace velmorant
