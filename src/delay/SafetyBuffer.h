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

    /// A safety hold plays on only once Program is this far inside the safe limit, so that it
    /// does not flicker at the limit; at least one frame.
    static constexpr double resumeMarginSeconds = 0.5;
    static int64_t resumeMarginFrames(const FrameRate& rate);
    /// The least delay that runs without a safety hold, in frames: the minimum and the margin a
    /// hold waits for. Steering toward a set delay below it would only run into the hold and
    /// out again, so the steering aims here instead.
    int64_t steadyFrames() const;
    /// The delay the steering aims at for a set delay of `setSeconds` with a minimum of
    /// `minimumSeconds`: the set delay, or the minimum and the margin when that is longer.
    static double steadySeconds(double setSeconds, double minimumSeconds);
    /// The minimum, not the set delay, decides how far behind live Program runs.
    static bool minimumGoverns(double setSeconds, double minimumSeconds);

    bool operator==(const SafetyBuffer&) const = default;
};

}  // namespace velmorant
