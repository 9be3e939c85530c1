#pragma once
// A debug check of lock order. Each `OrderedMutex` has a rank; a thread may take a mutex only
// while every mutex it already holds has a lower rank. Debug builds (no NDEBUG) keep a
// per-thread list of held ranks and stop the program at the first lock taken out of order, so a
// reversed order shows in any test run that takes both locks, not only in the rare run that
// deadlocks. Release builds keep nothing: an `OrderedMutex` is then a plain `std::mutex`.
#include <cstddef>
#include <mutex>

namespace velmorant {

namespace LockOrder {

#ifdef NDEBUG
inline constexpr bool checked = false;
#else
inline constexpr bool checked = true;
#endif

/// The ranks one thread holds, in the order taken. Plain bookkeeping, usable in any build.
class HeldRanks {
public:
    static constexpr size_t capacity = 16;
    /// Whether taking `rank` now keeps the order (every held rank is lower).
    bool allows(int rank) const;
    /// The highest rank held (0 when none).
    int highest() const;
    void push(int rank);
    /// Forgets the most recent hold of `rank` (locks may be released out of order).
    void pop(int rank);
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

private:
    int ranks_[capacity]{};
    size_t count_ = 0;
};

/// The calling thread's held ranks (kept only in debug builds).
HeldRanks& heldByThisThread();
/// Stops the program with a message naming both ranks.
[[noreturn]] void violated(int taking, int holding);
/// In debug builds, stops the program when the calling thread holds any ordered mutex: for
/// places that call out (devices, listeners, the log) or wait on a queue.
void assertNoneHeld(const char* where);

}  // namespace LockOrder

class OrderedMutex {
public:
    explicit constexpr OrderedMutex(int rank) : rank_(rank) {}
    OrderedMutex(const OrderedMutex&) = delete;
    OrderedMutex& operator=(const OrderedMutex&) = delete;

    int rank() const { return rank_; }

    void lock() {
        if constexpr (LockOrder::checked) check();
        mutex_.lock();
        if constexpr (LockOrder::checked) LockOrder::heldByThisThread().push(rank_);
    }
    bool try_lock() {
        if (!mutex_.try_lock()) return false;
        if constexpr (LockOrder::checked) LockOrder::heldByThisThread().push(rank_);
        return true;
    }
    void unlock() {
        if constexpr (LockOrder::checked) LockOrder::heldByThisThread().pop(rank_);
        mutex_.unlock();
    }

private:
    void check() const;

    std::mutex mutex_;
    const int rank_;
};

}  // namespace velmorant
