#pragma once
// One reading of the performance monitor: how busy the main thread was, its stalls, the
// process's CPU use and memory, and the launch time. Saved as the performance report's JSON.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace velmorant {

struct PerfSnapshot {
    /// 0 to 1.
    double busyFraction = 0;
    /// Busy stretches longer than 50 ms and 100 ms.
    int64_t stalls50 = 0;
    int64_t stalls100 = 0;
    double maxStallMs = 0;
    /// Percent of one processor; above 100 with several busy threads.
    double cpuPercent = 0;
    /// Units of 1,048,576 bytes.
    double footprintMB = 0;
    /// From the process's start to its first main window; absent before one was noted.
    std::optional<double> launchToFirstWindowMs;

    bool operator==(const PerfSnapshot&) const = default;

    /// The busy fraction to hundredths, the milliseconds, percentage and megabytes to whole
    /// numbers, halves away from zero; counts and an absent launch time stay as they are.
    PerfSnapshot rounded() const;

    /// All seven keys; an absent launch time is written as null.
    nlohmann::json toJson() const;
    /// The first six keys are required (JsonDecodeError otherwise); "launchToFirstWindowMs" may
    /// be missing or null.
    static PerfSnapshot fromJson(const nlohmann::json& object);
};

}  // namespace velmorant
