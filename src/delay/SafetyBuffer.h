#pragma once
// The smallest distance Program must keep from live, and the warning mark above it.
#include <array>
#include <cstdint>

#include "capture/FrameRate.h"
#include "delay/ProgramDelayState.h"

namespace velmorant {

struct SafetyBuffer {
    /// The minimum safety durations the interface offers, in seconds.
    static constexpr std::array<double, 6> presets{5, 10, 15, 20, 30, 60};

    double minimumSeconds = 15;
    FrameRate frameRate;
    /// The delay below which the level is a warning; 0 means one and a half times the minimum.
    double warningSeconds = 0;

    /// The minimum in whole frames (rounded half away from zero).
    int64_t minimumFrames() const { return frameRate.frames(minimumSeconds); }
    /// The newest recorded frame that may be on Program now.
    int64_t ceiling(int64_t liveFrame) const { return liveFrame - minimumFrames(); }
    /// `critical` at or below the minimum; `warning` below the warning mark; else `safe`.
    SafetyLevel level(int64_t delayFrames) const;

    bool operator==(const SafetyBuffer&) const = default;
};

}  // namespace velmorant
