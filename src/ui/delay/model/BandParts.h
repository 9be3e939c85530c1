#pragma once
// The delay band's rules, pure: what its centre is about (`BandCentre`), the time each clock
// shows, the delay figure, and the band's texts, roles and which elements show. Each works from
// a plain record of model values copied at one moment; the widgets call them and redraw what
// differs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Json.h"
#include "capture/FrameRate.h"
#include "delay/DelayFigures.h"
#include "delay/ProgramDelayState.h"
#include "program/ProgramSource.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

class AppSettings;
class Clocks;
struct ProgramState;

struct BandCentre {
    enum class Kind { running, building, configured, replay };
    Kind kind = Kind::configured;
    bool delayOn = false;
    bool operator==(const BandCentre&) const = default;

    /// `stateOff`: the delay engine is off; `sidebarReplay`: the sidebar shows the replay.
    static BandCentre of(bool stateOff, bool building, bool enabled, bool sidebarReplay);
};

namespace BandClock {

enum class Source { program, input, playhead };

struct ProgramInputs {
    ProgramSource source = ProgramSource::editedDelay;
    bool enabled = false;
    bool stateOff = true;
    std::optional<Date> programDate, liveDate, replayDate;
};
/// The time the Program clock shows.
std::optional<Date> programClockDate(const ProgramInputs& in, bool delayOn);
/// The same from the model's Program, delay settings and clocks now.
std::optional<Date> programClockDate(const ProgramState& program, const AppSettings& settings, const Clocks& clocks,
                                     bool delayOn);
/// The text of a clock: "HH:mm:ss.S", or "—" without a time.
std::string text(const std::optional<Date>& date);
inline constexpr const char* dash = "\u2014";

}  // namespace BandClock

/// The delay figure of the band's centre.
struct DelayFigure {
    struct Inputs {
        std::optional<double> afterCutsSeconds;
        int64_t delayFrames = 0;
        FrameRate engineRate;
        SafetyLevel safety = SafetyLevel::off;
        /// `programDelaySeconds`; a build counts to its own target.
        double target = 30;
        std::optional<DelayBuild> build;
        int64_t replayDelayFrames = 0;
        FrameRate footageRate;
    };
    std::string text;
    /// Laid out invisibly behind the text so the figure keeps its width.
    std::optional<std::string> reserve;
    /// The colour: a role's ink, else the primary colour or (`secondary`) the secondary one.
    std::optional<Theme::Role> role;
    bool secondary = false;
    std::string spoken;
    bool operator==(const DelayFigure&) const = default;

    static DelayFigure figure(const Inputs& in, BandCentre::Kind kind);
    /// Every text besides `text` the figure must be as wide as: the reserve and, while building,
    /// any built part under a minute ("00 s of …"), which can be wider than the reserve.
    std::vector<std::string> widthTexts() const;
};

/// The band's texts and which of its elements show.
struct BandTexts {
    struct Inputs {
        bool hasRecording = false;
        bool archiveOpen = false;
        bool deckIsParked = false;
        bool sidebarReplay = false;
        bool emergencyActive = false;
        bool programIsOnAir = false;
        bool building = false;
        ProgramDelayState state = ProgramDelayState::off();
        SafetyLevel safety = SafetyLevel::off;
        bool awaitingGo = false;
        bool readyForGo = false;
        ProgramSource program = ProgramSource::editedDelay;
        bool returnRunning = false;
        int64_t replayDelayFrames = 0;
        FrameRate footageRate;
        bool enabled = false;
        double programDelaySeconds = 30;
        double minimumSafetySeconds = 15;
        bool operatorMode = false;
        /// The popover would open on the Program Delay (without being forced).
        bool popoverProgramMode = false;
        bool compact = false;
        bool operator==(const Inputs&) const = default;
    };

    enum class StateElement { none, safetyBadge, goToProgram, building };
    enum class Leave { none, stayDelayed, returnToLive };

    BandCentre centre;
    bool idle = false;
    bool showsPlayhead = false;
    std::string inputLabel, inputHelp;
    std::optional<Theme::Role> playheadRole;
    std::optional<Theme::Role> programRole;
    std::string figureLabel, figureHelp, figureValue, setDelayHelp;
    StateElement stateElement = StateElement::none;
    std::string goHelp, buildingHelp;
    Leave leave = Leave::none;
    std::string leaveHelp;
    bool showsNudges = false;
    bool showsBusRow = false;
    bool showsDetail = false;
    /// The special line or, for configured and replay, the detail line; none: the metrics line
    /// (running and building) or nothing.
    std::optional<std::string> detailText;
    bool showsMetrics = false;
    bool operator==(const BandTexts&) const = default;

    static BandTexts derive(const Inputs& in);
    static std::optional<Theme::Role> programRoleOf(const Inputs& in);
    static std::optional<std::string> specialLine(const Inputs& in, BandCentre::Kind kind);
    /// "150 frames at 29.97 fps = 5.0050 s"; none for a rate with a field that is not positive.
    static std::optional<std::string> replayDetailLine(int64_t frames, const FrameRate& rate);
};

}  // namespace velmorant
