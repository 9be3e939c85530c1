#pragma once
// A value that one owner replaces and many threads read: the owner builds a new immutable value
// and publishes it; a reader loads the pointer (one short lock, no copy of the value) and reads
// it for as long as it keeps the pointer, without further locking. A reader never sees a value
// half-made, and a value lives until its last reader lets go.
//
// A mutex-guarded pointer rather than std::atomic<std::shared_ptr>: libstdc++ 12 implements the
// latter with a lock bit that ThreadSanitizer cannot see, and reports races on every load.
#include <memory>
#include <mutex>
#include <utility>

namespace velmorant {

template <class T>
class Snapshot {
public:
    Snapshot() = default;
    explicit Snapshot(std::shared_ptr<const T> value) : value_(std::move(value)) {}
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    /// The value last published; null when none was, or null was.
    std::shared_ptr<const T> load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    /// Replaces the value. The replaced one is released after the lock, so its destruction may
    /// take the time it needs, or read this snapshot again.
    void publish(std::shared_ptr<const T> value) {
        {
            std::lock_guard lock(mutex_);
            value_.swap(value);
        }
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const T> value_;
};

}  // namespace velmorant
