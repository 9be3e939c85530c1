#include "base/MainExecutor.h"

namespace velmorant {

ManualExecutor::~ManualExecutor() {
    // Work another thread posted and nobody drained is taken under the lock, so that its
    // destruction comes after those posts.
    std::deque<std::function<void()>> left;
    std::lock_guard g(mutex_);
    left.swap(work_);
}

void ManualExecutor::post(std::function<void()> work) {
    std::lock_guard g(mutex_);
    work_.push_back(std::move(work));
}

size_t ManualExecutor::drain() {
    size_t count = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard g(mutex_);
            if (work_.empty()) return count;
            next = std::move(work_.front());
            work_.pop_front();
        }
        next();
        ++count;
    }
}

size_t ManualExecutor::pending() const {
    std::lock_guard g(mutex_);
    return work_.size();
}

}  // namespace velmorant
