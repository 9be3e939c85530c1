#pragma once
// When the program delay's switch is locked or must ask first, the texts of its two questions,
// the one-line preview of what a new delay length would do now, the reading of a typed delay and
// which section the delay popover shows: plain functions over a small record of the model, so
// the switch, the nudges, the popover and the settings page share one definition. Any thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "capture/FrameRate.h"
#include "delay/DelayFigures.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"

namespace velmorant::DelaySwitchRules {

/// A change of the running delay made by playing Program faster or slower.
struct SpeedChange {
    double seconds = 0;
    bool faster = false;
};

/// What the rules read.
struct Inputs {
    /// The switch's value (`programDelayEnabled`) and the configured delay.
    bool enabled = false;
    double configuredSeconds = 30;
    bool catchUpAtPauses = false;
    double speedPercent = 5;
    /// Minimum Delay: a delay set at or under it runs at it and its margin.
    double minimumSafetySeconds = 0;
    ProgramDelayState delayState = ProgramDelayState::off();
    ProgramSource programSource = ProgramSource::live;
    /// The main stream is `live(since:)`; extra destinations do not count.
    bool mainStreamLive = false;
    bool captureActive = false;
    FrameRate frameRate;
    std::optional<int64_t> liveFrame;
    std::optional<int64_t> oldestFrame;
    bool emergencyActive = false;
    bool onAir = false;
    bool heldByOperator = false;
    std::optional<double> runningDelaySeconds;
    std::optional<DelayBuild> build;
    std::optional<double> delayAfterCutsSeconds;
    /// The model's answers for a request in seconds; unset answers none.
    std::function<std::optional<SpeedChange>(double)> changeBySpeed;
    std::function<std::optional<double>(double)> raiseFreezeSeconds;
};

bool lockedByStream(const Inputs& in);
bool offNeedsConfirmation(const Inputs& in);
bool onRewindsViewers(const Inputs& in);
std::string offMessage(const Inputs& in);
std::string onMessage(const Inputs& in);
/// One sentence on what setting the delay to `to` seconds would do now.
std::string changePreview(const Inputs& in, double to);

/// A requested delay as the delay is configured: whole seconds (halves away from zero), kept
/// within 1…7200; not a number gives 1.
double wholeDelaySeconds(double seconds);

/// The seconds of one frame of `rate`; none when a field is not positive.
std::optional<double> frameSeconds(const FrameRate& rate);

/// A typed delay: "45", "2:30", "1:00:00", "45 s", "1.5"; none when it cannot be read, is not
/// finite or is not above 0. Numbers read as the C locale writes them, whatever the locale.
std::optional<double> parseSeconds(std::string_view text);

/// The delay popover shows the Program section (else the replay one).
bool isProgramMode(bool programDelayEnabled, bool sidebarShowsReplay, bool forcesProgram);

}  // namespace velmorant::DelaySwitchRules
