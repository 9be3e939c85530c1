#pragma once
// The performance monitor's launch figures: the time from the start of the process to the first
// window on screen ("launchToFirstWindowMs"), recorded once. Thread-safe.
#include <atomic>
#include <cstdint>
#include <optional>

namespace velmorant {

class PerfMonitor {
public:
    static PerfMonitor& shared();

    /// A window is up: the first call records the time since the process started and logs it;
    /// later calls change nothing. Answers whether this call recorded it.
    bool noteFirstWindow();
    /// Milliseconds from the process's start to its first window; none before one showed.
    std::optional<int64_t> launchToFirstWindowMs() const;

    /// Milliseconds since the process started (from the kernel's start time of the process).
    static int64_t millisecondsSinceProcessStart();

private:
    std::atomic<int64_t> launchToFirstWindowMs_{-1};
};

}  // namespace velmorant
