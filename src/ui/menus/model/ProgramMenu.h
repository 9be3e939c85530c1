#pragma once
// The Program menu: what viewers see (return to live, hold, emergency, fade, mute, kill, the
// delay), the edits of the delayed Program, the source on Program and operator mode. Pure:
// model values in, MenuSpec out.
#include <array>
#include <optional>
#include <string>

#include "program/ProgramSource.h"
#include "ui/menus/model/MenuCommands.h"
#include "ui/menus/model/MenuSpec.h"

namespace velmorant {

struct ProgramMenuInputs {
    bool delayOn = false;
    bool returnToLiveInProgress = false;
    bool delayBuilding = false;
    bool awaitingGo = false;
    bool readyForGo = false;
    /// The delay Go To Program starts Program with.
    double programDelaySeconds = 30;
    /// The delay holds Program for the operator or an emergency.
    bool held = false;
    bool emergencyActive = false;
    bool fadedToBlack = false;
    bool muted = false;
    /// The delay's state is `off`.
    bool delayStateOff = true;
    /// In and Out of an edit are set, In before Out.
    bool hasEditSelection = false;
    /// A deck window is focused and offers its window actions.
    bool hasShell = false;
    bool canUndo = false;
    bool canRedo = false;
    ProgramSource current = ProgramSource::live;
    /// Why each source (in `ProgramSource` order) cannot go on Program; none: it can.
    std::array<std::optional<std::string>, 4> unavailable;
    /// The Delay row's title while the delay builds under the live input or media.
    std::optional<std::string> delayCueTitle;
    std::string delayCueHelp;
    bool operatorMode = false;
};

namespace ProgramMenu {
/// The amounts of Kill Last, in seconds.
inline constexpr std::array<double, 4> killSeconds{2, 5, 10, 15};
/// The sources of the Program Source submenu, in order.
inline constexpr std::array<ProgramSource, 4> sources{ProgramSource::editedDelay, ProgramSource::live,
                                                      ProgramSource::replay, ProgramSource::media};
/// "Delay is on Program.", the reason the source cannot go on Program, or "Put Input on Program.".
std::string sourceHelp(const ProgramMenuInputs& in, ProgramSource source);
/// The menu "Program"; `showEditHistory` is the focused deck window's (none without one).
MenuSpec derive(const ProgramMenuInputs& in, MenuCommands& commands, std::function<void()> showEditHistory);
}  // namespace ProgramMenu

}  // namespace velmorant
