// Cutting the delayed Program before it airs: the edit selection, its preview and removal,
// trims, blades and snapping; undo, redo and restorations with their questions; hold, KILL,
// emergency and fade; Problem markers and the jump between problem spots. The rules live in
// DelayEditActions, EditConfirmations and ProblemSpots; here they meet the model, the settings
// and the services.
#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MainScheduler.h"
#include "app/ProblemSpots.h"
#include "base/MainScheduler.h"
#include "format/AlertTitles.h"
#include "app/DelayEditActions.h"
#include "app/ReplayRules.h"
#include "capture/TimeFormatter.h"
#include "delay/ProgramDelayEngine.h"
#include "delay/ProgramTimeline.h"
#include "format/UIFormat.h"
#include "media/WaveformStore.h"
#include "replay/ReplayEngine.h"
#include "settings/AppSettings.h"
#include "timeline/TimelineDataSource.h"

namespace velmorant {

namespace {

// Folds two cases, no services and services without a timeline, into one null that callers test.
// The pointer is borrowed, so it should not be stored beyond the call.
ProgramTimeline* editListOf(const std::shared_ptr<AppServices>& engines) {
    return engines ? engines->programTimeline() : nullptr;
}

// Program has passed the whole of `removal`'s frames.
bool removalHasAired(const EditDecision& removal, std::optional<int64_t> programFrame) {
    // The end is exclusive, so a removal of 100 to 150 has aired once Program shows 149, and has
    // not at 148. The larger of the two ends is used in case `sourceEnd` lies before
    // `sourceStart`. An unknown program frame counts as not aired.
    return programFrame && ReplayRules::offsetFrame(*programFrame, 1) >= std::max(removal.sourceStart, removal.sourceEnd);
}

}  // namespace

// ---- The edit selection.

std::optional<int64_t> AppState::editDurationFrames() const {
    // The selection is half-open, so the length is a plain difference: 100 to 150 gives 50 frames.
    // An empty result means there is no usable selection, which is also how `deckValues` decides
    // `hasEditSelection`.
    const auto range = DelayEditActions::selection({delayEditsModel.editIn(), delayEditsModel.editOut()});
    if (!range) return std::nullopt;
    return range->upperBound - range->lowerBound;
}

namespace {
// Writes both points, because the rules return the pair as a whole and not just the point that was
// asked for.
void store(DelayEditsModel& edits, const DelayEditActions::EditPoints& points) {
    edits.editIn.set(points.in);
    edits.editOut.set(points.out);
}
}  // namespace

void AppState::setEditTool(EditTool tool) { editTool.set(tool); }

void AppState::setEditIn() {
    const auto cursor = editCursor();
    // Without a cursor the existing points stay as they are.
    if (!cursor) return;
    store(delayEditsModel, DelayEditActions::withIn({delayEditsModel.editIn(), delayEditsModel.editOut()}, *cursor));
}

void AppState::setEditOut() {
    const auto cursor = editCursor();
    if (!cursor) return;
    store(delayEditsModel, DelayEditActions::withOut({delayEditsModel.editIn(), delayEditsModel.editOut()}, *cursor));
}

void AppState::selectRange(int64_t from, int64_t to) {
    // When the rule yields no range, the previous selection is kept instead of being cleared.
    if (const auto points = DelayEditActions::rangeBetween(from, to)) store(delayEditsModel, *points);
}

void AppState::selectSegment(int64_t containing) {
    const auto available = clocks.availableRange();
    if (!available || !timelineData || !timelineData->timeline) return;
    // The mapper covers just the frames that are still available, so the segment is looked up
    // within that range.
    const TimelineMapper mapper = timelineData->timeline->mapper(FrameRange{available->first, available->last});
    // A frame for which no kept segment is found leaves the selection unchanged.
    if (const auto segment = DelayEditActions::keptSegment(mapper, containing))
        store(delayEditsModel, {segment->lowerBound, segment->upperBound});
}

void AppState::clearEdit() {
    delayEditsModel.editIn.set(std::nullopt);
    delayEditsModel.editOut.set(std::nullopt);
    delayEditsModel.isPreviewingCut.set(false);
    // Lifts the skip set by `previewCut`; otherwise review would go on jumping over a range that
    // is no longer selected. The points and the flag above are reset even without services.
    if (const auto& engines = services.get()) engines->reviewSetPreviewSkip(std::nullopt);
}

void AppState::previewCut() {
    const auto range = DelayEditActions::selection({delayEditsModel.editIn(), delayEditsModel.editOut()});
    if (!range) return;
    delayEditsModel.isPreviewingCut.set(true);
    // Review is entered before the skip is set and playback starts, and an operator who is already
    // reviewing is not sent through the entry again.
    if (!replayModel.isReviewing()) enterReview();
    const auto& engines = services.get();
    if (!engines) return;
    // Set before `play()`, so the first pass already jumps over the selected range.
    engines->reviewSetPreviewSkip(*range);
    engines->setPreviewingCut(true);
    engines->updateMonitoring();
    if (ReplayEngine* review = engines->reviewEngine()) {
        // Starts from a point worked out from the start of the cut, the frame rate, the oldest
        // frame and the program live frame, so the operator sees the lead-in to the cut.
        review->seek(DelayEditActions::previewStart(range->lowerBound, engine().frameRate, clocks.oldestFrame(),
                                                    clocks.programLiveFrame()));
        review->play();
    }
}

void AppState::removeSelection(std::optional<std::string> reason) {
    const auto range = DelayEditActions::selection({delayEditsModel.editIn(), delayEditsModel.editOut()});
    if (!range) {
        alertsModel.post(OperatorAlert::Severity::info, AlertTitles::setInAndOutFirst, "");
        return;
    }
    // Reads the typed reason now, because `editReason` is emptied a few lines further down.
    const std::string recorded = DelayEditActions::removalReason(reason, delayEditsModel.editReason());
    if (const auto& engines = services.get()) engines->applyRemoval(range->lowerBound, range->upperBound, recorded);
    // Keeps the next removal from inheriting this reason. `clearEdit` does not touch the reason,
    // so it has to be done here.
    delayEditsModel.editReason.set("");
    clearEdit();
}

void AppState::rippleDeleteSelection() {
    // Differs from a plain removal in the recorded reason alone; the missing-selection alert and
    // the clearing come from `removeSelection`.
    removeSelection(DelayEditActions::rippleDeleteReason(delayEditsModel.editReason()));
}

void AppState::trimRemoval(HalfOpenFrameRange range, CutEdge edge, int64_t to) {
    // The rule turns a dragged edge into a single step, either putting frames back or removing
    // more, and gets the program and live frames to judge it by. No step means nothing changes.
    const auto step = DelayEditActions::trimStep(range, edge, to, clocks.programFrame(), clocks.liveFrame());
    const auto& engines = services.get();
    if (!step || !engines) return;
    using Kind = DelayEditActions::TrimStep::Kind;
    if (step->kind == Kind::restore)
        engines->applyRestore(step->range.lowerBound, step->range.upperBound, DelayEditActions::trimReason);
    else
        engines->applyRemoval(step->range.lowerBound, step->range.upperBound, DelayEditActions::trimReason);
}

void AppState::blade(int64_t at) {
    if (!DelayEditActions::bladeIsAhead(clocks.programFrame(), at)) {
        alertsModel.post(OperatorAlert::Severity::info, AlertTitles::alreadyAired, "Blades only apply ahead of the program head.");
        return;
    }
    const auto& engines = services.get();
    if (!engines) return;
    if (ProgramTimeline* edits = editListOf(engines)) edits->cut(snapped(at));
    // `cut` works on the edit list directly, so the engines are told to sync afterwards. The same
    // pairing follows `undo()` below, whereas `applyRemoval`, `applyRestore` and `redoEdit` on the
    // services are called without it.
    engines->syncEditStatus();
}

int64_t AppState::snapped(int64_t frame) const {
    // A marker wins over a quiet spot, and it applies even when snapping to pauses is switched
    // off.
    if (const auto marker = DelayEditActions::markerSnap(replayModel.markers(), frame)) return *marker;
    if (!settings_->snapCutsToPauses() || !timelineData || !timelineData->waveforms) return frame;
    const int64_t window = DelayEditActions::quietSnapWindow(engine().frameRate);
    // No usable window means no search, and the frame comes back unchanged.
    if (window <= 0) return frame;
    return timelineData->waveforms->nearestQuietFrame(frame, window);
}

void AppState::saveEditSelectionAsClip() {
    // Without a selection the replay In and Out points are left alone, and `saveClip` runs with
    // whatever they hold.
    if (const auto range = DelayEditActions::selection({delayEditsModel.editIn(), delayEditsModel.editOut()})) {
        // Clip points are inclusive.
        replayModel.inPoint.set(range->lowerBound);
        // Converts the exclusive end: a selection of 100 to 150 becomes In 100 and Out 149.
        replayModel.outPoint.set(range->upperBound - 1);
    }
    saveClip(std::nullopt);
}

// ---- Undo, redo and putting material back.

EditConfirmations::Inputs AppState::putBackInputs() const {
    // Collected anew for each question, since the program frame moves on. `timeline` may be null
    // and is borrowed from the services.
    EditConfirmations::Inputs inputs;
    inputs.programShowsDelay = program().source == ProgramSource::editedDelay;
    inputs.programOnAir = programIsOnAir();
    inputs.programFrame = clocks.programFrame();
    inputs.rate = engine().frameRate;
    inputs.timeline = editListOf(services.get());
    return inputs;
}

void AppState::undoEdit() {
    const auto& engines = services.get();
    ProgramTimeline* edits = editListOf(engines);
    if (edits) {
        const auto target = edits->undoTarget();
        // Undoing a removal puts material back into Program, so this is the kind that may need a
        // question first. Other edits are undone directly.
        if (target && target->action.kind() == EditAction::Kind::remove) {
            // An end before the start is folded into an empty range: 200 and 180 give 200 to 200.
            const HalfOpenFrameRange range{target->sourceStart, std::max(target->sourceStart, target->sourceEnd)};
            if (auto question = EditConfirmations::putBack(putBackInputs(), range, UndoConfirmation::Undo{target->id},
                                                           target->reason)) {
                // Nothing has been undone at this point. The question carries the edit's id, and
                // `confirmUndoEdit` does the work if the operator agrees.
                delayEditsModel.undoConfirmation.set(std::move(question));
                return;
            }
        }
    }
    if (!engines) return;
    if (edits) {
        // Read before `undo()`, which changes what the list offers as its next undo target. The
        // copy is needed for the check that follows.
        const auto target = edits->undoTarget();
        edits->undo();
        // The edit list takes the removal back, but Program has passed it: nothing of it airs.
        if (target && target->action.kind() == EditAction::Kind::remove &&
            removalHasAired(*target, clocks.programFrame()))
            alertsModel.post(OperatorAlert::Severity::info, "That section has aired",
                             "Program has passed it: nothing of it goes back on air.");
    }
    engines->syncEditStatus();
}

void AppState::redoEdit() {
    const auto& engines = services.get();
    if (!engines) return;
    if (ProgramTimeline* edits = editListOf(engines)) {
        const auto target = edits->redoTarget();
        // The mirror image of undo: here it is a redone keep that puts material back and may raise
        // the question.
        if (target && target->action.kind() == EditAction::Kind::keep) {
            const HalfOpenFrameRange range{target->sourceStart, std::max(target->sourceStart, target->sourceEnd)};
            if (auto question = EditConfirmations::putBack(putBackInputs(), range, UndoConfirmation::Redo{target->id})) {
                delayEditsModel.undoConfirmation.set(std::move(question));
                return;
            }
        }
    }
    engines->redoEdit();
}

void AppState::restoreRemoval(HalfOpenFrameRange range) {
    const auto program = clocks.programFrame();
    // An unknown program frame is refused as well. The end is exclusive, so for a cut of 100 to
    // 150 the last chance is while Program shows 148; at 149 nothing is left.
    if (!program || ReplayRules::offsetFrame(*program, 1) >= range.upperBound) {
        alertsModel.post(OperatorAlert::Severity::info, "That cut has aired",
                         "Only what Program has not reached can be put back.");
        return;
    }
    // Drops the part Program has already shown. For a cut of 100 to 150 with Program at 120 this
    // gives 121 to 150; with Program at 80 the whole cut remains. Both the question and the
    // restore use this shortened range.
    const HalfOpenFrameRange ahead{std::max(range.lowerBound, *program + 1), range.upperBound};
    if (auto question = EditConfirmations::putBack(putBackInputs(), ahead,
                                                   UndoConfirmation::Restore{ahead.lowerBound, ahead.upperBound})) {
        delayEditsModel.undoConfirmation.set(std::move(question));
        return;
    }
    if (const auto& engines = services.get())
        engines->applyRestore(ahead.lowerBound, ahead.upperBound, EditConfirmations::restoreReason);
}

void AppState::confirmUndoEdit() {
    // A copy, so it survives the reset on the next line. The reset comes first because
    // `undoEdit()` and `redoEdit()` below may put up a new question, which a later reset would
    // wipe out.
    const auto pending = delayEditsModel.undoConfirmation();
    delayEditsModel.undoConfirmation.set(std::nullopt);
    const auto& engines = services.get();
    if (!engines) return;
    ProgramTimeline* edits = editListOf(engines);
    if (pending) {
        if (const auto* restore = std::get_if<UndoConfirmation::Restore>(&pending->kind)) {
            // A restore carries its own frames, so it does not depend on what the undo list holds
            // by now.
            engines->applyRestore(restore->from, restore->to, EditConfirmations::restoreReason);
            return;
        }
        // The edit list may have changed while the question was up (a KILL, another removal):
        // only the edit the operator agreed to is carried out; anything else is asked anew.
        if (const auto* redo = std::get_if<UndoConfirmation::Redo>(&pending->kind)) {
            const auto target = edits ? edits->redoTarget() : std::nullopt;
            // With a matching id the engines redo at once, without asking again. Otherwise the
            // member `redoEdit()` starts over with the current target and may ask about that one.
            if (target && target->id == redo->editID) engines->redoEdit();
            else redoEdit();
            return;
        }
        // The other two kinds have returned by now; `std::get` would throw for a kind not handled
        // above.
        const auto& undo = std::get<UndoConfirmation::Undo>(pending->kind);
        const auto target = edits ? edits->undoTarget() : std::nullopt;
        // A target that has disappeared is treated like a changed one: `undoEdit()` looks at the
        // list afresh.
        if (!target || target->id != undo.editID) {
            undoEdit();
            return;
        }
    }
    if (edits) edits->undo();
    engines->syncEditStatus();
}

// ---- Hold, KILL, emergency and fade.

void AppState::programHold() {
    // Does nothing when there is no delay engine.
    if (ProgramDelayEngine* delay = delayEngineOrNone()) delay->hold(HoldReason::operatorPause);
}

void AppState::kill(double seconds) {
    // Checked before the confirmation, so the operator is not asked about a KILL that has no
    // delayed program to work on.
    if (programDelay().state == ProgramDelayState::off()) {
        alertsModel.post(OperatorAlert::Severity::info, AlertTitles::programDelayIsOff, "KILL works on the delayed program.");
        return;
    }
    if (settings_->killRequiresConfirmation()) {
        // The requested length waits here until `confirmKill` picks it up; nothing is cut yet.
        delayEditsModel.killConfirmSeconds.set(seconds);
        return;
    }
    if (const auto& engines = services.get()) engines->killLast(seconds);
}

void AppState::confirmKill() {
    const auto pending = delayEditsModel.killConfirmSeconds();
    if (!pending) return;
    // Cleared before the cut, so a second confirmation finds nothing pending and does not cut
    // again.
    delayEditsModel.killConfirmSeconds.set(std::nullopt);
    if (const auto& engines = services.get()) engines->killLast(*pending);
}

void AppState::endStaleEmergency() {
    // With services the engines end the emergency; without them the model resets its own flag.
    if (const auto& engines = services.get()) engines->endStaleEmergency();
    else delayEditsModel.isEmergencyActive.set(false);
}

void AppState::toggleFadeToBlack() {
    // The engines do the toggling and return the resulting state, which the model stores instead
    // of flipping its own flag.
    if (const auto& engines = services.get())
        delayEditsModel.programFadedToBlack.set(engines->toggleFadeToBlack(settings_->fadeToBlackSeconds()));
}

// ---- Problem spots.

std::optional<double> AppState::airsInSeconds(int64_t frame) const {
    // Callers treat an empty result as having no airing time to show. The edit list goes in along
    // with the frames, and it may be null.
    return ProblemSpots::airsInSeconds(settings_->programDelayEnabled(), clocks.programFrame(), frame,
                                       editListOf(services.get()), engine().frameRate);
}

void AppState::flash(OperatorAlert alert) {
    // Taken before the move, after which `alert` can no longer be relied on for its id.
    const Uuid id = alert.id;
    alertsModel.append(std::move(alert));
    // Handles of alerts the list has already dropped have nothing left to remove.
    const auto& listed = alertsModel.alerts();
    std::erase_if(flashTimers_, [&](const auto& timer) {
        return std::none_of(listed.begin(), listed.end(), [&](const OperatorAlert& a) { return a.id == timer.first; });
    });
    // The list may not have kept the new alert, so this is checked after the append; without the
    // alert no timer is started.
    if (std::none_of(listed.begin(), listed.end(), [&](const OperatorAlert& a) { return a.id == id; })) return;
    // A scheduler set on the model takes precedence over the shared Qt one.
    MainScheduler& timers = scheduler ? *scheduler : QtMainScheduler::shared();
    // The handle lives with the model: once the model is gone the removal never runs.
    flashTimers_.emplace_back(id, timers.after(4.0, [this, id] { alertsModel.dismissAlert(id); }));
}

void AppState::markProblem() {
    // A copy, so the checks and the marker's fields all come from the same status.
    const EngineStatus status = engine();
    const auto live = clocks.liveFrame();
    // Each of these is needed further down: `live` and `seriesID` are dereferenced without another
    // test, and an open archive would mean the operator is not looking at the live recording.
    if (replayModel.archive() || !status.captureState.isActive() || !live || !status.seriesID) {
        postRefusal("Nothing is recording",
                    "A Problem marker marks the live recording. Start recording (Ctrl+Shift+R) first.");
        return;
    }
    const int64_t frame = ProblemSpots::markFrame(*live, clocks.oldestFrame(), status.frameRate);
    const ReplayRules::MarkerStyle style = ReplayRules::markerStyle(MarkerCategory::problem);
    ReplayMarker marker;
    marker.id = Uuid::random();
    marker.seriesID = *status.seriesID;
    marker.frame = frame;
    // The date is that of the marked frame, counted from the start of the series, not the moment
    // of the key press. The current time is the fallback when there is no start date or the frame
    // cannot be dated.
    marker.date = status.seriesStartDate
                      ? ReplayRules::frameDate(*status.seriesStartDate, frame, status.frameRate).value_or(std::chrono::system_clock::now())
                      : std::chrono::system_clock::now();
    marker.category = MarkerCategory::problem;
    marker.label = style.label;
    marker.colorHex = style.colorHex;
    // The insert and the sort form one mutation, which keeps the list ordered by frame: 100 and
    // 300 plus a new 200 become 100, 200, 300. The stable sort leaves markers on the same frame in
    // the order they were added.
    replayModel.markers.mutate([&](std::vector<ReplayMarker>& markers) {
        markers.push_back(marker);
        std::stable_sort(markers.begin(), markers.end(),
                         [](const ReplayMarker& a, const ReplayMarker& b) { return a.frame < b.frame; });
    });
    replayModel.selectedMarkerID.set(marker.id);
    log().notice(LogCategory::replay, [&] {
        return fmt::format("Problem marked at frame {} ({})", marker.frame, TimeFormatter::clock(marker.date));
    });
    // Comes after the mutation, so the services receive the list with the new marker in it.
    if (const auto& engines = services.get()) engines->markersChanged(replayModel.markers());
    // Without a delay there is no airing time to announce; the marker itself is already stored.
    if (!settings_->programDelayEnabled()) return;
    if (const auto seconds = airsInSeconds(frame))
        flash(OperatorAlert::make(OperatorAlert::Severity::info,
                                  "Problem marked \u00b7 airs in " + UIFormat::duration(*seconds),
                                  "Press N to go to it in Edit mode, then In, Out and Remove."));
}

const ProgramTimeline* AppState::programTimeline() const { return editListOf(services.get()); }

// `sources` holds plain pointers into the model's data, so it serves this one search and must not
// be kept. Without timeline data, gaps and waveforms keep their defaults and the markers remain.
std::vector<ProblemSpot> AppState::problemSpots(FrameRange in) const {
    ProblemSpots::Sources sources;
    const std::vector<ReplayMarker>& markers = replayModel.markers();
    sources.markers = &markers;
    if (timelineData) {
        sources.gaps = timelineData->gaps.get();
        sources.waveforms = timelineData->waveforms.get();
    }
    sources.rate = engine().frameRate;
    return ProblemSpots::find(sources, in);
}

void AppState::jumpToProblem(int direction) {
    // The sign gives the direction: positive looks ahead, negative looks back, and zero has no
    // meaning here.
    if (direction == 0) return;
    const auto live = clocks.liveFrame(), oldest = clocks.oldestFrame();
    // A live frame published before the oldest one leaves nothing to search either.
    if (replayModel.archive() || !live || !oldest || *live < *oldest) {
        postRefusal("Nothing recorded yet", "Problems are found in the live recording.");
        return;
    }
    const FrameRate rate = engine().frameRate;
    // Two seconds in frames, for example 50 at 25 frames per second. The alert text at the end
    // names the same 2 s, so the two must change together.
    const int64_t lead = ReplayRules::usableRate(rate).frames(2.0);
    const bool editMode = sidebar() != SidebarItem::replay && settings_->programDelayEnabled();
    // The search starts from the playhead the operator is working with. In edit mode that is the
    // edit cursor while reviewing, otherwise the program frame; outside edit mode it is the deck's
    // head. The live frame is the last resort in each case.
    int64_t head = *live;
    if (editMode) {
        const auto cursor = replayModel.isReviewing() ? editCursor() : std::nullopt;
        head = cursor ? *cursor : clocks.programFrame().value_or(*live);
    } else {
        head = deckHeadFrame().value_or(*live);
    }
    // `lead` goes into the search because a jump leaves the playhead that far before its spot.
    // After jumping to 1000 with a lead of 50 the head stands at 950, and a plain look ahead would
    // meet 1000 again.
    const auto spot = ProblemSpots::jumpTarget(problemSpots(FrameRange{*oldest, *live}), head, lead, direction);
    if (!spot) {
        postRefusal(direction > 0 ? "No problems ahead" : "No problems before this",
                    "Problems are Problem markers (P), places with no signal or skipped frames, and sound at full level.");
        return;
    }
    // Stays inside the recording: a spot at 30 with a lead of 50 and an oldest frame of 0 gives 0.
    const int64_t to = std::max(*oldest, ReplayRules::offsetFrame(spot->frame, -lead));
    // Edit mode moves the review playhead, and the other case moves the deck, matching where
    // `head` was read from.
    if (editMode) reviewSeek(to);
    else deckSeek(to);
    // Spots of other kinds have no marker behind them and leave the current selection alone.
    if (std::holds_alternative<ProblemSpot::Marker>(spot->kind)) {
        const auto& markers = replayModel.markers();
        // The spot is matched by frame and category; of two Problem markers on one frame, the
        // first in the list is selected.
        const auto marker = std::find_if(markers.begin(), markers.end(), [&](const ReplayMarker& m) {
            return m.frame == spot->frame && m.category == MarkerCategory::problem;
        });
        if (marker != markers.end()) replayModel.selectedMarkerID.set(marker->id);
    }
    std::string detail;
    // When there is no airing time but the delay is on and Program has a position, the spot is
    // reported as aired. Otherwise `detail` stays empty, and the next line then adds its sentence
    // without a leading space.
    if (const auto seconds = airsInSeconds(spot->frame)) detail = "Airs in " + UIFormat::duration(*seconds) + ".";
    else if (settings_->programDelayEnabled() && clocks.programFrame()) detail = "It has aired.";
    detail += detail.empty() ? "The playhead is 2 s before it." : " The playhead is 2 s before it.";
    flash(OperatorAlert::make(OperatorAlert::Severity::info, spot->title(rate), detail));
}

}  // namespace velmorant
