#pragma once
// What the whole process and the graphics processor spend: the process's CPU use since the
// previous sample, its memory footprint and the GPU's utilisation. The owner samples about once
// a second from one serial queue of its own (the instance has no lock) and hands the result to
// the main thread.
//
// The GPU figure comes from the first /sys/class/drm/card*/device/gpu_busy_percent that holds a
// number (amdgpu and some other drivers publish it); on machines without one it is absent,
// never invented.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace velmorant {

class SystemStats {
public:
    struct Sample {
        /// Since the previous sample, in percent of one processor (may exceed 100); never
        /// negative.
        double cpuPercent = 0;
        /// The process's memory footprint (ProcessProbes); 0 when the query fails.
        int64_t memoryBytes = 0;
        /// Absent when no graphics processor reports it.
        std::optional<double> gpuPercent;
        bool operator==(const Sample&) const = default;
    };

    /// Where a sample's figures come from; each one missing means the system's.
    struct Sources {
        /// Seconds since 1970.
        std::function<double()> wallClock;
        std::function<double()> cpuSeconds;
        std::function<int64_t()> memoryBytes;
        std::function<std::optional<double>()> gpuPercent;
    };

    SystemStats();
    explicit SystemStats(Sources sources);

    /// Takes a sample and makes it the previous one. The first sample, and one taken after the
    /// wall clock stepped back, show 0 % CPU.
    Sample sample();

    /// The first card under `drmRoot` (in name order) whose device/gpu_busy_percent holds a
    /// number; absent when none does.
    static std::optional<double> gpuUtilization(const std::filesystem::path& drmRoot = "/sys/class/drm");

private:
    Sources sources_;
    double lastCPUTime_ = 0;
    double lastSample_;
};

}  // namespace velmorant
