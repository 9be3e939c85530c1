#pragma once
// Keeps a failure that repeats on every picture from flooding the log: the first time a text is
// logged it is written; the same text again within a minute is only counted, and the first time
// it comes after the minute it is written once more with the count of those held back.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "diagnostics/AppLog.h"

namespace velmorant {

class HostClock;

class LogThrottle {
public:
    static constexpr int64_t defaultIntervalNanos = 60'000'000'000;
    /// Distinct texts remembered at most; the oldest are forgotten beyond it.
    static constexpr size_t maxTexts = 64;

    explicit LogThrottle(int64_t intervalNanos = defaultIntervalNanos);
    LogThrottle(int64_t intervalNanos, HostClock& clock);

    /// Writes `text`, or counts it when the same text was written less than the interval ago.
    /// True when it was written.
    bool log(LogLevel level, LogCategory category, const std::string& text);

private:
    struct Seen {
        int64_t writtenAt = 0;
        int64_t heldBack = 0;
    };
    int64_t intervalNanos_;
    HostClock& clock_;
    std::mutex lock_;
    std::unordered_map<std::string, Seen> seen_;
};

}  // namespace velmorant
