/*
 * Replaces the program's global operator new and delete with versions built on malloc and free,
 * and counts the calls to new on a thread while an AllocationCount lives there. Its constructor
 * clears the thread's total and switches counting on, and its destructor switches it off. Both
 * variables are thread-local, so other threads do not disturb the figure, but a nested count would
 * reset the outer one.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool counting = false;
thread_local int64_t allocations = 0;

void* allocate(std::size_t size) {
    if (counting) ++allocations;
    // malloc(0) may return null, which would look like a failure here, so a size of zero asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The non-throwing forms too (std::stable_sort's buffer uses them): every form the plain
// operator delete below frees must come from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace velmorant::test {

AllocationCount::AllocationCount() {
    allocations = 0;
    counting = true;
}

AllocationCount::~AllocationCount() { counting = false; }

int64_t AllocationCount::value() const { return allocations; }

int64_t allocationsDuring(const std::function<void()>& work) {
    // The destructor ends the counting even when the work throws.
    AllocationCount count;
    work();
    return count.value();
}

}  // namespace velmorant::test
