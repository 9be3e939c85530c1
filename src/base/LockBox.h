#pragma once
// A value behind a lock: every read copies it under the lock, every write replaces it there.
#include <mutex>
#include <utility>

namespace velmorant {

template <class T>
class LockBox {
public:
    explicit LockBox(T value = {}) : value_(std::move(value)) {}
    T get() const {
        std::lock_guard guard(lock_);
        return value_;
    }
    void set(T value) {
        std::lock_guard guard(lock_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex lock_;
    T value_;
};

}  // namespace velmorant
