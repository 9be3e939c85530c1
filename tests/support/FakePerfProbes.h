#pragma once
// Time, CPU and memory for a performance monitor, as a test sets them.
#include <cstdint>
#include <optional>

#include "diagnostics/PerfMonitor.h"

namespace velmorant::test {

struct FakePerfProbes final : PerfMonitor::Probes {
    /// Monotonic seconds.
    double now = 1000;
    /// Seconds since 1970.
    double wall = 1'700'000'000;
    double cpu = 0;
    int64_t footprint = 0;
    std::optional<double> start;
    double uptime() const override { return now; }
    double wallClock() const override { return wall; }
    double cpuSeconds() const override { return cpu; }
    int64_t footprintBytes() const override { return footprint; }
    std::optional<double> processStartDate() const override { return start; }
};

}  // namespace velmorant::test
