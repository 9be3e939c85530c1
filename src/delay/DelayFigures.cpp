/*
 * Turns frame counts into the seconds the operator reads. Frame distances are divided by
 * perSecond(), and removedAheadOfProgramFrames() supplies the share that the after-cuts, viewer
 * and Start Now figures subtract. The build figures rest on delayBuild(), which exists only while
 * the delay waits for frames. Since results are recomputed on each call, figures agree with one
 * another only if the record stays unchanged between calls.
 */
#include "delay/DelayFigures.h"

#include <algorithm>
#include <cmath>

#include "delay/ProgramTimeline.h"
#include "delay/SafetyBuffer.h"
#include "format/UIFormat.h"

namespace velmorant {

std::string_view toString(TimelineFraming framing) {
    switch (framing) {
        case TimelineFraming::upNext: return "upNext";
        case TimelineFraming::live: return "live";
    }
    return "live";
}

std::optional<TimelineFraming> timelineFramingFromString(std::string_view text) {
    if (text == "upNext") return TimelineFraming::upNext;
    if (text == "live") return TimelineFraming::live;
    return std::nullopt;
}

std::optional<DelayBuild> DelayFigures::delayBuild() const {
    if (!isBuilding()) return std::nullopt;
    // The engine builds a set delay under Minimum Delay up to the minimum and its margin.
    return DelayBuild{double(delayFrames) / perSecond(),
                      SafetyBuffer::steadySeconds(configuredSeconds, minimumSafetySeconds)};
}

std::optional<double> DelayFigures::runningDelaySeconds() const {
    if (!isActive() || !programFrame) return std::nullopt;
    return double(delayFrames) / perSecond();
}

// Counts from the frame after Program through the live frame, both included. Without an edit list,
// or with Program already at its live frame, nothing is subtracted.
int64_t DelayFigures::removedAheadOfProgramFrames() const {
    if (!isActive() || !timeline || !programFrame || !programLiveFrame) return 0;
    const int64_t p = *programFrame, l = *programLiveFrame;
    if (p >= l) return 0;
    return timeline->removedFrames(FrameRange{p + 1, l});
}

std::optional<double> DelayFigures::delayAfterCutsSeconds() const {
    if (!isActive() || !programFrame) return std::nullopt;
    const double removed = removedAheadSeconds();
    // During a build the aim counts, not what is recorded so far, so this figure does not climb as
    // frames arrive.
    if (auto build = delayBuild()) return std::max(0.0, build->target - removed);
    return std::max(0.0, double(delayFrames) / perSecond() - removed);
}

double DelayFigures::delayAfterBuildSeconds(const DelayBuild& build) const {
    return std::floor(std::max(0.0, build.target - removedAheadSeconds()));
}

double DelayFigures::viewerDelaySeconds() const {
    const std::optional<double> running = runningDelaySeconds();
    // A running delay under half a second does not count as one here; the configured delay is then
    // reported instead.
    if (!isBuilding() && running && *running >= 0.5) return std::max(0.0, *running - removedAheadSeconds());
    if (auto build = delayBuild()) return delayAfterBuildSeconds(*build);
    return configuredSeconds;
}

double DelayFigures::startNowDelaySeconds(const DelayBuild& build) const {
    // Whole recorded seconds, at least one, are taken before the cuts: 12.8 s built with 3.5 s
    // removed gives 12 - 3.5 = 8.5, floored to 8.
    const double recorded = std::max(1.0, std::floor(build.built));
    return std::floor(std::max(0.0, recorded - removedAheadSeconds()));
}

std::optional<std::string> DelayFigures::startNowUnavailableReason(const DelayBuild& build) const {
    const double m = minimumSafetySeconds;
    // Exactly the minimum is still refused. The text then depends on whether cuts lie ahead, as
    // they too shorten what remains.
    if (startNowDelaySeconds(build) > m) return std::nullopt;
    if (removedAheadOfProgramFrames() < 1)
        return "Start Now works once Minimum Delay (" + UIFormat::delay(m) + ") has recorded.";
    return "Start Now works once more than Minimum Delay (" + UIFormat::delay(m) + ") remains after your cuts.";
}

bool DelayFigures::buildReaches(double setSeconds) const {
    const auto build = delayBuild();
    return build && build->built >= SafetyBuffer::steadySeconds(setSeconds, minimumSafetySeconds);
}

bool DelayFigures::delayBuildResumesMidShow() const {
    if (!isBuilding() || !programFrame || !oldestFrame) return false;
    const double rounded = std::round(framesPerSecond);
    // One second in whole frames, 30 at 29.97. The cap keeps the conversion to an integer in
    // range, and a rate that is not a number fails the comparison and gives 1.
    const int64_t second = rounded >= 1 ? int64_t(std::min(rounded, 1e9)) : 1;
    return second < *programFrame - *oldestFrame;
}

std::optional<double> DelayFigures::pendingCutAirsInSeconds() const {
    if (!isActive() || !editIn || !programFrame) return std::nullopt;
    const int64_t e = *editIn, p = *programFrame;
    if (p >= e) return std::nullopt;
    int64_t removed = 0;
    if (timeline) {
        if (timeline->isRemoved(e)) return std::nullopt;
        // Removed frames are skipped on air, so they shorten the wait: with Program at 1000, the
        // In point at 1200 and 50 frames removed between, 150 frames remain, 3 s at 50 fps.
        if (p + 1 < e) removed = timeline->removedFrames(FrameRange{p + 1, e - 1});
    }
    return double(e - p - removed) / perSecond();
}

}  // namespace velmorant
