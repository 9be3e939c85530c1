/*
 * Turns differences between two readings of the model into actions. modelChanged() schedules
 * changed(), which compares fresh values with the last* fields, updates the flags in the shared
 * DeckCue, lets checkCue() put a ready delay on Program and stores the values for the next
 * comparison. The free functions for the menus write or read the same cue flag, so a manual switch
 * and the automatic take agree. A separate timer runs guardRunningDelay(), which may raise the
 * recording buffer; restoreOperatorBuffer() undoes that from changed() when a new series appears,
 * or from start() when nothing records.
 */
#include "control/DeckProgramWatcher.h"

#include <algorithm>

#include "control/DeckCue.h"
#include "control/DeckState.h"
#include "control/DeckTake.h"
#include "format/UIFormat.h"
#include "program/ProgramSourceName.h"

namespace velmorant {

namespace {

// The slot owns the watcher of the process. It is empty before start() and after stop(), so
// callers of current() must expect null.
std::unique_ptr<DeckProgramWatcher>& currentWatcher() {
    static std::unique_ptr<DeckProgramWatcher> watcher;
    return watcher;
}

bool isHold(const ProgramDelayState& state, HoldReason reason) { return state == ProgramDelayState::hold(reason); }

}  // namespace

void setProgramSourceManually(DeckModel& model, ProgramSource source) {
    const DeckValues values = model.values();
    const bool liveOrMedia = values.programSource == ProgramSource::live || values.programSource == ProgramSource::media;
    // Only this case becomes a cue. If the delay is not building, or Program shows some other
    // source, the request goes straight to the model's action.
    if (source == ProgramSource::editedDelay && delayIsBuilding(values) && liveOrMedia) {
        DeckCue::shared().delayCued.set(true);
        postDelayCuedNote(model);
        return;
    }
    model.actions().setProgramSource(source, std::nullopt);
    // The values are read again because the action may have armed a take instead of switching. An
    // empty pending source also differs from `source`, so a switch that went through at once drops
    // the cue.
    if (model.values().pendingProgramSource != source) DeckCue::shared().delayCued.set(false);
}

void dropDelayCueForManualPlaylist(const DeckValues& values, size_t itemCount) {
    // A playlist without items leaves the cue alone, and so does one started while media is
    // already on Program, where the delay can still follow the media.
    if (itemCount > 0 && values.programSource != ProgramSource::media) DeckCue::shared().delayCued.set(false);
}

// The build is checked before the cue flag, so a cue that is still set while nothing builds gives
// no menu entry.
std::optional<std::string> delayCueMenuTitle(const DeckValues& values) {
    if (!values.delayBuild) return std::nullopt;
    if (values.programSource != ProgramSource::live && values.programSource != ProgramSource::media) return std::nullopt;
    if (DeckCue::shared().delayCued()) return "Cancel Delay Cue";
    return "Cue Delay \u00B7 in " + UIFormat::delay(secondsLeftToBuild(*values.delayBuild));
}

std::string delayCueMenuHelp(const DeckValues& values) {
    if (DeckCue::shared().delayCued()) return "Cancel Cue. Delay will not take Program when it is ready.";
    return "Cue Delay. Delay takes Program as soon as the delay is ready; " + programSourceName(values.programSource) +
           " stays on Program until then.";
}

DeckProgramWatcher* DeckProgramWatcher::current() { return currentWatcher().get(); }

DeckProgramWatcher& DeckProgramWatcher::start(std::weak_ptr<ProgramWatchModel> model, MainScheduler& scheduler) {
    // The arguments of a second call are ignored, so a different model is not adopted until stop()
    // has emptied the slot.
    if (DeckProgramWatcher* watcher = current()) return *watcher;
    currentWatcher() = std::make_unique<DeckProgramWatcher>(std::move(model), scheduler);
    DeckProgramWatcher& watcher = *currentWatcher();
    if (const std::shared_ptr<ProgramWatchModel> state = watcher.model_.lock()) {
        const DeckValues values = state->deck().values();
        // The restore comes before the guard for the configured delay. The other way round, the
        // guard's own raise could be taken for an operator's change and the restore skipped.
        if (!values.captureRunning) watcher.restoreOperatorBuffer();
        if (values.programDelayEnabled)
            if (std::optional<std::string> raised = state->guardBufferForDelay(values.programDelaySeconds))
                state->deck().appendAlert(Uuid::random(), false, "Recording buffer raised", std::move(*raised));
    }
    // The check holds the watcher only through the process's slot: once stopped, it ends.
    watcher.guardWork_ = scheduler.every(guardInterval, [] {
        if (DeckProgramWatcher* running = current()) running->guardRunningDelay();
    });
    return watcher;
}

void DeckProgramWatcher::stop() { currentWatcher().reset(); }

DeckProgramWatcher::DeckProgramWatcher(std::weak_ptr<ProgramWatchModel> model, MainScheduler& scheduler)
    : model_(std::move(model)), scheduler_(scheduler) {
    // The present state becomes the baseline, so the first changed() does not treat a delay that
    // is already on air, or a running capture, as newly begun.
    if (const std::shared_ptr<ProgramWatchModel> state = model_.lock()) {
        const DeckValues values = state->deck().values();
        lastDelayState_ = values.delayState;
        lastSource_ = values.programSource;
        lastCapturing_ = values.captureRunning;
        lastPreview_ = previewSource(values);
        lastSeriesID_ = state->seriesID();
    }
    DeckCue& cue = DeckCue::shared();
    // A change of these two flags also leads to changed(). This lets a cue set after the delay
    // became ready, or a build that has just settled, be acted on without any change in the model.
    delayCued_ = cue.delayCued.connect([this](const bool&) { modelChanged(); });
    settlingBuild_ = cue.settlingBuild.connect([this](const bool&) { modelChanged(); });
}

DeckProgramWatcher::~DeckProgramWatcher() = default;

void DeckProgramWatcher::modelChanged() {
    if (scheduled_) return;
    scheduled_ = true;
    changeWork_ = scheduler_.after(0, [this] {
        // The handle of the work running now is kept until the next burst: letting go of it
        // inside its own run would tear down the timer that is calling.
        spentChangeWork_ = std::move(changeWork_);
        // Cleared before changed() runs, so a change made during that run schedules a further pass
        // instead of being lost.
        scheduled_ = false;
        changed();
    });
}

void DeckProgramWatcher::changed() {
    const std::shared_ptr<ProgramWatchModel> state = model_.lock();
    if (!state) return;
    DeckModel& deck = state->deck();
    DeckCue& cue = DeckCue::shared();
    // The whole pass compares this one snapshot. Values that the pass itself alters are therefore
    // seen as changes by the next pass.
    const DeckValues values = deck.values();
    const ProgramDelayState d = values.delayState;
    const ProgramSource s = values.programSource;
    const bool c = values.captureRunning;
    const ProgramSource p = previewSource(values);

    // An armed take for a source Preview no longer shows is dropped.
    if (p != lastPreview_ && values.pendingProgramSource && *values.pendingProgramSource != p)
        deck.setPendingProgramSource(std::nullopt);

    // Entering on air or the safety hold means the build is complete, and its flags are cleared
    // unless the build is still settling. A pending change of the minimum alone is applied first,
    // because the test for it reads the flags cleared below.
    if ((d == ProgramDelayState::onAir() && !(lastDelayState_ == ProgramDelayState::onAir())) ||
        (isHold(d, HoldReason::safety) && !(lastDelayState_ == d))) {
        if (!cue.settlingBuild()) {
            if (cue.delayChangePending() && cue.minimumOnlyChange())
                state->applyMinimumSafetyKeepingRunningDelay(state->minimumSafetySeconds());
            cue.holdInterruptedBuild.set(false);
            cue.delayChangePending.set(false);
            cue.minimumOnlyChange.set(false);
        }
    } else if (d == ProgramDelayState::off() && !(lastDelayState_ == ProgramDelayState::off())) {
        cue.reset();
    } else if (isHold(d, HoldReason::waitingForFrames) && !(lastDelayState_ == d)) {
        cue.settlingBuild.set(false);
        cue.holdInterruptedBuild.set(false);
    }

    // Runs after the flag updates above, which it depends on, and also when the delay state is
    // unchanged, since the cue or the settling flag may be what changed.
    checkCue(*state, d, !(d == lastDelayState_));

    if (s != lastSource_) {
        // Media on Program keeps the cue, because the delay can take over from media as well as
        // from the live input.
        if (s != ProgramSource::media) cue.delayCued.set(false);
        // Read again, since checkCue() may already have dropped the armed take.
        const DeckValues now = deck.values();
        if (now.pendingProgramSource && *now.pendingProgramSource != s) deck.setPendingProgramSource(std::nullopt);
    }
    if (lastCapturing_ && !c) {
        cue.delayCued.set(false);
        cue.holdInterruptedBuild.set(false);
        raiseAnnounced_ = false;
        capWarned_ = false;
    }
    if (const std::optional<Uuid> series = state->seriesID(); series != lastSeriesID_) {
        // The end of a series is only remembered. The buffer is put back when another series
        // appears, so the footage of the finished one is not cut short.
        lastSeriesID_ = series;
        if (series) restoreOperatorBuffer();
    }
    if (isHold(d, HoldReason::operatorPause) && !(lastDelayState_ == d)) raiseAnnounced_ = false;
    // Must come before the last* fields are updated, because it compares against them to see what
    // has just changed.
    endStaleEmergency(*state, d, c);

    lastDelayState_ = d;
    lastSource_ = s;
    lastCapturing_ = c;
    lastPreview_ = p;
}

void DeckProgramWatcher::checkCue(ProgramWatchModel& state, const ProgramDelayState& d, bool entered) {
    DeckCue& cue = DeckCue::shared();
    if (!cue.delayCued()) return;
    DeckModel& deck = state.deck();
    if (isHold(d, HoldReason::operatorPause) || isHold(d, HoldReason::emergency)) {
        // A pause or emergency hold drops the cue only on entry, and not when it interrupted a
        // build or a delay change is pending. A cue set later during the hold therefore survives
        // and waits.
        if (entered && !cue.holdInterruptedBuild() && !cue.delayChangePending()) cue.delayCued.set(false);
        return;
    }
    if (d == ProgramDelayState::off()) {
        cue.delayCued.set(false);
        return;
    }
    // In the remaining states, such as building or waiting for frames, the cue stays set and a
    // later pass tries again.
    if (!(d == ProgramDelayState::onAir()) && !isHold(d, HoldReason::safety)) return;
    if (cue.settlingBuild()) return;

    // The delay is ready: it takes Program.
    cue.delayCued.set(false);
    const DeckValues values = deck.values();
    // With the delay already on Program there is nothing to switch, and only the alert is posted.
    if (values.programSource != ProgramSource::editedDelay) {
        if (values.pendingProgramSource) deck.setPendingProgramSource(std::nullopt);
        std::optional<TransitionStyle> transition;
        // Only a holding playlist supplies its own transition; otherwise none is passed to the
        // action.
        if (state.holdingPlaylistOnProgram()) transition = state.holdingPlaylistTransition();
        deck.actions().setProgramSource(ProgramSource::editedDelay, transition);
    }
    const Uuid id = Uuid::random();
    deck.appendAlert(id, false, "Delay ready", "Delay is on Program.");
    std::erase_if(dismissals_, [](const Dismissal& dismissal) { return *dismissal.done; });
    // The callback marks itself as done rather than removing its entry, which would destroy the
    // timer that is calling it. It captures the model weakly and no pointer to the watcher.
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<ProgramWatchModel> model = model_;
    dismissals_.push_back({scheduler_.after(readyAlertSeconds,
                                            [model, id, done] {
                                                *done = true;
                                                if (const auto alive = model.lock()) alive->dismissAlert(id);
                                            }),
                           done});
}

void DeckProgramWatcher::endStaleEmergency(ProgramWatchModel& state, const ProgramDelayState& d, bool capturing) {
    if (!state.deck().values().isEmergencyActive) return;
    // An emergency ends when the delay starts waiting for frames anew. With the delay off, it ends
    // when the delay has just gone off or capture has just started or stopped, and whether capture
    // runs selects the call.
    if (isHold(d, HoldReason::waitingForFrames) && !(lastDelayState_ == d)) {
        state.endStaleEmergency();
    } else if (d == ProgramDelayState::off() &&
               (!(lastDelayState_ == ProgramDelayState::off()) || capturing != lastCapturing_)) {
        if (capturing)
            state.endStaleEmergency();
        else
            state.clearEmergency();
    }
}

void DeckProgramWatcher::guardRunningDelay() {
    const std::shared_ptr<ProgramWatchModel> state = model_.lock();
    if (!state) return;
    const DeckValues values = state->deck().values();
    if (!values.programDelayEnabled || !values.captureRunning) return;
    const double delay = values.programDelaySeconds;
    const std::optional<double> running = state->runningDelaySeconds();
    if (!running) return;
    // Viewers are no further behind than the configured delay, so the episode is over. Both alerts
    // may appear again in the next one.
    if (!(*running > delay)) {
        raiseAnnounced_ = false;
        capWarned_ = false;
        return;
    }
    const double buffer = state->bufferDurationSeconds();
    const std::optional<double> need = state->guardedBufferSeconds(*running, buffer);
    if (!need) return;
    // The ceiling is the largest preset, or more if the configured delay itself needs more. With a
    // preset limit of 600, a configured need of 400 and a running need of 900, the target is 600.
    const double ceiling = std::max(state->largestBufferPreset(), state->guardedBufferSeconds(delay, 0).value_or(0));
    const double target = std::min(ceiling, *need);

    if (target > buffer) {
        // Only the first raise records the operator's value. Going from 300 to 450 and then to 600
        // keeps 300 here, while raisedBuffer_ follows the latest target.
        if (!operatorBuffer_) operatorBuffer_ = buffer;
        raisedBuffer_ = target;
        // Saved before the buffer changes. If the process ends in between, the next start finds a
        // buffer that differs from the stored raise and leaves it alone.
        saveOperatorBuffer(*state);
        state->setBufferDuration(target);
        if (!raiseAnnounced_) {
            raiseAnnounced_ = true;
            std::string detail = "Raised to " + UIFormat::seconds(target) +
                                 " for this recording so the held delay keeps its footage. It goes back to " +
                                 UIFormat::seconds(*operatorBuffer_) +
                                 " when the next recording starts, so this recording's footage is kept until then.";
            const std::optional<std::string> advice = state->delayDiskAdvice(*running);
            if (advice) detail += " " + *advice;
            state->deck().appendAlert(Uuid::random(), advice.has_value(), "Recording buffer raised", std::move(detail));
        }
    }
    // Checked apart from the raise: with a need of 900 and a ceiling of 600, a buffer already at
    // 600 is not raised, yet the warning is still due once.
    if (*need > ceiling && !capWarned_) {
        capWarned_ = true;
        state->deck().appendAlert(
            Uuid::random(), true, "Delay longer than the recording buffer",
            "Viewers are " + UIFormat::delay(*running) + " behind and the recording buffer stops at " +
                UIFormat::seconds(ceiling) +
                ". Footage older than that is not kept, so Program can lose footage it has not aired. Resume "
                "Program (H), or Remove or Kill footage ahead of Program to catch up.");
    }
}

void DeckProgramWatcher::saveOperatorBuffer(ProgramWatchModel& state) {
    // The two values are stored as a pair or not at all, so calling this after both were reset
    // removes the keys.
    const bool both = operatorBuffer_ && raisedBuffer_;
    state.storeDouble(bufferBeforeRaiseKey, both ? operatorBuffer_ : std::nullopt);
    state.storeDouble(raisedBufferKey, both ? raisedBuffer_ : std::nullopt);
}

void DeckProgramWatcher::loadOperatorBuffer(const ProgramWatchModel& state) {
    // A raise known in memory wins over the stored one, and half a stored pair is ignored.
    if (operatorBuffer_) return;
    const std::optional<double> before = state.storedDouble(bufferBeforeRaiseKey);
    const std::optional<double> raised = state.storedDouble(raisedBufferKey);
    if (!before || !raised) return;
    operatorBuffer_ = before;
    raisedBuffer_ = raised;
}

void DeckProgramWatcher::restoreOperatorBuffer() {
    const std::shared_ptr<ProgramWatchModel> state = model_.lock();
    if (!state) return;
    loadOperatorBuffer(*state);
    if (operatorBuffer_ && raisedBuffer_) {
        const double buffer = state->bufferDurationSeconds();
        // The operator changed the buffer since the raise: that value stays.
        if (buffer == *raisedBuffer_) {
            // The operator's value is lifted again if the configured delay needs more: with 300
            // before the raise and 450 needed, 450 is set; if 300 suffices, 300 returns.
            double value = *operatorBuffer_;
            const DeckValues values = state->deck().values();
            if (values.programDelayEnabled)
                if (const std::optional<double> guarded =
                        state->guardedBufferSeconds(values.programDelaySeconds, *operatorBuffer_))
                    value = *guarded;
            if (value != buffer) state->setBufferDuration(value);
        }
    }
    // The raise is forgotten even when the operator's own change was kept, so an old value cannot
    // come back at a later recording.
    operatorBuffer_.reset();
    raisedBuffer_.reset();
    raiseAnnounced_ = false;
    capWarned_ = false;
    saveOperatorBuffer(*state);
}

}  // namespace velmorant
