/*
 * Every allocation passes through one function, which raises a per-thread maximum while a probe on
 * that thread has recording switched on.
 */
#include "LargestAllocation.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool recording = false;
thread_local std::size_t largest = 0;

void* allocate(std::size_t size) {
    if (recording && size > largest) largest = size;
    // malloc(0) may return null, which would look like a failure, so zero bytes become one.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace velmorant::test {

LargestAllocation::LargestAllocation() {
    // Starts from zero, so an earlier probe's maximum does not carry over.
    largest = 0;
    recording = true;
}

LargestAllocation::~LargestAllocation() { recording = false; }

std::size_t LargestAllocation::bytes() const { return largest; }

}  // namespace velmorant::test
