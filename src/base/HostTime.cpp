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
    constexpr int64_t fine = 1'000'000;  // last millisecond slept precisely
    int64_t remaining = deadline - HostTime::now();
    if (remaining <= 0) return;
    if (remaining > fine) {
        // steady_clock is CLOCK_MONOTONIC on Linux; a notify ends the wait early.
        cv.wait_for(lock, std::chrono::nanoseconds(remaining - fine));
        return;
    }
    lock.unlock();
    timespec ts{time_t(deadline / 1'000'000'000), long(deadline % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    lock.lock();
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
