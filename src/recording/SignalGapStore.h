#pragma once
// Which frames of the running recording arrived without signal, and which frame numbers never
// arrived, for the timeline's marks and the problem-spot search. The live capture path records
// every frame it shows; the main thread reads and resets.
//
// Each list keeps its newest 2000 runs. Frames at or below the newest one recorded are ignored
// entirely (also for their signal state): runs only ever grow at the newest end.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "base/FrameRange.h"

namespace velmorant {

class SignalGapStore {
public:
    static constexpr int64_t capacity = 2000;

    struct Gaps {
        /// Runs of consecutive frames without signal, oldest first.
        std::vector<FrameRange> noSignal;
        /// Runs of frame numbers that never arrived, oldest first.
        std::vector<HalfOpenFrameRange> skipped;

        bool operator==(const Gaps&) const = default;
    };

    /// Notes one arrived frame. A single missing frame is not a skip; two or more are.
    void record(int64_t frame, bool hasSignal);
    /// Copies of the runs touching `in` (a skipped run touches it when its exclusive end lies
    /// above the range's lower bound). Empty when the range is reversed.
    Gaps gaps(const FrameRange& in) const;
    /// Forgets everything; the next frame starts fresh, with no skip against earlier frames.
    void reset();

private:
    // Held only for the few comparisons and appends of one call; never contended for long.
    mutable std::mutex lock_;
    std::deque<FrameRange> noSignalRuns_;
    std::deque<HalfOpenFrameRange> skippedRuns_;
    std::optional<int64_t> lastFrame_;
};

}  // namespace velmorant
