#pragma once
// What the Program clock counts as it runs, for the diagnostics.
#include <cstdint>

namespace velmorant {

struct ProgramClockStatistics {
    int64_t ticks = 0;
    /// Ticks whose picture was not new.
    int64_t repeatedFrames = 0;
    /// Pictures dropped without airing (queue overflow, backlog catch-up).
    int64_t skippedFrames = 0;
    /// Times the sound ran dry after having flowed.
    int64_t audioUnderruns = 0;
    /// Dry spells during which pictures kept arriving.
    int64_t audioGaps = 0;
    /// Ticks emitted late, in a burst after a delayed timer event.
    int64_t lateTicks = 0;
    /// Times the clock gave up on late ticks and skipped them.
    int64_t stalls = 0;
    /// Smoothed delay between a packet's arrival and its airing.
    double latencySeconds = 0;

    bool operator==(const ProgramClockStatistics&) const = default;
};

}  // namespace velmorant
