#pragma once
// What the delay engine publishes: its status record (compared field by field so that the
// application state is only written when something changed) and its one event.
#include <cstdint>
#include <optional>

#include "delay/ProgramDelayState.h"

namespace velmorant {

struct ProgramDelayStatus {
    ProgramDelayState state = ProgramDelayState::off();
    /// Recorded frame now on Program; absent when off or when nothing has been shown.
    std::optional<int64_t> programFrame;
    /// Newest recorded frame (the live head) when the status was made.
    std::optional<int64_t> liveFrame;
    /// Live head minus Program frame, never below 0; 0 when either is missing or when off.
    int64_t delayFrames = 0;
    /// `delayFrames` less the frames the edit list removes between the Program frame
    /// (exclusive) and the live head (inclusive), never below 0.
    int64_t effectiveDelayFrames = 0;
    int64_t configuredDelayFrames = 0;
    int64_t minimumSafetyFrames = 0;
    SafetyLevel safety = SafetyLevel::off;
    int64_t removedFrames = 0;
    int64_t editCount = 0;
    bool canUndo = false;
    bool canRedo = false;
    /// Cumulative: frames that were due but could not be read or decoded.
    int64_t missingFrames = 0;
    /// Cumulative: frames shown more than 1.5 frames away from where the clock stood.
    int64_t lateFrames = 0;
    double decodeMilliseconds = 0;
    int64_t lastJumpFrames = 0;
    /// Carried in the record; the delay engine leaves it at 0.
    int64_t recordedProgramFrames = 0;
    double playRate = 1.0;
    bool awaitingGo = false;
    bool readyForGo = false;

    /// A copy with the figures that move every frame reset: `programFrame` keeps only whether
    /// it is present (as 0), `liveFrame` is absent and the delays, counters, decode time and
    /// recorded frames are 0. Two statuses that differ only in those project equal.
    ProgramDelayStatus slowProjection() const {
        ProgramDelayStatus slow = *this;
        if (slow.programFrame) slow.programFrame = 0;
        slow.liveFrame.reset();
        slow.delayFrames = slow.effectiveDelayFrames = slow.missingFrames = slow.lateFrames = 0;
        slow.decodeMilliseconds = 0;
        slow.recordedProgramFrames = 0;
        return slow;
    }

    bool operator==(const ProgramDelayStatus&) const = default;
};

/// The one event of the delay engine (its `Event`): Program skipped `frames` frames because
/// the rolling buffer no longer held them.
struct ProgramDelayEvent {
    enum class Kind { skippedExpired };

    Kind kind = Kind::skippedExpired;
    int64_t frames = 0;

    static ProgramDelayEvent skippedExpired(int64_t frames) { return {Kind::skippedExpired, frames}; }
    bool operator==(const ProgramDelayEvent&) const = default;
};

}  // namespace velmorant
