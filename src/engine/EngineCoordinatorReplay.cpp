// Replay: the show's replay engine of every series, its wiring to the Program bus and the
// switcher's replay input, its events, and the operator's transport (enter, play, pause, speed,
// step, seek, delayed live, range play, leaving replay). Every transport operation addresses the
// active engine: an opened earlier recording's, else the camera angle's, else the show's.
// Main thread; the engines' picture and sound callbacks stay on the engines' queues and touch
// only the bus, the replay input and the feeders.
#include <fmt/format.h>

#include "app/AppState.h"
#include "base/MainExecutor.h"
#include "capture/CaptureSession.h"
#include "delaychannel/DelayChannelService.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "engine/ReplaySoundGate.h"
#include "engine/Unowned.h"
#include "program/ProgramBus.h"
#include "recording/RecordingEngine.h"
#include "replay/FrameLocator.h"
#include "replay/ReplayAudioFeeder.h"
#include "replay/ReplayInputDevice.h"
#include "settings/AppSettings.h"

namespace velmorant {

std::function<std::optional<int64_t>()> EngineCoordinator::liveFrameProvider() const {
    return [session = std::weak_ptr<CaptureSession>(capture_.session)]() -> std::optional<int64_t> {
        const auto held = session.lock();
        const int64_t latest = held ? held->latestFrame() : -1;
        return latest < 0 ? std::nullopt : std::optional(latest);
    };
}

void EngineCoordinator::wireReplayEngine(ReplayEngine& engine, ConnectionBag& connections,
                                         std::shared_ptr<FrameSource> source, std::optional<AudioFormat> audio,
                                         const FrameRate& rate,
                                         std::function<void(EngineCoordinator&, const ReplayEngine::Event&)> events,
                                         std::shared_ptr<ReplayAudioFeeder>& feeder) {
    engine.setLiveFrameProvider(liveFrameProvider());
    const std::shared_ptr<ProgramBus> bus = program_.programBus;
    const std::shared_ptr<ReplayInputDevice> input = replayInput();
    connections.add(engine.connectOutput([bus, input](const DisplayFrame& frame) {
        bus->submitFrame(frame, ProgramSource::replay);
        input->deliver(frame);
    }));
    feeder = std::make_shared<ReplayAudioFeeder>(std::move(source));
    connections.add(feeder->connectOutput([bus, input](const CaptureAudioPacket& packet) {
        bus->submitAudio(packet, ProgramSource::replay);
        input->deliver(packet);
    }));
    connections.add(feeder->connectDiscontinuity([bus] { bus->markAudioDiscontinuity(ProgramSource::replay); }));
    // Replay sound is heard only at exactly normal speed; leaving it asks the feeder once to
    // start afresh. The flag belongs to the engine's queue.
    auto gate = std::make_shared<ReplaySoundGate>();
    connections.add(engine.connectFrameShown([feeder, gate, audio, rate](int64_t frame, double speed) {
        if (!audio) return;
        switch (gate->shown(speed)) {
        case ReplaySoundGate::Action::feed:
            feeder->feed(frame, rate, *audio);
            break;
        case ReplaySoundGate::Action::reset:
            feeder->requestReset();
            break;
        case ReplaySoundGate::Action::none:
            break;
        }
    }));
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    connections.add(engine.connectEvent([alive, main, events = std::move(events)](const ReplayEngine::Event& event) {
        main->post([alive, events, event] {
            if (auto self = alive.lock()) events(**self, event);
        });
    }));
}

void EngineCoordinator::buildReplayEngine(const RecordingSeries& series) {
    ReplayDelay& parts = replayDelay_;
    AppLog::shared().debug(LogCategory::replay, [&] {
        return fmt::format("buildReplayEngine for series {} (had engine: {}, mode {})",
                           series.id.toString().substr(0, 8), parts.replay ? "true" : "false",
                           toString(state_.replay().mode));
    });
    if (parts.replay) parts.replay->exitToLive();
    auto locator = std::make_shared<FrameLocator>(capture_.recorder);
    auto engine = ReplayEngine::create(locator, unowned(state_.replayFrameStore), series.format, environment_.playout);
    // The old engine's callbacks end before the new engine's begin.
    parts.replayConnections.clear();
    std::shared_ptr<ReplayAudioFeeder> feeder;
    wireReplayEngine(*engine, parts.replayConnections, capture_.recorder, series.audio, series.format.frameRate,
                     [](EngineCoordinator& self, const ReplayEngine::Event& event) { self.showEngineEvent(event); },
                     feeder);
    parts.audioFeeder = std::move(feeder);
    parts.locator = std::move(locator);
    parts.replay = std::move(engine);
    // A new series returns replay to live, unless an earlier recording is being replayed.
    if (!archiveReplayEngine() && state_.replay().mode != ProgramMode::live) leaveReplayAfterAnEvent();
    buildChannelTwo(series);
}

void EngineCoordinator::showEngineEvent(const ReplayEngine::Event& event) {
    switch (event.kind) {
    case ReplayEngine::Event::Kind::missingFrame:
        AppLog::shared().warning(LogCategory::replay, [&] {
            return fmt::format("Frame {} not available for replay", event.frame);
        });
        break;
    case ReplayEngine::Event::Kind::reachedOldest:
        state_.alertsModel.post(OperatorAlert::Severity::info, "Start of buffer", "");
        break;
    case ReplayEngine::Event::Kind::reachedLive:
        replayReachedLive();
        break;
    }
}

void EngineCoordinator::replayReachedLive() {
    if (state_.replayTileOnAir()) {
        // Leaving replay would pull the replay input's picture out from under Program.
        pause();
        state_.alertsModel.post(OperatorAlert::Severity::info, "Vazaro reached live",
                                "Cut to another input to take the replay off Program.");
    } else if (state_.settings().returnToLiveAtBufferEnd()) {
        leaveReplayAfterAnEvent();
    } else {
        state_.alertsModel.post(OperatorAlert::Severity::info, "Vazaro reached live", "");
    }
}

const std::shared_ptr<ReplayInputDevice>& EngineCoordinator::replayInput() {
    ReplayDelay& parts = replayDelay_;
    if (parts.replayInput) return parts.replayInput;
    parts.replayInput = std::make_shared<ReplayInputDevice>();
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    MainExecutor* main = environment_.mainExecutor;
    parts.replayInputConnections.add(parts.replayInput->connectShow([alive, main] {
        main->post([alive] {
            if (auto self = alive.lock()) (*self)->replayInputWentLive();
        });
    }));
    parts.replayInputConnections.add(parts.replayInput->connectHide([alive, main] {
        main->post([alive] {
            auto self = alive.lock();
            if (self && (*self)->state_.replay().isPlaying) (*self)->switcherCalls().pause();
        });
    }));
    return parts.replayInput;
}

ReplayEngine* EngineCoordinator::replay() { return replayDelay_.replay.get(); }

ReplayEngine* EngineCoordinator::activeReplay() {
    if (ReplayEngine* archive = archiveReplayEngine()) return archive;
    if (ReplayEngine* angle = angleReplayEngine()) return angle;
    return replayDelay_.replay.get();
}

ReplayEngine* EngineCoordinator::ensureReplayAvailable() {
    if (ReplayEngine* archive = archiveReplayEngine()) return archive;
    if (!replayDelay_.replay || !state_.clocks.availableRange()) {
        state_.alertsModel.post(OperatorAlert::Severity::info, "Nothing to replay yet",
                                "Start recording and wait for the first frames.");
        return nullptr;
    }
    if (ReplayEngine* angle = angleReplayEngine()) return angle;
    if (state_.settings().replayIncludesProgram()) return replayDelay_.replay.get();
    state_.alertsModel.post(OperatorAlert::Severity::info, "Nothing is recorded for replay",
                            "Turn on Record for Vazaro in an input's menu (its tile), or let replay play Program in "
                            "Settings › Recording.");
    return nullptr;
}

// ---- Transport.

void EngineCoordinator::enterReplayOn(ReplayEngine& engine) {
    state_.replay.mutate([](ReplayStatus& replay) {
        replay.mode = ProgramMode::replay;
        replay.speed = ReplaySpeed::normal;
    });
    engine.enterReplay(state_.replay().delayFrames, state_.settings().pauseOnEnterReplay());
}

bool EngineCoordinator::enterPausedAtLive() {
    ReplayEngine* engine = ensureReplayAvailable();
    if (!engine) return false;
    state_.replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::replay; });
    // Pausing at live freezes the live edge itself, not the replay delay behind it.
    engine->enterReplay(0, true);
    return true;
}

void EngineCoordinator::enterReplay() {
    chooseDefaultReplayAngle();
    if (ReplayEngine* engine = ensureReplayAvailable()) enterReplayOn(*engine);
}

void EngineCoordinator::play() {
    const ProgramMode mode = state_.replay().mode;
    if (mode == ProgramMode::delayedLive) return;
    if (mode == ProgramMode::live) {
        enterReplay();
        if (state_.replay().mode == ProgramMode::live) return;
    }
    if (ReplayEngine* engine = activeReplay()) engine->play();
}

void EngineCoordinator::pause() {
    if (state_.replay().mode != ProgramMode::live) {
        if (ReplayEngine* engine = activeReplay()) engine->pause();
        return;
    }
    enterPausedAtLive();
}

void EngineCoordinator::setSpeed(ReplaySpeed speed) {
    if (state_.replay().mode == ProgramMode::live) {
        enterReplay();
        if (state_.replay().mode == ProgramMode::live) return;
    }
    state_.replay.mutate([&](ReplayStatus& replay) { replay.speed = speed; });
    if (ReplayEngine* engine = activeReplay()) engine->setSpeed(rawValue(speed));
}

void EngineCoordinator::step(int64_t frames) {
    if (state_.replay().mode != ProgramMode::replay) {
        pause();
        if (state_.replay().mode == ProgramMode::live) return;
    }
    if (ReplayEngine* engine = activeReplay()) engine->step(frames);
}

void EngineCoordinator::seek(int64_t toFrame) {
    if (state_.replay().mode != ProgramMode::replay && !enterPausedAtLive()) return;
    if (ReplayEngine* engine = activeReplay()) engine->seek(toFrame);
}

void EngineCoordinator::enterDelayedLive() {
    if (archiveReplayEngine()) {
        const bool replayOnProgram = program_.programBus->current() == ProgramSource::replay;
        detachArchive();
        leaveReplay(replayOnProgram);
    }
    ReplayEngine* engine = ensureReplayAvailable();
    if (!engine) return;
    state_.replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::delayedLive; });
    engine->enterDelayedLive(state_.replay().delayFrames);
}

void EngineCoordinator::setDelay(int64_t frames) {
    if (replayDelay_.replay) replayDelay_.replay->setDelay(frames);
    if (ReplayEngine* angle = angleReplayEngine()) angle->setDelay(frames);
    if (ReplayEngine* archive = archiveReplayEngine()) archive->setDelay(frames);
}

void EngineCoordinator::playRange(int64_t from, int64_t to, bool loops) {
    ReplayEngine* engine = ensureReplayAvailable();
    if (!engine) return;
    if (state_.replay().mode != ProgramMode::replay) {
        engine->enter(from, true);
        state_.replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::replay; });
    }
    engine->play(from, to, loops);
    state_.replay.mutate([](ReplayStatus& replay) { replay.isPlaying = true; });
}

// ---- Leaving replay.

void EngineCoordinator::leaveReplayAfterAnEvent() {
    leaveReplay(program_.programBus->current() == ProgramSource::replay);
}

void EngineCoordinator::leaveReplay(bool restoringFeed) {
    // Closing an earlier recording starts the leave again once; a recording that will not
    // close is reported rather than retried for ever.
    for (int attempt = 0;; ++attempt) {
        cancelPendingTake();
        if (!archiveReplayEngine()) break;
        if (attempt > 0) {
            AppLog::shared().error(LogCategory::replay, [] {
                return std::string("The earlier recording did not close: replay of the show leaves it open");
            });
            break;
        }
        detachArchive();
    }
    ReplayDelay& parts = replayDelay_;
    if (parts.replay) parts.replay->exitToLive();
    if (ReplayEngine* angle = angleReplayEngine()) angle->exitToLive();
    if (parts.audioFeeder) parts.audioFeeder->requestReset();
    state_.replay.mutate([](ReplayStatus& replay) {
        replay.mode = ProgramMode::live;
        replay.isPlaying = false;
        replay.currentFrame.reset();
        replay.currentDate.reset();
        replay.offsetFromLiveSeconds = 0;
    });
    ClocksSnapshot clocks = state_.clocks.snapshot();
    clocks.replayFrame.reset();
    clocks.replayDate.reset();
    clocks.replayOffsetFromLiveSeconds = 0;
    state_.clocks.apply(clocks);
    if (!restoringFeed) return;
    const AppSettings& settings = state_.settings();
    const auto& returning = state_.delayEditsModel.returnToLiveProgress();
    ProgramSource feed = ProgramSource::live;
    if (!(returning && std::holds_alternative<ReturnToLiveState::AfterMedia>(returning->method)) &&
        settings.programDelayEnabled() && delayChannel_->engine())
        feed = ProgramSource::editedDelay;
    if (program_.programBus->current() == feed) return;
    setProgramSource(feed, settings.programTransition());
}

}  // namespace velmorant
