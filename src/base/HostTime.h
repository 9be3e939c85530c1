#pragma once
// Host time: CLOCK_MONOTONIC in nanoseconds, and the clock interface engines take so that
// tests can drive time by hand instead of sleeping.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "base/MediaTime.h"

namespace velmorant {

namespace HostTime {
/// Nanoseconds on CLOCK_MONOTONIC.
int64_t now();
double toSeconds(int64_t nanos);
int64_t fromSeconds(double seconds);
/// Host-clock nanoseconds as the media time that frames and packets carry (timescale 10^9).
inline MediaTime toMediaTime(int64_t nanos) { return MediaTime::make(nanos, 1'000'000'000); }
}  // namespace HostTime

/// A monotonic clock in nanoseconds that can block until a deadline.
class HostClock {
public:
    virtual ~HostClock() = default;
    virtual int64_t now() const = 0;
    /// Waits on `cv` (with `lock` held by the caller) until `deadline` has passed or `cv` is
    /// notified. Spurious returns are allowed; callers re-check their condition and the time.
    virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           int64_t deadline) = 0;
    /// The process-wide CLOCK_MONOTONIC clock.
    static HostClock& system();
};

/// The real clock. A wait is one absolute wait on CLOCK_MONOTONIC, as close to the deadline as
/// clock_nanosleep(TIMER_ABSTIME) and without spinning; a notify still ends it early.
class SystemHostClock final : public HostClock {
public:
    int64_t now() const override;
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadline) override;
};

/// A clock that only moves when a test advances it.
class TestHostClock final : public HostClock {
public:
    explicit TestHostClock(int64_t start = 1'000'000'000) : now_(start) {}
    int64_t now() const override;
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                   int64_t deadline) override;
    void advance(int64_t nanos);
    void set(int64_t nanos);

private:
    mutable std::mutex mutex_;
    int64_t now_;
};

}  // namespace velmorant
