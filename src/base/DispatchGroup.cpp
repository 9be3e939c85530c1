#include "base/DispatchGroup.h"

#include <chrono>

#include "base/SerialQueue.h"

namespace velmorant {

void DispatchGroup::enter() {
    std::lock_guard g(mutex_);
    ++count_;
}

void DispatchGroup::leave() {
    std::vector<std::pair<SerialQueue*, std::function<void()>>> ready;
    {
        std::lock_guard g(mutex_);
        if (count_ > 0) --count_;
        if (count_ == 0) ready.swap(waiters_);
    }
    cv_.notify_all();
    for (auto& [queue, work] : ready) {
        if (queue) queue->async(std::move(work));
        else work();
    }
}

bool DispatchGroup::wait(int64_t timeoutNanos) {
    std::unique_lock lock(mutex_);
    if (timeoutNanos < 0) {
        cv_.wait(lock, [this] { return count_ == 0; });
        return true;
    }
    return cv_.wait_for(lock, std::chrono::nanoseconds(timeoutNanos), [this] { return count_ == 0; });
}

void DispatchGroup::notify(SerialQueue* queue, std::function<void()> work) {
    {
        std::lock_guard g(mutex_);
        if (count_ != 0) {
            waiters_.emplace_back(queue, std::move(work));
            return;
        }
    }
    if (queue) queue->async(std::move(work));
    else work();
}

}  // namespace velmorant
