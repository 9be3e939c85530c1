/*
 * Tracks the lock ranks each thread holds and aborts when the order is broken. OrderedMutex checks
 * before it blocks, so a reversed order is reported rather than left to deadlock. It records the
 * rank once the lock is taken and drops it just before release.
 */
#include "base/LockOrder.h"

#include <cstdio>
#include <cstdlib>

namespace velmorant {

namespace LockOrder {

// An equal rank fails too, so a thread cannot nest two locks of one rank.
bool HeldRanks::allows(int rank) const {
    for (size_t i = 0; i < count_; ++i)
        if (ranks_[i] >= rank) return false;
    return true;
}

int HeldRanks::highest() const {
    int top = 0;
    const size_t tracked = count_ < capacity ? count_ : capacity;
    for (size_t i = 0; i < tracked; ++i)
        if (i == 0 || ranks_[i] > top) top = ranks_[i];
    return top;
}

void HeldRanks::push(int rank) {
    // Deeper nesting than the capacity is not tracked; nothing here nests that deep.
    if (count_ < capacity) ranks_[count_] = rank;
    ++count_;
}

void HeldRanks::pop(int rank) {
    if (count_ == 0) return;
    const size_t tracked = count_ < capacity ? count_ : capacity;
    for (size_t i = tracked; i-- > 0;) {
        if (ranks_[i] != rank) continue;
        // Closes the gap and keeps the order taken: releasing 2 from 1, 2, 3 leaves 1, 3.
        for (size_t j = i; j + 1 < tracked; ++j) ranks_[j] = ranks_[j + 1];
        break;
    }
    --count_;
}

HeldRanks& heldByThisThread() {
    // Being per thread, the list needs no lock itself.
    thread_local HeldRanks held;
    return held;
}

void violated(int taking, int holding) {
    std::fprintf(stderr, "Lock order violated: taking a lock of rank %d while holding one of rank %d\n", taking,
                 holding);
    std::abort();
}

void assertNoneHeld(const char* where) {
    if constexpr (checked) {
        if (!heldByThisThread().empty()) {
            std::fprintf(stderr, "Lock held while %s\n", where);
            std::abort();
        }
    } else {
        (void)where;
    }
}

}  // namespace LockOrder

void OrderedMutex::check() const {
    const LockOrder::HeldRanks& held = LockOrder::heldByThisThread();
    if (held.allows(rank_)) return;
    LockOrder::violated(rank_, held.highest());
}

}  // namespace velmorant
