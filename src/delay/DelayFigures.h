#pragma once
// The program delay in seconds, as the operator sees it: every figure the deck, the delay
// popover, the go-live confirmation and the delay actions compare or show is computed here,
// afresh, from a small record of the delay's published status, the clocks, the settings and
// the edit list. Nothing is stored; reading a figure allocates nothing (only a refusal text
// does). Any thread may compute them from its own copy; the edit list locks on its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "delay/ProgramDelayState.h"

namespace velmorant {

class ProgramTimeline;

/// A delay still being built: how much is recorded so far and the delay it aims for, in seconds
/// (the configured one, or Minimum Delay and its margin when that is longer).
struct DelayBuild {
    double built = 0;
    double target = 0;
    bool operator==(const DelayBuild&) const = default;
};

/// What the editing timeline frames: what airs next, or the live end.
enum class TimelineFraming { upNext, live };
/// "upNext", "live".
std::string_view toString(TimelineFraming framing);
/// Exact texts only; none for any other.
std::optional<TimelineFraming> timelineFramingFromString(std::string_view text);

struct DelayFigures {
    // ---- Inputs.
    /// The delay switch (`programDelayEnabled`).
    bool enabled = false;
    ProgramDelayState state;
    /// The configured delay (`programDelaySeconds`) and Minimum Delay.
    double configuredSeconds = 0;
    double minimumSafetySeconds = 0;
    /// Frames per second of the input; anything below 1 (or not a number) divides as 1.
    double framesPerSecond = 0;
    /// Frames between the live head and the Program frame.
    int64_t delayFrames = 0;
    std::optional<int64_t> programFrame;
    /// The live frame that belongs to the Program frame.
    std::optional<int64_t> programLiveFrame;
    /// Oldest frame still recorded.
    std::optional<int64_t> oldestFrame;
    /// The operator's edit In point.
    std::optional<int64_t> editIn;
    /// The edit list; none counts no removed frames. Not owned; must outlive the figures.
    const ProgramTimeline* timeline = nullptr;

    // ---- Conditions.
    /// The delay is switched on and not off.
    bool isActive() const { return enabled && state != ProgramDelayState::off(); }
    /// The delay is switched on and waits for frames.
    bool isBuilding() const { return enabled && state == ProgramDelayState::hold(HoldReason::waitingForFrames); }
    /// The frame rate as a divisor: at least 1.
    double perSecond() const { return framesPerSecond >= 1 ? framesPerSecond : 1; }

    // ---- Figures.
    /// The build in progress; none unless building.
    std::optional<DelayBuild> delayBuild() const;
    /// Seconds between live and Program now; none unless active with a Program frame.
    std::optional<double> runningDelaySeconds() const;
    /// Frames the edit list removes after the Program frame up to its live frame.
    int64_t removedAheadOfProgramFrames() const;
    /// The delay left once the removed frames ahead of Program are skipped.
    std::optional<double> delayAfterCutsSeconds() const;
    /// What `build` gives once built, after the removed frames, in whole seconds.
    double delayAfterBuildSeconds(const DelayBuild& build) const;
    /// How far behind live viewers are now.
    double viewerDelaySeconds() const;
    /// The delay Start Now would give from `build`, in whole seconds.
    double startNowDelaySeconds(const DelayBuild& build) const;
    /// Why Start Now is refused for `build`; none when it may start.
    std::optional<std::string> startNowUnavailableReason(const DelayBuild& build) const;
    /// The build continues behind material that has already aired.
    bool delayBuildResumesMidShow() const;
    /// The build in progress already holds what the engine builds for a set delay of
    /// `setSeconds` (that delay, or Minimum Delay and its margin when that is longer).
    bool buildReaches(double setSeconds) const;
    /// Seconds until the edit In point airs; none when it is not ahead or is removed.
    std::optional<double> pendingCutAirsInSeconds() const;

private:
    double removedAheadSeconds() const { return double(removedAheadOfProgramFrames()) / perSecond(); }
};

}  // namespace velmorant
