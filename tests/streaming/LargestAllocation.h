#pragma once
// The largest single global operator new request made on the calling thread while a probe
// lives. Linking LargestAllocation.cpp replaces the program's global operator new with a
// malloc-based one that records sizes.
#include <cstddef>

namespace velmorant::test {

class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;
    size_t bytes() const;
};

}  // namespace velmorant::test
