#pragma once
// Counts the global operator new calls made on the calling thread. Linking this file replaces
// the global operator new of the program (with a malloc-based one that also counts).
#include <cstdint>
#include <functional>

namespace velmorant::test {

/// Counts from zero while it lives; one at a time per thread.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    int64_t value() const;
};

int64_t allocationsDuring(const std::function<void()>& work);

}  // namespace velmorant::test
