#pragma once
// What the Program monitor shows, worked out from plain model values: its tally, its title help,
// the slate over its picture while the delayed Program cannot run yet, the texts of its clock,
// timecode and bypass chips, which chips its bottom row holds and the audience badge. No
// widgets, no clock reads (the time is an input); the widget gathers the values and applies.
#include <cstdint>
#include <optional>
#include <string>

#include "base/Json.h"
#include "capture/FrameRate.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "ui/kit/model/TallyBadge.h"
#include "ui/stage/model/MonitorSlate.h"
#include "ui/stage/model/MonitorTally.h"

namespace velmorant {

class AppSettings;
class Clocks;
class DelayEditsModel;
class FootageQueries;
class ProgramStatusQueries;
class ReplayActionsModel;
struct MediaState;
struct ProgramState;
struct RecordingState;

struct ProgramMonitorInputs {
    ProgramSource source = ProgramSource::editedDelay;
    ProgramDelayState delayState;
    bool isEmergencyActive = false;
    bool programIsOnAir = false;
    bool programDelayEnabled = false;
    /// The recording capture is starting, capturing or reconnecting.
    bool captureActive = false;
    bool isDelayBuilding = false;
    bool awaitingGo = false;
    bool readyForGo = false;
    /// Holding media plays on Program.
    bool holdingOnAir = false;
    double programDelaySeconds = 30;
    ProgramSource normalProgramSource = ProgramSource::editedDelay;
    bool archiveOpen = false;
    bool operatorMode = false;
    bool showTimecodeOverlay = true;
    bool showSafeAreas = false;

    static ProgramMonitorInputs from(const ProgramStatusQueries& status, const ProgramState& program,
                                     const RecordingState& recording, const DelayEditsModel& delayEdits,
                                     const ReplayActionsModel& replay, const AppSettings& settings);
    bool operator==(const ProgramMonitorInputs&) const = default;
};

namespace ProgramMonitorRules {

MonitorTally tally(const ProgramMonitorInputs& in);
/// "Program: what viewers see.", and how far behind live it runs while the delay is on.
std::string titleHelp(bool programDelayEnabled, const ProgramDelayState& delayState, int64_t delayFrames,
                      const FrameRate& rate);
std::string titleHelp(const ProgramState& program, const RecordingState& recording, const Clocks& clocks,
                      const AppSettings& settings);
/// The slate over the picture, before its resolve hook is attached; none: the picture shows.
std::optional<MonitorSlate> baseSlate(const ProgramMonitorInputs& in, bool compact);
/// The chip row shows without a slate or under a card.
bool showsChips(const std::optional<MonitorSlate>& slate);

/// The wall-clock time of Program's picture, or the media position and length.
std::string clockText(ProgramSource source, std::optional<Date> programDate, std::optional<Date> liveDate,
                      std::optional<Date> replayDate, double mediaPosition, double mediaDuration);
std::string clockText(const ProgramState& program, const MediaState& media, const Clocks& clocks);
/// The recorded timecode of Program's picture; none while Program shows media.
std::optional<std::string> timecodeText(ProgramSource source, std::optional<int64_t> programFrame,
                                        std::optional<int64_t> liveFrame, std::optional<int64_t> replayFrame,
                                        const FrameRate& engineRate, const FrameRate& footageRate);
std::optional<std::string> timecodeText(const ProgramState& program, const RecordingState& recording,
                                        const FootageQueries& footage, const Clocks& clocks);

/// Which chips the bottom row holds.
struct ChipRow {
    bool clock = false;
    bool clockCompact = false;
    bool timecode = false;
    bool operator==(const ChipRow&) const = default;
};
ChipRow chipRow(bool compact, bool operatorMode, bool showTimecodeOverlay, bool withTimecode);

/// "Delay", "Input", "Vazaro", "Media".
const char* sourceName(ProgramSource source);
/// The bypass chip's help: what Program shows and where Back (Ctrl+L) returns.
std::string bypassHelp(ProgramSource source, ProgramSource normalProgramSource);
/// "No delay" (short) or "Program bypasses the delay", with " · " and the time since the bypass
/// began (whole seconds) while that is known.
std::string bypassTitle(bool shortForm, std::optional<Date> since, Date now);
inline constexpr const char* bypassRedValue = "Program is on air";

/// The audience badge in one of its three forms.
struct AudienceBadge {
    TallyBadge badge;
    std::string iconSymbol;
    std::string iconHelp;
    std::string iconLabel;
};
AudienceBadge audienceBadge(bool programIsOnAir, bool compact);

}  // namespace ProgramMonitorRules

}  // namespace velmorant
