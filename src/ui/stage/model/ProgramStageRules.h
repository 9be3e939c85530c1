#pragma once
// The Program side's rules while the delay builds: the building slate (how long until the delay
// is ready, the progress, and the ways out: Play Holding Media, Start Now…, Go To Program), the
// question asked before Start Now, and when Program bypasses the delay. Plain functions over a
// small record of model values, so tables test them; `from` gathers that record from the Program
// status queries, the media library's, the Program state and the settings.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "delay/DelayFigures.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "ui/stage/model/MonitorSlate.h"

namespace velmorant {

class AppSettings;
class MediaQueries;
class OperatorActions;
class ProgramStatusQueries;
class ReplayActionsModel;
struct ProgramState;

struct ProgramBuildInputs {
    std::optional<DelayBuild> build;
    bool isDelayBuilding = false;
    bool awaitingGo = false;
    bool readyForGo = false;
    /// The delay is cued to take Program once it is ready.
    bool delayCued = false;
    bool hasHoldingMedia = false;
    ProgramSource source = ProgramSource::editedDelay;
    /// Why Start Now is refused for `build`; none when it may start.
    std::optional<std::string> startNowUnavailableReason;
    /// The delay Start Now would give from `build`.
    double startNowDelaySeconds = 0;
    int64_t removedAheadOfProgramFrames = 0;

    static ProgramBuildInputs from(const ProgramStatusQueries& status, MediaQueries& media, const ProgramState& program,
                                   const AppSettings& settings);
    bool operator==(const ProgramBuildInputs&) const = default;
};

/// What the slate's buttons do.
struct ProgramBuildActions {
    std::function<void()> playHoldingMedia, startDelayNow, goToProgram;
    static ProgramBuildActions of(OperatorActions& actions);
};

namespace ProgramBuildingSlate {

/// The slate before it is filled in: "Delay Building", "hourglass", dims the picture.
MonitorSlate building();
/// Whole seconds still to record, rounded up; never below 0 (a value that is not a number
/// counts as 0).
double remainingSeconds(const DelayBuild& build);
/// built ÷ target while the target is above 0 and the quotient below 1, otherwise 1.
double fraction(const DelayBuild& build);
/// The slate's content; `holdingIsImage` is present while holding media is on Program (true for
/// a slide, false for a video).
MonitorSlate make(const ProgramBuildInputs& in, std::optional<bool> holdingIsImage,
                  const ProgramBuildActions& actions = {});
/// The same from the model's parts; with `withHolding` the holding media on Program is named.
MonitorSlate make(OperatorActions& actions, const ProgramStatusQueries& status, MediaQueries& media,
                  const ProgramState& program, const AppSettings& settings, bool withHolding);
/// The question asked before Start Now.
std::string startNowMessage(const ProgramBuildInputs& in, const DelayBuild& build);
/// The Play Holding Media and Start Now… actions, as slate and menu offer them.
std::string playHoldingMediaHelp(bool hasHoldingMedia);

}  // namespace ProgramBuildingSlate

namespace StageRules {
/// Viewers see Program without the delay: Program shows the live input or a replay, the delay is
/// enabled and not off, and no archive is open.
bool programBypassesDelay(ProgramSource source, bool delayEnabled, const ProgramDelayState& delayState,
                          bool archiveOpen);
bool programBypassesDelay(const ProgramState& program, const AppSettings& settings, const ReplayActionsModel& replay);
}  // namespace StageRules

}  // namespace velmorant
