// The delayed Program's return to live and its switch: the status tick's delay step (the delay
// channel's own: the pause catch-up, the missing-frame watch and the speed steering, which
// tells when a catch-up return finishes), the return to live (run beside the delay channel,
// reading and telling the show through the host answered here), the delay switch itself, a
// changed length or margin reaching the running engine, and Program's mute and fade to black.
// Main thread.
#include <cmath>

#include <fmt/format.h>

#include "app/AlertsModel.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/StreamingState.h"
#include "capture/CaptureSession.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/ReturnToLive.h"
#include "delaychannel/ReturnToLiveHost.h"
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

int64_t EngineCoordinator::liveFrame() const { return capture_.service->session() ? capture_.service->session()->latestFrame() : -1; }

void EngineCoordinator::cutProgramTo(ProgramSource source) {
    program_.programBus->switchTo(source, TransitionStyle::cut());
    model_.programState.showSource(source);
}

std::shared_ptr<ReturnToLiveHost> EngineCoordinator::makeReturnToLiveHost() {
    // Called on the main thread by the coordinator's own delay channel and operations; the
    // return goes before the channel and the coordinator's state.
    class Host final : public ReturnToLiveHost {
    public:
        explicit Host(EngineCoordinator& coordinator) : coordinator_(coordinator), model_(coordinator.model_) {}

        FrameRate frameRate() const override { return model_.recordingState.engine().frameRate; }
        bool formatKnown() const override { return model_.recordingState.engine().format.has_value(); }
        bool delayEnabled() const override { return model_.settings.programDelayEnabled(); }
        double minimumSafetySeconds() const override { return model_.settings.minimumSafetySeconds(); }
        double delaySeconds() const override { return model_.settings.programDelaySeconds(); }
        void setDelaySeconds(double seconds) override { model_.settings.programDelaySeconds.set(seconds); }

        std::optional<ReturnToLiveState> progress() const override {
            return model_.delayEditsModel.returnToLiveProgress();
        }
        void setProgress(const std::optional<ReturnToLiveState>& progress) override {
            model_.delayEditsModel.returnToLiveProgress.set(progress);
        }
        void markFinishing() override {
            model_.delayEditsModel.returnToLiveProgress.mutate([](std::optional<ReturnToLiveState>& progress) {
                if (progress) progress->finishing = true;
            });
        }
        void programShows(ProgramSource source) override { model_.programState.showSource(source); }
        void inform(const std::string& title, const std::string& detail) override {
            model_.alertsModel.post(OperatorAlert::Severity::info, title, detail);
        }

        void cancelPendingTake() override { coordinator_.cancelPendingTake(); }
        void pauseProgramMedia() override { coordinator_.pauseProgramMedia(); }
        void switchDelayOff() override {
            model_.settings.programDelayEnabled.set(false);
            coordinator_.programDelayEnabledChanged();
        }

    private:
        EngineCoordinator& coordinator_;
        EngineModelLink model_;
    };
    return std::make_shared<Host>(*this);
}

void EngineCoordinator::startReturnToLive(double speedPercent) { returnToLive_->start(speedPercent); }

void EngineCoordinator::armReturnToLiveAfterMedia() { returnToLive_->armAfterMedia(); }

void EngineCoordinator::finishReturnToLive(const TransitionStyle& transition) { returnToLive_->finish(transition); }

void EngineCoordinator::cancelReturnToLive() { returnToLive_->cancel(); }

void EngineCoordinator::programDelayEnabledChanged() {
    AppSettings& settings = model_.settings;
    ProgramBus& bus = *program_.programBus;
    if (settings.programDelayEnabled()) {
        const std::shared_ptr<const RecordingSeries> series = capture_.service->session() ? capture_.service->session()->series() : nullptr;
        if (series && delayChannel_->engine()) {
            const FrameRate rate = series->format.frameRate;
            if (delayChannel_->engine()->status().state == ProgramDelayState::off() && !delayChannel_->stoppedWithCapture()) {
                delayChannel_->engine()->setPlaybackRate(delayChannel_->speed());
                delayChannel_->engine()->setSafety(delayChannel_->safety(rate));
                delayChannel_->startEngine(rate, !settings.programStartsWhenBuilt());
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
    if (model_.streamingState.stream().state.kind == StreamState::Kind::live && streams_.service->holdsMainStream() &&
        bus.current() == ProgramSource::editedDelay) {
        // Viewers would see a jump: the delay stays until the stream ends or Program returns to
        // live by catching up.
        settings.programDelayEnabled.set(true);
        model_.alertsModel.post(OperatorAlert::Severity::warning, "Delay stays on while streaming",
                                "Use Return to Live (Ctrl+Alt+L) to bring Program to Live without a jump, or end the "
                                "stream first.");
        syncReplayInput();
        return;
    }
    if (model_.delayEditsModel.isEmergencyActive()) clearEmergency();
    model_.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    delayChannel_->setSafetyOverride(std::nullopt);
    if (delayChannel_->engine()) delayChannel_->engine()->stop();
    if (ReplayEngine* review = replayTransport_->review()) review->exitToLive();
    model_.replayModel.isReviewing.set(false);
    if (bus.current() == ProgramSource::editedDelay) {
        cancelPendingTake();
        cutProgramTo(ProgramSource::live);
    }
    syncReplayInput();
}

void EngineCoordinator::programDelaySettingsChanged() {
    if (!model_.recordingState.engine().format) return;
    delayChannel_->applyDelayLength(model_.recordingState.engine().frameRate);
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
