// Edits on the delayed Program before they air: the operator's removals, restores, redo and
// kill of the last seconds, the automatic shortening of pauses while the delay is over its
// target, and the edit list's counters mirrored into the model. What has aired is never touched:
// requests are trimmed to the frames after the one on Program. Main thread.
#include <fmt/format.h>

#include "app/AppState.h"
#include "delaychannel/DelayChannelService.h"
#include "format/AlertTitles.h"
#include "delay/ProgramDelayEngine.h"
#include "delay/ProgramTimeline.h"
#include "diagnostics/AppLog.h"
#include "engine/DelayEditPlan.h"
#include "engine/EngineCoordinator.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"

namespace velmorant {

void EngineCoordinator::applyOperatorEdit(int64_t from, int64_t end, EditAction action, const std::string& reason) {
    EditDecision decision;
    decision.id = Uuid::random();
    decision.sourceStart = from;
    decision.sourceEnd = end;
    decision.action = std::move(action);
    decision.reason = reason;
    decision.createdAt = std::chrono::system_clock::now();
    decision.isAutomatic = false;
    delayChannel_->timeline()->apply(std::move(decision));
}

void EngineCoordinator::applyRemoval(int64_t from, int64_t to, const std::string& reason) {
    if (!delayChannel_->timeline() || !delayChannel_->engine()) return;
    const std::optional<int64_t> program = delayChannel_->engine()->status().programFrame;
    const int64_t live = liveFrame();
    const DelayEditPlan::Removal plan = DelayEditPlan::removal(from, to, program, live);
    if (plan.trimmedAired)
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Part of the selection has already aired",
                                "Removed from the current program frame onward.");
    if (plan.nothingLeft) {
        state_.alertsModel.post(OperatorAlert::Severity::info, "Nothing left to remove", "");
        return;
    }
    applyOperatorEdit(plan.from, plan.end, EditAction::remove(), reason);
    const ProgramTimeline& timeline = *delayChannel_->timeline();
    state_.programDelay.mutate([&](ProgramDelayStatus& status) {
        status.editCount = timeline.editCount();
        status.removedFrames = timeline.removedFrames();
        status.canUndo = true;
    });
    const double left = DelayEditPlan::delayLeftSeconds(plan, to, program, live, state_.engine().frameRate);
    const double minimum = state_.settings().minimumSafetySeconds();
    if (minimum > left)
        state_.alertsModel.post(OperatorAlert::Severity::warning, AlertTitles::programDelayLow,
                                fmt::format("Delay after this cut \u2248 {:.1f} s, minimum {:.0f} s. The program will "
                                            "hold at the safety line.",
                                            left, minimum));
}

int64_t EngineCoordinator::applyRestore(int64_t from, int64_t to, const std::string& reason) {
    if (!delayChannel_->timeline()) return 0;
    const std::optional<int64_t> program = delayChannel_->engine() ? delayChannel_->engine()->status().programFrame : std::nullopt;
    const int64_t start = DelayEditPlan::restoreStart(from, program);
    ProgramTimeline& timeline = *delayChannel_->timeline();
    if (start >= to || timeline.removedFrames(FrameRange{start, to - 1}) <= 0) return 0;
    const int64_t before = timeline.removedFrames();
    applyOperatorEdit(start, to, EditAction::keep(), reason);
    syncEditStatus();
    return before - timeline.removedFrames();
}

void EngineCoordinator::redoEdit() {
    std::optional<int64_t> notBefore;
    if (delayChannel_->engine()) {
        if (const auto program = delayChannel_->engine()->status().programFrame) notBefore = DelayEditPlan::plus(*program, 1);
    }
    const bool couldRedo = state_.programDelay().canRedo;
    const std::optional<EditDecision> redone = delayChannel_->timeline() ? delayChannel_->timeline()->redo(notBefore)
                                                                     : std::nullopt;
    if (!redone && couldRedo)
        state_.alertsModel.post(OperatorAlert::Severity::info, "Nothing to redo",
                                "That section has aired since it was undone.");
    syncEditStatus();
}

void EngineCoordinator::syncEditStatus() {
    const ProgramTimeline* timeline = delayChannel_->timeline();
    if (!timeline) return;
    const int64_t count = timeline->editCount();
    const int64_t removed = timeline->removedFrames();
    const bool canUndo = timeline->canUndo();
    const bool canRedo = timeline->canRedo();
    const ProgramDelayStatus& current = state_.programDelay();
    if (current.editCount == count && current.removedFrames == removed && current.canUndo == canUndo &&
        current.canRedo == canRedo)
        return;
    state_.programDelay.mutate([&](ProgramDelayStatus& status) {
        status.editCount = count;
        status.removedFrames = removed;
        status.canUndo = canUndo;
        status.canRedo = canRedo;
    });
}

void EngineCoordinator::killLast(double seconds) {
    if (!delayChannel_->timeline() || !delayChannel_->engine()) return;
    const int64_t live = liveFrame();
    const std::optional<HalfOpenFrameRange> span =
        DelayEditPlan::killSpan(seconds, state_.engine().frameRate, delayChannel_->engine()->status().programFrame, live);
    if (!span) return;
    const std::string reason = DelayEditPlan::killReason(seconds);
    applyOperatorEdit(span->lowerBound, span->upperBound, EditAction::remove(), reason);
    syncEditStatus();
    AppLog::shared().notice(LogCategory::replay, [&] {
        return fmt::format("KILL {} s: ISO {}\u2013{}", DelayEditPlan::wholeSeconds(seconds), span->lowerBound, live);
    });
}

void EngineCoordinator::catchUpAtPauses() {
    const AppSettings& settings = state_.settings();
    const auto& returning = state_.delayEditsModel.returnToLiveProgress();
    const bool catchingUp = returning && std::holds_alternative<ReturnToLiveState::CatchUp>(returning->method);
    if (!settings.catchUpAtPauses() && !catchingUp) return;
    if (state_.program().source != ProgramSource::editedDelay || !delayChannel_->engine() || !delayChannel_->timeline()) return;
    const ProgramDelayStatus status = delayChannel_->engine()->status();
    const int64_t live = liveFrame();
    if (status.state != ProgramDelayState::onAir() || !status.programFrame || live < 0) return;
    const FrameRate rate = state_.engine().frameRate;
    const int64_t target = catchingUp ? 0 : rate.frames(settings.programDelaySeconds());
    const int64_t excess = DelayEditPlan::minus(status.effectiveDelayFrames, target);
    if (!capture_.waveforms) return;
    ProgramTimeline& timeline = *delayChannel_->timeline();
    const std::vector<HalfOpenFrameRange> removals =
        DelayEditPlan::catchUpRemovals(*capture_.waveforms, timeline, *status.programFrame, live, excess, rate);
    int64_t total = 0;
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
    if (total < 1) return;
    syncEditStatus();
    AppLog::shared().notice(LogCategory::replay, [&] {
        return fmt::format("Delay catch-up: {:.1f} s of pauses shortened", rate.seconds(total));
    });
}

}  // namespace velmorant
