// The main live stream: the service made for a preset, Go Live, the states the service reports
// and the alerts they raise, Reconnect, the connection test and End Stream.
//
// Every service is named by a generation number in its state reports; a report that reaches
// the main thread after its service was replaced or stopped changes nothing. A service is
// always stopped and taken off the Program clock before it is let go.
#include <variant>

#include "app/AppState.h"
#include "base/MainExecutor.h"
#include "delaychannel/DelayChannelService.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "engine/StreamAlerts.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "settings/AppSettings.h"
#include "streaming/StreamServiceFactory.h"
#include "streaming/StreamingService.h"

namespace velmorant {

std::shared_ptr<StreamingService> EngineCoordinator::makeStreamService(const StreamPreset& preset) {
    if (environment_.makeStreamService) return environment_.makeStreamService(preset);
    return velmorant::makeStreamService(preset, false, false);
}

EngineCoordinator::StreamSlot EngineCoordinator::makeStreamSlot(
    const StreamPreset& preset, std::function<void(EngineCoordinator&, uint64_t, const StreamState&)> report) {
    StreamSlot slot;
    slot.service = makeStreamService(preset);
    if (!slot.service) return slot;
    slot.generation = ++streams_.nextGeneration;
    // The listener holds neither the service nor the coordinator: it only posts the report.
    slot.listener = slot.service->connectStateChange(
        [hop = mainHop(), generation = slot.generation, report = std::move(report)](const StreamState& state) {
            hop([generation, report, state](EngineCoordinator& self) { report(self, generation, state); });
        });
    return slot;
}

void EngineCoordinator::dropStreamSlot(StreamSlot& slot) {
    slot.listener.disconnect();
    if (slot.service) slot.service->stop();
    slot.clock.disconnect();
    slot.service.reset();
    slot.generation = 0;
}

void EngineCoordinator::goLiveOnStream(const StreamPreset& preset, const std::string& streamKey, bool keepProgram) {
    if (shutDown_) return;
    if (streams_.main.service) {
        if (streams_.main.service->state().isActive()) return;
        dropStreamSlot(streams_.main);
    }
    streams_.warningWatch.reset();
    streams_.encoderRestartsSeen = 0;
    cancelPendingTake();

    if (!keepProgram) {
        if (state_.media().player.isPlaying && media().programPlayer()) media().programPlayer()->pause();
        const std::optional<ReturnToLiveState> returning = state_.delayEditsModel.returnToLiveProgress();
        const bool afterMedia = returning && std::holds_alternative<ReturnToLiveState::AfterMedia>(returning->method);
        const AppSettings& settings = state_.settings();
        const ProgramSource choice = !afterMedia && settings.programDelayEnabled() && delayChannel_->engine()
                                         ? ProgramSource::editedDelay
                                         : ProgramSource::live;
        if (program_.programBus->current() != choice) setProgramSource(choice, settings.goLiveTransition());
        state_.replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::live; });
    }

    streams_.main = makeStreamSlot(preset, [](EngineCoordinator& self, uint64_t generation, const StreamState& state) {
        self.streamStateChanged(generation, state);
    });
    streams_.startedAt.reset();
    streams_.startedAtSeconds.reset();
    streams_.lastStreamState = StreamState::offline();
    if (!streams_.main.service) return;
    streams_.main.clock = program_.programClock->connect(streams_.main.service);
    attachOnAirTap();
    streams_.main.service->start(preset, streamKey, state_.engine().format);
    AppLog::shared().notice(LogCategory::app, [&] { return StreamAlerts::goLiveLine(preset); });

    for (const Uuid& id : state_.settings().alsoStreamToPresetIDs())
        if (id != preset.id) startExtraStream(id);
}

void EngineCoordinator::streamStateChanged(uint64_t generation, const StreamState& state) {
    if (!streams_.main.service || streams_.main.generation != generation) return;
    state_.stream.mutate([&](StreamStatus& status) { status.state = state; });
    if (state.kind == StreamState::Kind::live && !streams_.startedAt) {
        streams_.startedAt = std::chrono::system_clock::now();
        streams_.startedAtSeconds = statusNow();
    }
    const StreamHealth health = streams_.main.service->health();
    if (auto alert = StreamAlerts::mainStream(state, streams_.lastStreamState, &health, streams_.startedAt.has_value()))
        state_.alertsModel.post(alert->severity, std::move(alert->title), std::move(alert->detail));
    streams_.lastStreamState = state;
}

void EngineCoordinator::reconnectStream() {
    if (!streams_.main.service) return;
    if (streams_.main.service->state().kind != StreamState::Kind::failed) {
        streams_.main.service->reconnect();
        return;
    }
    const std::optional<StreamPreset> preset = streams_.main.service->activePreset();
    if (!preset) return;
    const std::optional<std::string> key = storedStreamKey(&credentialStore(), *preset, state_.alertsModel);
    if (!key) return;
    // The failed service may still hold its encoder, its socket or a listening port.
    dropStreamSlot(streams_.main);
    goLiveOnStream(*preset, *key, false);
}

void EngineCoordinator::testStream(const StreamPreset& preset, const std::string& streamKey,
                                   std::function<void(std::optional<std::string>)> completion) {
    std::shared_ptr<StreamingService> service = makeStreamService(preset);
    MainExecutor* main = environment_.mainExecutor;
    if (!service) {
        if (completion)
            main->post([completion = std::move(completion)] { completion(std::string("Streaming is not available")); });
        return;
    }
    // The test holds its service until it ends; the service is let go on the main thread, never
    // on its own queue, where its shutdown could not wait for that queue.
    auto held = std::make_shared<std::shared_ptr<StreamingService>>(service);
    service->testConnection(preset, streamKey,
                            [held, main, completion = std::move(completion)](const StreamTestResult& result) {
                                if (completion) completion(result ? std::optional<std::string>(result->message())
                                                                  : std::nullopt);
                                main->post([held] { held->reset(); });
                            });
}

void EngineCoordinator::endStream() {
    if (!endStreamServices()) return;
    const AppSettings& settings = state_.settings();
    if (settings.autoStartPostShow()) {
        if (std::optional<MediaPlaylist> postShow = postShowPlaylist(); postShow && !postShow->items.empty())
            playPlaylist(*postShow, 0, postShow->transition, false);
    }
    if (settings.stopRecordingAfterStream()) stopCapture();
}

bool EngineCoordinator::endStreamServices() {
    std::vector<Uuid> extras;
    for (const auto& [id, slot] : streams_.extras) extras.push_back(id);
    for (const Uuid& id : extras) stopExtraStream(id);
    if (!streams_.main.service) return false;

    dropStreamSlot(streams_.main);
    streams_.startedAt.reset();
    streams_.startedAtSeconds.reset();
    state_.stream.mutate([](StreamStatus& status) { status.state = StreamState::offline(); });
    state_.stream.mutate([](StreamStatus& status) { status.health = StreamHealth{}; });
    state_.streamHealth.set(StreamHealth{});
    state_.stream.mutate([](StreamStatus& status) { status.durationSeconds = 0; });
    ClocksSnapshot clocks = state_.clocks.snapshot();
    clocks.streamElapsedSeconds = 0;
    state_.clocks.apply(clocks);
    AppLog::shared().notice(LogCategory::app, [] { return std::string("END STREAM"); });
    return true;
}

std::optional<MediaPlaylist> EngineCoordinator::postShowPlaylist() const {
    for (const MediaPlaylist& playlist : state_.mediaModel.mediaDocument().playlists)
        if (playlist.kind == PlaylistKind::postShow) return playlist;
    return std::nullopt;
}

}  // namespace velmorant
