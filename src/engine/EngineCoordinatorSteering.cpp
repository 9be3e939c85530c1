// The delayed Program's return to live and its switch: the status tick's delay step (the delay
// channel's own: the pause catch-up, the missing-frame watch and the speed steering, which
// tells when a catch-up return finishes), the return to live that ends with Program cut to the
// input and the delay switched off, the delay switch itself, a changed length or margin reaching
// the running engine, and Program's mute and fade to black. Main thread.
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "app/AppState.h"
#include "capture/CaptureSession.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/DelaySteering.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/RecordingService.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "replay/ReplayEngine.h"
#include "replayservice/ReplayTransportService.h"
#include "settings/AppSettings.h"
#include "streamservice/StreamsService.h"

namespace velmorant {

namespace {

bool isCatchUp(const std::optional<ReturnToLiveState>& returning) {
    return returning && std::holds_alternative<ReturnToLiveState::CatchUp>(returning->method);
}

}  // namespace

std::optional<ProgramDelayStatus> EngineCoordinator::delayStatus() const {
    if (!delayChannel_->engine()) return std::nullopt;
    return delayChannel_->engine()->status();
}

int64_t EngineCoordinator::liveFrame() const { return capture_.service->session() ? capture_.service->session()->latestFrame() : -1; }

void EngineCoordinator::cutProgramTo(ProgramSource source) {
    program_.programBus->switchTo(source, TransitionStyle::cut());
    state_.program.mutate([&](ProgramStatus& program) { program.source = source; });
}

void EngineCoordinator::tickDelay(double now) { delayChannel_->tick(now); }

void EngineCoordinator::startReturnToLive(double speedPercent) {
    const std::optional<ProgramDelayStatus> status = delayStatus();
    if (!status || status->state != ProgramDelayState::onAir()) return;
    if (program_.programBus->current() != ProgramSource::editedDelay || !state_.engine().format) return;
    const FrameRate rate = state_.engine().frameRate;
    const double startDelay = rate.seconds(status->effectiveDelayFrames);
    ReturnToLiveState progress;
    progress.method = ReturnToLiveState::CatchUp{speedPercent};
    progress.startDelaySeconds = startDelay;
    progress.startedAt = std::chrono::system_clock::now();
    state_.delayEditsModel.returnToLiveProgress.set(progress);
    delayChannel_->forgetReturnFinishing();
    delayChannel_->setSafetyOverride(0.2);
    delayChannel_->engine()->setSafety(currentSafety(rate));
    AppLog::shared().notice(LogCategory::replay, [&] {
        return fmt::format("Return to Live: catching up from {:.1f} s at {:.0f} %", startDelay, speedPercent + 100);
    });
}

void EngineCoordinator::armReturnToLiveAfterMedia() {
    const std::optional<ProgramDelayStatus> status = delayStatus();
    if (!state_.settings().programDelayEnabled() || !status || !state_.engine().format) return;
    ReturnToLiveState progress;
    progress.method = ReturnToLiveState::AfterMedia{};
    progress.startDelaySeconds = state_.engine().frameRate.seconds(status->effectiveDelayFrames);
    progress.startedAt = std::chrono::system_clock::now();
    state_.delayEditsModel.returnToLiveProgress.set(progress);
    AppLog::shared().notice(LogCategory::replay,
                            [] { return std::string("Return to Live: armed for the end of the Media on Program"); });
}

void EngineCoordinator::finishReturnToLive(const TransitionStyle& transition) {
    const FrameRate rate = state_.engine().frameRate;
    const std::optional<ProgramDelayStatus> status = delayStatus();
    const double skipped = status ? rate.seconds(status->effectiveDelayFrames) : 0;
    ProgramBus& bus = *program_.programBus;
    const bool wasOnDelay = bus.current() == ProgramSource::editedDelay;

    state_.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    delayChannel_->forgetReturnFinishing();
    delayChannel_->setSafetyOverride(std::nullopt);
    cancelPendingTake();

    if (bus.current() != ProgramSource::live) {
        pauseProgramMedia();
        bus.switchTo(ProgramSource::live, transition);
        state_.program.mutate([](ProgramStatus& program) { program.source = ProgramSource::live; });
    }
    delayChannel_->resetStageSpeed();
    if (delayChannel_->engine()) {
        delayChannel_->engine()->setPlaybackRate(1);
        delayChannel_->engine()->setSafety(currentSafety(rate));
    }
    state_.settings().programDelayEnabled.set(false);
    programDelayEnabledChanged();

    state_.alertsModel.post(OperatorAlert::Severity::info, "Program is Live",
                            DelaySteering::liveDetail(wasOnDelay, skipped));
    AppLog::shared().notice(LogCategory::replay, [&] {
        return fmt::format("Return to Live: Program is the input ({:.2f} s skipped)", wasOnDelay ? skipped : 0.0);
    });
}

void EngineCoordinator::cancelReturnToLive() {
    const std::optional<ReturnToLiveState> returning = state_.delayEditsModel.returnToLiveProgress();
    if (!returning) return;
    state_.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    delayChannel_->forgetReturnFinishing();
    const std::optional<ProgramDelayStatus> status = delayStatus();
    if (!isCatchUp(returning) || !status || !state_.engine().format) return;
    const FrameRate rate = state_.engine().frameRate;
    AppSettings& settings = state_.settings();
    const double current = rate.seconds(status->effectiveDelayFrames);
    const DelaySteering::Kept kept = DelaySteering::keptAfterCancel(current, settings.minimumSafetySeconds());
    settings.programDelaySeconds.set(kept.delaySeconds);
    delayChannel_->setSafetyOverride(kept.safetyOverride);
    delayChannel_->engine()->setSafety(currentSafety(rate));
    delayChannel_->engine()->setConfiguredDelay(rate.frames(settings.programDelaySeconds()), false);
    AppLog::shared().notice(LogCategory::replay,
                            [&] { return fmt::format("Return to Live stopped: staying {:.1f} s behind", current); });
}

void EngineCoordinator::programDelayEnabledChanged() {
    AppSettings& settings = state_.settings();
    ProgramBus& bus = *program_.programBus;
    if (settings.programDelayEnabled()) {
        const std::shared_ptr<const RecordingSeries> series = capture_.service->session() ? capture_.service->session()->series() : nullptr;
        if (series && delayChannel_->engine()) {
            const FrameRate rate = series->format.frameRate;
            if (delayChannel_->engine()->status().state == ProgramDelayState::off() && !delayChannel_->stoppedWithCapture()) {
                delayChannel_->engine()->setPlaybackRate(delayChannel_->speed());
                delayChannel_->engine()->setSafety(currentSafety(rate));
                delayChannel_->engine()->start(rate.frames(settings.programDelaySeconds()), !settings.programStartsWhenBuilt());
            }
            if (bus.current() == ProgramSource::live && settings.programStartsWhenBuilt()) {
                cancelPendingTake();
                cutProgramTo(ProgramSource::editedDelay);
            }
        }
        syncReplayInput();
        return;
    }

    // On air means a running stream service whose last report was live: a stale live state of a
    // service already gone does not hold the delay.
    if (state_.stream().state.kind == StreamState::Kind::live && streams_.service->holdsMainStream() &&
        bus.current() == ProgramSource::editedDelay) {
        // Viewers would see a jump: the delay stays until the stream ends or Program returns to
        // live by catching up.
        settings.programDelayEnabled.set(true);
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Delay stays on while streaming",
                                "Use Return to Live (Ctrl+Alt+L) to bring Program to Live without a jump, or end the "
                                "stream first.");
        syncReplayInput();
        return;
    }
    if (state_.delayEditsModel.isEmergencyActive()) clearEmergency();
    state_.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    delayChannel_->setSafetyOverride(std::nullopt);
    if (delayChannel_->engine()) delayChannel_->engine()->stop();
    if (ReplayEngine* review = replayTransport_->review()) review->exitToLive();
    state_.replayModel.isReviewing.set(false);
    if (bus.current() == ProgramSource::editedDelay) {
        cancelPendingTake();
        cutProgramTo(ProgramSource::live);
    }
    syncReplayInput();
}

void EngineCoordinator::programDelaySettingsChanged() {
    if (!state_.engine().format) return;
    delayChannel_->applyDelayLength(state_.engine().frameRate);
}

void EngineCoordinator::setProgramMuted(bool muted) {
    program_.programClock->setMuted(muted);
    AppLog::shared().notice(LogCategory::audio,
                            [&] { return std::string(muted ? "Program audio muted" : "Program audio on"); });
}

bool EngineCoordinator::toggleFadeToBlack(double seconds) {
    const bool toBlack = program_.programClock->toggleFadeToBlack(seconds, statusNow());
    AppLog::shared().notice(LogCategory::ui, [&] {
        // Whole seconds keep one decimal place ("1.0"); others as many as they need ("0.25").
        const std::string figure = seconds == std::trunc(seconds) && std::isfinite(seconds)
                                       ? fmt::format("{:.1f}", seconds)
                                       : fmt::format("{}", seconds);
        return fmt::format("Program: {} ({} s)", toBlack ? "fade to black" : "fade up from black", figure);
    });
    return toBlack;
}

}  // namespace velmorant
