// Edits on the delayed Program before they air: the operator's removals, restores, redo and
// kill of the last seconds, and the automatic shortening of pauses while the delay is over its
// target. What has aired is never touched: requests are trimmed to the frames after the one on
// Program. The edit list's figures and the operator's alerts go out through the service's
// signals. Main thread.
#include <chrono>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "base/Uuid.h"
#include "delay/EditDecision.h"
#include "delay/ProgramDelayEngine.h"
#include "delay/ProgramTimeline.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/DelayChannelShow.h"
#include "delaychannel/DelayEditPlan.h"
#include "diagnostics/AppLog.h"
#include "format/AlertTitles.h"

namespace velmorant {

namespace {

// Four separate reads of the list, so the figures belong together only because the edits and this
// call share the main thread.
EditListFigures figuresOf(const ProgramTimeline& timeline) {
    EditListFigures figures;
    figures.editCount = timeline.editCount();
    figures.removedFrames = timeline.removedFrames();
    figures.canUndo = timeline.canUndo();
    figures.canRedo = timeline.canRedo();
    return figures;
}

}  // namespace

void DelayChannelService::tell(DelayChannelAlert::Severity severity, std::string title, std::string detail) {
    alert_.emit(DelayChannelAlert{severity, std::move(title), std::move(detail)});
}

// Callers check that there is an edit list, trim the range to what has not aired and tell the
// figures afterwards; nothing here does. `end` is the first frame left alone. The decision is
// marked as not automatic and goes through `apply`, unlike the pause catch-up's, which go through
// `applyAutomatic`.
void DelayChannelService::applyOperatorEdit(int64_t from, int64_t end, EditAction action, const std::string& reason) {
    EditDecision decision;
    decision.id = Uuid::random();
    decision.sourceStart = from;
    decision.sourceEnd = end;
    decision.action = std::move(action);
    decision.reason = reason;
    decision.createdAt = std::chrono::system_clock::now();
    decision.isAutomatic = false;
    timeline_->apply(std::move(decision));
}

void DelayChannelService::applyRemoval(int64_t from, int64_t to, const std::string& reason) {
    if (shutDown_ || !show_ || !timeline_ || !engine_) return;
    // The Program and live frames are read once, before the edit, and serve both the trimming and
    // the delay estimate below, so the two cannot disagree about where Program stood.
    const std::optional<int64_t> program = engine_->status().programFrame;
    const int64_t live = show_->liveFrame();
    const DelayEditPlan::Removal plan = DelayEditPlan::removal(from, to, program, live);
    if (plan.trimmedAired)
        tell(DelayChannelAlert::Severity::warning, "Part of the selection has already aired",
             "Removed from the current program frame onward.");
    // A selection that has wholly aired can be trimmed to nothing; returning here keeps an empty
    // decision out of the edit list.
    if (plan.nothingLeft) {
        tell(DelayChannelAlert::Severity::info, "Nothing left to remove", "");
        return;
    }
    applyOperatorEdit(plan.from, plan.end, EditAction::remove(), reason);
    syncEditStatus();
    const double left = DelayEditPlan::delayLeftSeconds(plan, to, program, live, show_->frameRate());
    const double minimum = configuration_.minimumSafetySeconds;
    // The cut is already in the list by now: the warning informs and does not prevent it. With a
    // minimum of 15 s, 12.4 s left warns, while exactly 15 s left does not.
    if (minimum > left)
        tell(DelayChannelAlert::Severity::warning, AlertTitles::programDelayLow,
             fmt::format("Delay after this cut \u2248 {:.1f} s, minimum {:.0f} s. The program will hold at the "
                         "safety line.",
                         left, minimum));
}

// The result is the drop in the list's total of removed frames, not the length asked for:
// restoring 100 frames of which 30 were removed gives 30. It works without an engine too; the
// start is then worked out with no Program frame.
int64_t DelayChannelService::applyRestore(int64_t from, int64_t to, const std::string& reason) {
    if (shutDown_ || !timeline_) return 0;
    const std::optional<int64_t> program = engine_ ? engine_->status().programFrame : std::nullopt;
    const int64_t start = DelayEditPlan::restoreStart(from, program);
    ProgramTimeline& timeline = *timeline_;
    // `to` is not included but `FrameRange` takes its last frame, so 100 to 130 asks about
    // 100…129. Testing `start >= to` first keeps that range from being reversed and `to - 1` from
    // overflowing. With nothing removed in the range, no keep decision is added.
    if (start >= to || timeline.removedFrames(FrameRange{start, to - 1}) <= 0) return 0;
    const int64_t before = timeline.removedFrames();
    applyOperatorEdit(start, to, EditAction::keep(), reason);
    syncEditStatus();
    return before - timeline.removedFrames();
}

void DelayChannelService::redoEdit() {
    if (shutDown_) return;
    // The first frame a redone edit may touch: with Program on 500 that is 501. It stays empty,
    // setting no limit, when there is no engine or no Program frame.
    std::optional<int64_t> notBefore;
    if (engine_) {
        if (const auto program = engine_->status().programFrame) notBefore = DelayEditPlan::plus(*program, 1);
    }
    // Read before the redo, which may change what the operator is shown. The alert below needs
    // both a redo on offer and none carried out, so asking for one when none was shown stays
    // silent.
    const bool couldRedo = show_ && show_->redoShown();
    const std::optional<EditDecision> redone = timeline_ ? timeline_->redo(notBefore) : std::nullopt;
    if (!redone && couldRedo)
        tell(DelayChannelAlert::Severity::info, "Nothing to redo", "That section has aired since it was undone.");
    // Told even when nothing was redone, so that a redo still on offer to the operator is brought
    // in line with the list.
    syncEditStatus();
}

void DelayChannelService::syncEditStatus() {
    if (shutDown_ || !timeline_) return;
    editFigures_.emit(figuresOf(*timeline_));
}

void DelayChannelService::killLast(double seconds) {
    if (shutDown_ || !show_ || !timeline_ || !engine_) return;
    const int64_t live = show_->liveFrame();
    const std::optional<HalfOpenFrameRange> span =
        DelayEditPlan::killSpan(seconds, show_->frameRate(), engine_->status().programFrame, live);
    // No span means nothing can be removed; unlike `applyRemoval`, this ends without an alert.
    if (!span) return;
    applyOperatorEdit(span->lowerBound, span->upperBound, EditAction::remove(), DelayEditPlan::killReason(seconds));
    syncEditStatus();
    AppLog::shared().notice(LogCategory::replay, [&] {
        return fmt::format("KILL {} s: ISO {}\u2013{}", DelayEditPlan::wholeSeconds(seconds), span->lowerBound, live);
    });
}

// Runs for the setting or for a catch-up return, which shortens pauses even with the setting off.
// `tick` has already checked `show_`, which is used here unchecked.
void DelayChannelService::catchUpAtPauses() {
    const std::optional<ReturnToLiveState::Method> returning = show_->returning();
    const bool catchingUp = returning && std::holds_alternative<ReturnToLiveState::CatchUp>(*returning);
    if (!configuration_.catchUpAtPauses && !catchingUp) return;
    if (!show_->programOnDelay() || !engine_ || !timeline_) return;
    const ProgramDelayStatus status = engine_->status();
    const int64_t live = show_->liveFrame();
    // Needs an engine on air with a known Program frame, and at least one recorded frame, since a
    // live frame of −1 means there is none yet.
    if (status.state != ProgramDelayState::onAir() || !status.programFrame || live < 0) return;
    const FrameRate rate = show_->frameRate();
    // Shortening pauses below the minimum would only hold Program at the safety line.
    const int64_t target = catchingUp ? 0 : aimFrames(rate);
    // How far the delay is over its target. At 900 frames with an aim of 750 it is 150; on a
    // catch-up return the target is 0, so all 900 count.
    const int64_t excess = DelayEditPlan::minus(status.effectiveDelayFrames, target);
    const WaveformStore* waveforms = show_->waveforms();
    if (!waveforms) return;
    ProgramTimeline& timeline = *timeline_;
    const std::vector<HalfOpenFrameRange> removals =
        DelayEditPlan::catchUpRemovals(*waveforms, timeline, *status.programFrame, live, excess, rate);
    int64_t total = 0;
    // The ranges were all planned from one reading of the list, before any was applied. Each
    // becomes its own decision, marked automatic to tell it from the operator's edits.
    for (const HalfOpenFrameRange& removal : removals) {
        EditDecision decision;
        decision.id = Uuid::random();
        decision.sourceStart = removal.lowerBound;
        decision.sourceEnd = removal.upperBound;
        decision.action = EditAction::remove();
        decision.reason = "Catch-up";
        decision.createdAt = std::chrono::system_clock::now();
        decision.isAutomatic = true;
        timeline.applyAutomatic(std::move(decision));
        total += removal.upperBound - removal.lowerBound;
    }
    // Most ticks may find no pause to shorten; they end here without telling figures or writing a
    // log line.
    if (total < 1) return;
    syncEditStatus();
    AppLog::shared().notice(LogCategory::replay, [&] {
        return fmt::format("Delay catch-up: {:.1f} s of pauses shortened", rate.seconds(total));
    });
}

}  // namespace velmorant
