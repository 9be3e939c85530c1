/*
 * Chooses the play rate that brings the delay to its target or back to live. step touches no
 * engine: it reads Input, updates Memory and answers with an Outcome the caller has to carry out.
 * A catch-up return goes before the steering toward the set delay, and when neither asks for a
 * change the rate falls back to 1. Successive steps need the same Memory, because the thresholds
 * depend on the speed already running.
 */
#include "delaychannel/DelaySteering.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "format/UIFormat.h"

namespace velmorant {

namespace {

double changeFor(double percent) {
    // A percentage that is not a number steers at the least change.
    if (std::isnan(percent)) return DelaySteering::leastChange;
    // 10 percent gives 0.10, 0 gives 0.01 and 60 gives 0.25, so the rate stays within 0.75 to
    // 1.25.
    return std::clamp(percent / 100, DelaySteering::leastChange, DelaySteering::mostChange);
}

}  // namespace

int64_t DelaySteering::aimFrames(int64_t setFrames, int64_t steadyFrames) { return std::max(setFrames, steadyFrames); }

double DelaySteering::catchUpRate(double speedPercent) { return 1 + changeFor(speedPercent); }

DelaySteering::Kept DelaySteering::keptAfterCancel(double current, double minimumSafetySeconds) {
    Kept kept;
    kept.delaySeconds = std::max(std::floor(current), 1.0);
    // With 3.7 s reached and a minimum of 4 s, 3 s are kept and the minimum drops to 3.2 s. The
    // half second is the same margin at which step releases the override.
    if (current < minimumSafetySeconds + 0.5) kept.safetyOverride = std::max(current - 0.5, 0.2);
    return kept;
}

bool DelaySteering::raisesBySpeed(int64_t wanted, int64_t effective, double fps, bool changesBySpeed, bool onAir) {
    return changesBySpeed && onAir && wanted > effective && double(wanted - effective) <= fps * longestRaiseBySpeed;
}

std::string DelaySteering::liveDetail(bool wasOnDelay, double skippedSeconds) {
    if (wasOnDelay && skippedSeconds > 0.05)
        return "Viewers skipped " + UIFormat::duration(skippedSeconds) +
               " on the way. Recording carries on; Program Delay is off.";
    return "Viewers get the input as it happens. Recording carries on; Program Delay is off.";
}

bool DelaySteering::missingTooFast(int64_t previous, int64_t missing, double fps) {
    // Both numbers are running counts, so only their growth matters: at 50 fps more than 25 new
    // frames warn, and a count that went down does not.
    return double(missing - previous) > fps * missingWarningSeconds;
}

DelaySteering::Outcome DelaySteering::step(Memory& memory, const Input& in,
                                           const std::function<bool(std::optional<int64_t>)>& isQuiet) {
    Outcome outcome;
    if (!in.hasEngine) return outcome;
    if (memory.lastSteer && in.now - *memory.lastSteer < interval) return outcome;
    // Noted before any decision, so a step that returns early below also uses up its interval.
    memory.lastSteer = in.now;
    outcome.ran = true;

    const int64_t effective = in.effectiveDelayFrames;
    const bool onAir = in.state == ProgramDelayState::onAir();
    const bool steerable = onAir && in.programOnDelay && !in.emergency;
    const auto frames = [&](double seconds) { return in.rate.frames(seconds); };

    if (in.overrideSet && !in.returning && effective >= frames(in.minimumSafetySeconds + 0.5))
        outcome.releaseOverride = true;

    double rate = 1;
    const auto* catchUp = in.returning ? std::get_if<ReturnToLiveState::CatchUp>(&*in.returning) : nullptr;
    if (catchUp) {
        // Held for safety, on an emergency or off the delay: the rate stays as it is.
        if (!steerable) return outcome;
        if (effective > frames(finishingDelay)) {
            rate = catchUpRate(catchUp->speedPercent);
        } else {
            // Set once and not cleared by step: a Memory reused for a later return needs it
            // emptied first, or the wait would count from the earlier one. While waiting, the rate
            // is back at 1.
            if (!memory.finishingSince) {
                memory.finishingSince = in.now;
                outcome.beganFinishing = true;
            }
            // Finishing returns ahead of the speed comparison, so newSpeed stays empty and
            // memory.speed keeps its value.
            if ((isQuiet && isQuiet(in.programFrame)) || in.now - *memory.finishingSince > quietWait) {
                outcome.finishReturn = true;
                return outcome;
            }
        }
    } else if (in.changesBySpeed && in.delayEnabled && steerable) {
        const int64_t target = aimFrames(frames(in.delaySeconds), in.steadyFrames);
        // Frame counts stay far below the limits; the subtraction cannot overflow.
        const int64_t excess = effective - target;
        const double change = changeFor(in.speedPercent);
        // At 60 fps playing faster starts above 15 frames of excess and, once running, goes on
        // until 3 or fewer are left.
        const int64_t fasterThreshold = frames(memory.speed > 1 ? stopThreshold : startThreshold);
        if (excess > fasterThreshold) {
            // A delay short of its target is stretched only while growing is set, which the caller
            // does; step only clears it.
            rate = 1 + change;
        } else if (memory.growing) {
            const int64_t slowerThreshold = frames(memory.speed < 1 ? stopThreshold : startThreshold);
            if (-excess > slowerThreshold) {
                rate = 1 - change;
            } else if (std::llabs(excess) <= frames(startThreshold)) {
                memory.growing = false;
            }
        }
    }

    if (rate != memory.speed) {
        memory.speed = rate;
        outcome.newSpeed = rate;
    }
    return outcome;
}

}  // namespace velmorant
