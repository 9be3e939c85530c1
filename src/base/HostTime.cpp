#include "base/HostTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace velmorant {

namespace HostTime {
int64_t now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
double toSeconds(int64_t nanos) { return double(nanos) / 1e9; }
int64_t fromSeconds(double seconds) { return int64_t(std::llround(seconds * 1e9)); }
}  // namespace HostTime

HostClock& HostClock::system() {
    static SystemHostClock clock;
    return clock;
}

int64_t SystemHostClock::now() const { return HostTime::now(); }

void SystemHostClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                                int64_t deadline) {
    if (deadline <= HostTime::now()) return;
    // steady_clock is CLOCK_MONOTONIC: the wait ends at the absolute deadline on the kernel's
    // high-resolution timer, as clock_nanosleep(TIMER_ABSTIME) would, and a notify ends it early,
    // so a queue waiting for delayed work takes new work at once. (Waking a millisecond early to
    // sleep out the rest gave a loaded machine two wake-ups to delay, and left the waiter deaf
    // to new work for that millisecond.)
    cv.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
}

int64_t TestHostClock::now() const {
    std::lock_guard g(mutex_);
    return now_;
}

void TestHostClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                              int64_t deadline) {
    if (now() >= deadline) return;
    // Tests advance the clock from another thread; a short real wait lets them.
    cv.wait_for(lock, std::chrono::microseconds(200));
}

void TestHostClock::advance(int64_t nanos) {
    std::lock_guard g(mutex_);
    now_ += nanos;
}

void TestHostClock::set(int64_t nanos) {
    std::lock_guard g(mutex_);
    now_ = nanos;
}

}  // namespace velmorant
