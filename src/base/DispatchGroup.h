#pragma once
// Counts outstanding pieces of work; waits or notifies once all have left.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace velmorant {

class SerialQueue;

class DispatchGroup {
public:
    void enter();
    void leave();
    /// Waits until the count is zero, at most `timeoutNanos` (negative: forever). True when zero.
    bool wait(int64_t timeoutNanos = -1);
    /// Runs `work` on `queue` (or inline when null) once the count reaches zero; at once if it is.
    void notify(SerialQueue* queue, std::function<void()> work);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int64_t count_ = 0;
    std::vector<std::pair<SerialQueue*, std::function<void()>>> waiters_;
};

}  // namespace velmorant
