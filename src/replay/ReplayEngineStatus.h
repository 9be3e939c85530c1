#pragma once
// A snapshot of what a replay engine is doing, for the coordinator's status polling.
#include <cstdint>
#include <optional>

#include "base/FrameRange.h"
#include "replay/ProgramMode.h"

namespace velmorant {

struct ReplayEngineStatus {
    ProgramMode mode = ProgramMode::live;
    /// replay: the clock runs; delayedLive: always; live: never.
    bool isPlaying = false;
    /// The chosen speed in replay; 1.0 otherwise.
    double speed = 1.0;
    /// The frame shown (replay and delayedLive); none at live.
    std::optional<int64_t> currentFrame;
    /// Pictures shown more than 1.5 frames away from the clock's exact position.
    int64_t lateFrames = 0;
    double decodeMilliseconds = 0;
    /// Pictures that could not be shown.
    int64_t missingFrames = 0;
    /// Ticks that computed a target.
    int64_t ticks = 0;
    /// Pictures shown.
    int64_t shows = 0;
    /// The frame the last tick wanted.
    std::optional<int64_t> targetFrame;
    /// The locator's available range at the last tick.
    std::optional<FrameRange> availableRange;
    /// The clock's rate at the last tick.
    double clockRate = 0;

    bool operator==(const ReplayEngineStatus&) const = default;
};

}  // namespace velmorant
