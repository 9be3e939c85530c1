// Replay: the replay transport service built over the recording and the Program bus, what the
// coordinator does on its engines' events, and the operator's transport (enter, play, pause,
// speed, step, seek, delayed live, range play, leaving replay). Every transport operation
// addresses the service's active engine: an opened earlier recording's, else the camera angle's,
// else the show's. Main thread.
#include <fmt/format.h>

#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/ReplayState.h"
#include "app/SwitchingState.h"
#include "capture/VideoFrameStore.h"
#include "capture/CaptureSession.h"
#include "delaychannel/DelayChannelService.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "recordingservice/RecordingService.h"
#include "engine/ModelReplayTransport.h"
#include "engine/Unowned.h"
#include "program/ProgramBus.h"
#include "recording/RecordingEngine.h"
#include "replay/AudioPlaybackEngine.h"
#include "replay/ReplayInputDevice.h"
#include "replayservice/ReplayTransportService.h"
#include "settings/AppSettings.h"
#include "audioservice/AudioMonitoringService.h"

namespace velmorant {

// Wires the replay transport service to the recorder, the Program bus and the model, then passes
// operator commands down to it and turns its engines' events into alerts and state changes.
// buildReplayTransport has to run first, because the commands and the leave dereference the
// service unchecked. Paths back to live meet in leaveReplay, which closes an earlier recording,
// returns the engines to live, clears the model and the clocks, and only on request puts a feed
// back on Program. The live frame provider holds the capture session weakly, so it never keeps an
// ended session alive.
std::function<std::optional<int64_t>()> EngineCoordinator::liveFrameProvider() const {
    return [session = std::weak_ptr<CaptureSession>(capture_.service->session())]() -> std::optional<int64_t> {
        const auto held = session.lock();
        // An ended session gives -1, which the next line turns into no frame, as it does any
        // negative number. Frame 0 is a valid answer.
        const int64_t latest = held ? held->latestFrame() : -1;
        return latest < 0 ? std::nullopt : std::optional(latest);
    };
}

// The capture and monitoring services and the Program bus must exist by now, since they are read
// while the dependencies are filled in. The host is made before the service, which receives it as
// a raw pointer; ownership stays with the coordinator.
void EngineCoordinator::buildReplayTransport() {
    ModelReplayTransport::Operations operations;
    operations.chooseDefaultAngle = [this] { chooseDefaultReplayAngle(); };
    operations.closeArchiveAndLeave = [this](bool restoringFeed) {
        // Detaching comes first so that leaveReplay normally finds no archive engine and gets
        // through its loop in one pass.
        detachArchive();
        leaveReplay(restoringFeed);
    };
    replayTransportHost_ = std::make_unique<ModelReplayTransport>(model_, std::move(operations));
    ReplayTransportService::Dependencies dependencies;
    dependencies.main = environment_.mainExecutor;
    dependencies.host = replayTransportHost_.get();
    dependencies.recording = capture_.service->recorder();
    dependencies.liveFrames = liveFrameProvider();
    dependencies.bus = program_.programBus;
    dependencies.replayPictures = unowned(model_.replayFrameStore);
    dependencies.reviewPictures = unowned(model_.reviewFrameStore);
    dependencies.sessionFolder = [recorder = capture_.service->recorder()](const Uuid& series) {
        return recorder->sessionDirectory(series);
    };
    dependencies.reviewSound =
        [player = monitoring_.service->headphonePlayer(AudioMonitoringService::HeadphonePlayer::review)](
            const CaptureAudioPacket& packet) {
            // Review sound that arrives while the headphone player is stopped is dropped, not
            // queued for later.
            if (player->running()) player->enqueue(packet);
        };
    dependencies.playout = environment_.playout;
    replayTransport_ = std::make_unique<ReplayTransportService>(std::move(dependencies));

    // Its events arrive on the main thread.
    ReplayTransportService& transport = *replayTransport_;
    replayTransportConnections_.add(transport.connectEngineEvent(
        [this](ReplayEngineKind kind, const ReplayEngine::Event& event) { replayEngineEvent(kind, event); }));
    replayTransportConnections_.add(
        transport.connectMarkersFailed([this](const std::string& failure) { markersSaved(failure); }));
    replayTransportConnections_.add(transport.connectInputShown([this] { replayInputWentLive(); }));
    replayTransportConnections_.add(transport.connectInputHidden([this] {
        // A replay that is already paused is left alone when its input is hidden.
        if (model_.replayState.replay().isPlaying) switcherCalls().pause();
    }));
}

void EngineCoordinator::replayEngineEvent(ReplayEngineKind kind, const ReplayEngine::Event& event) {
    switch (kind) {
    case ReplayEngineKind::show:
        showEngineEvent(event);
        break;
    case ReplayEngineKind::angle:
        angleEvent(event);
        break;
    case ReplayEngineKind::archive:
        archiveEvent(event);
        break;
    }
}

void EngineCoordinator::buildReplayEngine(const RecordingSeries& series) {
    // Logged before buildShow, so the engine and mode in the message are those the new series
    // found, not those it leaves behind.
    AppLog::shared().debug(LogCategory::replay, [&] {
        return fmt::format("buildReplayEngine for series {} (had engine: {}, mode {})",
                           series.id.toString().substr(0, 8), replayTransport_->show() ? "true" : "false",
                           toString(model_.replayState.replay().mode));
    });
    replayTransport_->buildShow(series);
    // A new series returns replay to live, unless an earlier recording is being replayed.
    if (!replayTransport_->archiveEngine() && model_.replayState.replay().mode != ProgramMode::live)
        leaveReplayAfterAnEvent();
    buildChannelTwo(series);
}

void EngineCoordinator::showEngineEvent(const ReplayEngine::Event& event) {
    switch (event.kind) {
    case ReplayEngine::Event::Kind::missingFrame:
        // A missing frame is only logged: no alert is posted, and the replay mode and Program
        // source are not changed here.
        AppLog::shared().warning(LogCategory::replay, [&] {
            return fmt::format("Frame {} not available for replay", event.frame);
        });
        break;
    case ReplayEngine::Event::Kind::reachedOldest:
        model_.alertsModel.post(OperatorAlert::Severity::info, "Start of buffer", "");
        break;
    case ReplayEngine::Event::Kind::reachedLive:
        replayReachedLive();
        break;
    }
}

// The tile on air is tested first, so it overrides the setting that returns to live at the
// buffer's end: replay pauses and stays entered. With neither the tile nor the setting, only the
// alert is posted.
void EngineCoordinator::replayReachedLive() {
    if (model_.switchingState.replayTileOnAir()) {
        // Leaving replay would pull the replay input's picture out from under Program.
        pause();
        model_.alertsModel.post(OperatorAlert::Severity::info, "Vazaro reached live",
                                "Cut to another input to take the replay off Program.");
    } else if (model_.settings.returnToLiveAtBufferEnd()) {
        leaveReplayAfterAnEvent();
    } else {
        model_.alertsModel.post(OperatorAlert::Severity::info, "Vazaro reached live", "");
    }
}

// Gives the show's engine even while an angle or an earlier recording is the active one. The
// result can be null.
ReplayEngine* EngineCoordinator::replay() { return replayTransport_->show(); }

// ---- Transport: the service's, on its active engine.

void EngineCoordinator::enterReplay() { replayTransport_->enterReplay(); }
// These calls add no checks of their own: a negative step or an out-of-range frame reaches the
// service as given.
void EngineCoordinator::play() { replayTransport_->play(); }
void EngineCoordinator::pause() { replayTransport_->pause(); }
void EngineCoordinator::setSpeed(ReplaySpeed speed) { replayTransport_->setSpeed(speed); }
void EngineCoordinator::step(int64_t frames) { replayTransport_->step(frames); }
void EngineCoordinator::seek(int64_t toFrame) { replayTransport_->seek(toFrame); }
void EngineCoordinator::enterDelayedLive() { replayTransport_->enterDelayedLive(); }
void EngineCoordinator::setDelay(int64_t frames) { replayTransport_->setDelay(frames); }
void EngineCoordinator::playRange(int64_t from, int64_t to, bool loops) { replayTransport_->playRange(from, to, loops); }

// ---- Leaving replay.

void EngineCoordinator::leaveReplayAfterAnEvent() {
    // Program is given a feed only if the bus itself shows replay. With live or media on the bus,
    // replay still ends but Program is not switched. The bus is read before the leave begins.
    leaveReplay(program_.programBus->current() == ProgramSource::replay);
}

void EngineCoordinator::leaveReplay(bool restoringFeed) {
    // Closing an earlier recording starts the leave again once; a recording that will not
    // close is reported rather than retried for ever.
    for (int attempt = 0;; ++attempt) {
        cancelPendingTake();
        if (!replayTransport_->archiveEngine()) break;
        // Pass 0 detaches an open recording; pass 1 either finds it gone or logs the error.
        // Detaching therefore happens at most once here, and the rest of the leave runs in both
        // cases.
        if (attempt > 0) {
            AppLog::shared().error(LogCategory::replay, [] {
                return std::string("The earlier recording did not close: replay of the show leaves it open");
            });
            break;
        }
        detachArchive();
    }
    replayTransport_->showAndAngleToLive();
    model_.replayState.replay.mutate([](ReplayStatus& replay) {
        replay.mode = ProgramMode::live;
        replay.isPlaying = false;
        replay.currentFrame.reset();
        replay.currentDate.reset();
        replay.offsetFromLiveSeconds = 0;
    });
    // The clocks carry their own copy of the replay position, which would otherwise still show the
    // last replayed frame. Starting from a snapshot keeps the other positions unchanged.
    ClocksSnapshot clocks = model_.clocks.snapshot();
    clocks.replayFrame.reset();
    clocks.replayDate.reset();
    clocks.replayOffsetFromLiveSeconds = 0;
    model_.clocks.apply(clocks);
    // Callers that pass false get the engines, model and clocks back at live while the choice of
    // Program feed stays with them.
    if (!restoringFeed) return;
    // Comes before the comparison with the bus below, so it also runs when the feed is already on
    // and the method returns early.
    takeReplayInputOffProgram();
    const AppSettings& settings = model_.settings;
    const auto& returning = model_.delayEditsModel.returnToLiveProgress();
    ProgramSource feed = ProgramSource::live;
    // The edited delay needs all three: no return to live after media in progress, the delay
    // enabled, and an engine present. Without the engine, setProgramSource would only post an
    // alert and leave replay on the bus. During an after-media return the feed stays live even
    // with the delay enabled, and the switch to live is what finishes that return.
    if (!(returning && std::holds_alternative<ReturnToLiveState::AfterMedia>(returning->method)) &&
        settings.programDelayEnabled() && delayChannel_->engine())
        feed = ProgramSource::editedDelay;
    // With the feed already on the bus, a further call would run the transition again and pause
    // Program media for nothing.
    if (program_.programBus->current() == feed) return;
    setProgramSource(feed, settings.programTransition());
}

}  // namespace velmorant
