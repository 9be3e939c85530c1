#pragma once
// The play-rate steering of the delayed Program, as one pure step: it reads what the delay
// engine and the model say, decides the play rate and whether a return to live is to finish,
// and remembers the little it needs between steps. The delay channel reads the inputs, runs the
// step on every status tick and carries out what it answers, telling its owner a return's end.
//
// Hysteresis: a speed change starts only when the delay is more than a quarter of a second off
// and, once running, continues until it is within 0.05 s.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "delay/ReturnToLiveState.h"
#include "capture/FrameRate.h"
#include "delay/ProgramDelayState.h"

namespace velmorant {

struct DelaySteering {
    /// Steps closer together than this (seconds) do nothing.
    static constexpr double interval = 0.25;
    /// A change of speed starts beyond this many seconds off the target...
    static constexpr double startThreshold = 0.25;
    /// ...and, once running, continues until within this many.
    static constexpr double stopThreshold = 0.05;
    /// A catch-up return is finishing within this many seconds of live.
    static constexpr double finishingDelay = 0.5;
    /// The longest wait for a quiet moment once finishing, in seconds.
    static constexpr double quietWait = 4;
    /// Program's sound counts as quiet below this peak.
    static constexpr float quietLevel = 0.05f;
    /// The least and the most a speed change departs from normal speed.
    static constexpr double leastChange = 0.01, mostChange = 0.25;

    /// What a step reads.
    struct Input {
        /// Monotonic seconds.
        double now = 0;
        bool hasEngine = false;
        ProgramDelayState state = ProgramDelayState::off();
        std::optional<int64_t> programFrame;
        int64_t effectiveDelayFrames = 0;
        FrameRate rate;
        /// The Program bus shows the delay.
        bool programOnDelay = false;
        bool emergency = false;
        /// The return to live under way, if any.
        std::optional<ReturnToLiveState::Method> returning;
        bool delayEnabled = false;
        bool changesBySpeed = false;
        double delaySeconds = 0;
        double speedPercent = 0;
        double minimumSafetySeconds = 0;
        /// A lowered safety minimum is in force.
        bool overrideSet = false;
        /// The least delay the steering aims at, in frames: the safety minimum in force and the
        /// margin a safety hold waits for (`SafetyBuffer::steadyFrames`). A set delay below it
        /// would play Program into the hold and out again, over and over.
        int64_t steadyFrames = 0;
    };

    /// What a step keeps for the next.
    struct Memory {
        double speed = 1;
        /// A raised delay is being reached by playing slower.
        bool growing = false;
        std::optional<double> lastSteer;
        /// When a catch-up came within half a second of live.
        std::optional<double> finishingSince;
    };

    /// What is to be done after a step.
    struct Outcome {
        /// False when the step did nothing at all (too soon, or no engine).
        bool ran = false;
        /// The lowered safety minimum is no longer needed.
        bool releaseOverride = false;
        /// The catch-up has just come within half a second of live.
        bool beganFinishing = false;
        /// Cut to live now and end the return.
        bool finishReturn = false;
        /// The new play rate, when it changed.
        std::optional<double> newSpeed;
    };

    /// One step. `isQuiet` is asked about the Program frame only while a catch-up is finishing.
    static Outcome step(Memory& memory, const Input& input,
                        const std::function<bool(std::optional<int64_t>)>& isQuiet);

    /// The delay the steering and the pause catch-up work toward, in frames, without a return
    /// to live: the set delay, or `steadyFrames` when that is longer.
    static int64_t aimFrames(int64_t setFrames, int64_t steadyFrames);

    /// The catch-up play rate for an operator's percentage: 1.01…1.25.
    static double catchUpRate(double speedPercent);

    /// Where a stopped catch-up leaves the delay reached so far (`current` seconds): the
    /// whole seconds to keep (at least 1) and, when that is near or under the minimum safety,
    /// the lowered minimum that lets it stay there.
    struct Kept {
        double delaySeconds = 1;
        std::optional<double> safetyOverride;
        bool operator==(const Kept&) const = default;
    };
    static Kept keptAfterCancel(double current, double minimumSafetySeconds);

    /// A raised delay up to this many seconds is reached by playing slower; a larger one holds.
    static constexpr double longestRaiseBySpeed = 60;
    /// A new delay of `wanted` frames over `effective` now is reached by playing slower (true)
    /// or by holding Program until it has built up (false).
    static bool raisesBySpeed(int64_t wanted, int64_t effective, double fps, bool changesBySpeed, bool onAir);

    /// The detail of the "Program is Live" notice: what viewers skipped on the way, when
    /// Program left the delay more than 0.05 s behind.
    static std::string liveDetail(bool wasOnDelay, double skippedSeconds);

    /// Frames going missing faster than this many seconds' worth per watch raise a warning.
    static constexpr double missingWarningSeconds = 0.5;
    static bool missingTooFast(int64_t previous, int64_t missing, double fps);
};

}  // namespace velmorant
