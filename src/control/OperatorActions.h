#pragma once
// The model's operator actions: what the deck operations, the keys, the menus and the deck's
// buttons ask of the application model. The model implements it over itself and is the only
// implementation the application has; each action is declared here once. Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "base/Uuid.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"
#include "replay/ReplayMarker.h"
#include "replay/ReplaySpeed.h"
#include "timeline/EditTool.h"

namespace velmorant {

class OperatorActions {
public:
    virtual ~OperatorActions() = default;

    // ---- Replay and review.
    /// Opens the review player at the frame on Program.
    virtual void enterReview() = 0;
    /// Leaves the review player.
    virtual void exitReview() = 0;
    /// The review transport, opening the review first when it is closed.
    virtual void reviewTogglePlayPause() = 0;
    virtual void reviewShuttleReverse() = 0;
    virtual void reviewShuttleForward() = 0;
    virtual void reviewStep(int64_t frames) = 0;
    virtual void reviewSeek(int64_t toFrame) = 0;
    virtual void reviewSetSpeed(ReplaySpeed speed) = 0;
    /// One step along the replay's speed ladder, then play when paused.
    virtual void shuttleReverse() = 0;
    virtual void shuttleForward() = 0;
    /// Seeks the replay `seconds` (signed) from the replay head; nothing without a head.
    virtual void seekRelative(double seconds) = 0;
    /// 0 for Program, any other number for the angle with that input number.
    virtual void selectReplayAngle(int64_t number) = 0;

    // ---- Markers, In and Out, clips.
    /// Marks the frame the operator looks at (the next marker category when none is given).
    virtual void addMarker(std::optional<MarkerCategory> category) = 0;
    /// The category the next marker without one gets.
    virtual void setNextMarkerCategory(MarkerCategory category) = 0;
    /// In or Out at the replay head (cleared without one).
    virtual void markIn() = 0;
    virtual void markOut() = 0;
    /// Asks for a clip of In…Out, In…newest, or the rolls around the head; none: a dated name.
    virtual void saveClip(std::optional<std::string> name) = 0;
    /// Adds a Problem marker one second before live.
    virtual void markProblem() = 0;
    /// Moves the Edit or deck playhead to 2 s before the next (> 0) or previous (< 0) spot.
    virtual void jumpToProblem(int direction) = 0;

    // ---- The edit selection of the delayed Program.
    /// In or Out at the edit cursor; nothing without a cursor.
    virtual void setEditIn() = 0;
    virtual void setEditOut() = 0;
    virtual void saveEditSelectionAsClip() = 0;
    /// Removes the selection from the delayed Program; `reason` none: the typed reason.
    virtual void removeSelection(std::optional<std::string> reason) = 0;
    virtual void rippleDeleteSelection() = 0;
    /// The editing timeline's tool.
    virtual void setEditTool(EditTool tool) = 0;

    // ---- The switcher and the media cued in Preview.
    /// Puts an input on Preview; unknown ids, the Live input and Preview itself change nothing.
    virtual void switcherPreview(const Uuid& id) = 0;
    virtual void switcherPreview(int64_t number) = 0;
    /// Cuts Preview to Live (or takes the cued media through the switcher).
    virtual void switcherCut() = 0;
    virtual void switcherCut(int64_t number) = 0;
    virtual void switcherAuto() = 0;
    virtual void takeMediaThroughSwitcher(bool transition) = 0;
    /// Play or pause, or move by `seconds` (signed), the media input on the switcher's Preview.
    virtual void switcherMediaTogglePlay() = 0;
    virtual void switcherMediaStep(double seconds) = 0;
    /// Plays or pauses, or moves by `seconds` (signed), the media cued in Preview.
    virtual void previewMediaTogglePlay() = 0;
    virtual void previewMediaStep(double seconds) = 0;
    /// Takes the cued item to Program; nothing when nothing is cued.
    virtual void takeMediaPreview() = 0;

    // ---- Program.
    /// The one entry for Program source changes: while the delay airs or holds, a switch to
    /// Live or the replay is armed for confirmation; none: the configured transition.
    virtual void setProgramSource(ProgramSource source, const std::optional<TransitionStyle>& transition) = 0;
    /// Carries out the armed switch, logged as bypassing the delay.
    virtual void confirmPendingProgramSource() = 0;
    /// Hold: freezes the delayed Program (and warns when viewers see something else).
    virtual void deckHoldProgram() = 0;
    /// Resume: releases a hold, applying the changes deferred while it held.
    virtual void deckResumeProgram() = 0;
};

}  // namespace velmorant
