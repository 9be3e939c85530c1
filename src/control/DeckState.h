#pragma once
// The deck's focus and what Preview and Program show, as plain functions of the model's values
// (read afresh on every call, nothing cached), the two texts that name Program's state, and
// the one way every deck operation refuses: an info alert, spoken once.
#include <string>
#include <string_view>

#include "control/DeckModel.h"

namespace velmorant {

// ---- Terms the deck's rules share.

/// The delay setting is on and the delay is not off.
bool delayRuns(const DeckValues& values);
/// The delay setting is on and the delay waits for frames.
bool delayIsBuilding(const DeckValues& values);
/// Program shows the replay, or the switcher's replay input is (going) Live.
bool replayAirs(const DeckValues& values);
/// Frames per second of `rate`, at least 1 (a zero or negative member counts as 1 fps).
double safeFramesPerSecond(const FrameRate& rate);
/// Whole seconds a building delay still needs: the ceiling of target − built, 0 when that is
/// negative or not a number.
double secondsLeftToBuild(const DelayBuild& build);
/// The Program tally shows the building delay: no emergency, Program on the delayed program,
/// and the delay waiting for frames.
bool tallyIsWaiting(const DeckValues& values);

// ---- Focus.

/// Vazaro focus exactly while the sidebar shows the replay section.
DeckFocus deckFocus(const DeckValues& values);
/// Sets the focus: Edit mode is refused while an archive is open; a real change clears an armed
/// take; the sidebar moves to the focus's section when it shows another.
void setDeckFocus(DeckModel& model, DeckFocus focus);
/// "Close the archive to edit".
void refuseEditWithArchiveOpen(DeckModel& model);

// ---- What Preview and Program show.

/// The deck shows nothing of its own: Preview falls back to the live input.
bool deckIsParked(const DeckValues& values);
/// What Preview shows and what Take would put on Program.
ProgramSource previewSource(const DeckValues& values);
/// What Program normally shows and Back returns to.
ProgramSource normalProgramSource(const DeckValues& values);
/// Program reaches viewers: a live stream, the Output Window, the hardware output, or an NDI
/// output someone receives.
bool programIsOnAir(const DeckValues& values);
/// The media cued in Preview is what Program's media player plays.
bool mediaPreviewIsOnProgram(const DeckValues& values);
void clearMediaPreviewIfCued(DeckModel& model);

/// Runs `act`, then clears an armed take when it changed what Preview shows.
template <class Act>
void withPendingSourceRule(DeckModel& model, Act&& act) {
    const ProgramSource before = previewSource(model.values());
    act();
    const DeckValues after = model.values();
    if (previewSource(after) != before && after.pendingProgramSource) model.setPendingProgramSource(std::nullopt);
}

// ---- Texts.

/// The short title of Program's state: the emergency, "Hold", "Hold · Safety",
/// "Building · 13 s", "On Air", "Off Air".
std::string onAirTitle(const DeckValues& values);
/// "Program: " and its pieces, for the screen reader.
std::string programAccessibilitySummary(const DeckValues& values);

// ---- Refusals.

/// Shows and speaks one refusal, unless an alert with this title is already shown.
void postRefusal(DeckModel& model, std::string_view title, std::string_view detail);

}  // namespace velmorant
