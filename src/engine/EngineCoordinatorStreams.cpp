// The main live stream as the streams service runs it, and what follows it here: Go Live
// brings Program to air first, the service's states and alerts reach the model, a failed
// stream is gone live on again, and End Stream starts the post-show and stops the recording
// when the settings ask for it.
#include <variant>

#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/ReplayState.h"
#include "app/StreamingState.h"
#include "app/FollowSnapshots.h"
#include "delaychannel/DelayChannelService.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "engine/ModelStreamsSettings.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"
#include "streamservice/StreamsService.h"

namespace velmorant {

void EngineCoordinator::buildStreams() {
    streams_.settings = std::make_unique<ModelStreamsSettings>(model_, folders_.credentialStore);
    streams_.service = StreamsService::create({environment_.mainExecutor, program_.programClock,
                                               streams_.settings.get(), environment_.makeStreamService,
                                               environment_.clock, folders_.presetDirectory,
                                               environment_.mode.testRun || environment_.mode.snapshotRun});
    StreamPresetStore* store = streams_.service->presetStore();
    if (store && store->readProblem())
        model_.alertsModel.post(
            OperatorAlert::Severity::warning, "Stream presets could not be read",
            *store->readProblem() + ". The built-in presets are used, and preset changes are not saved over the file.");
    model_.streamingState.streamPresets.set(store ? store->presets() : std::vector<StreamPreset>{});
    // All are emitted on the main thread, within the service's own calls and reports.
    streams_.connections.add(streams_.service->connectMainState([this](const StreamState& state) {
        model_.streamingState.stream.mutate([&](StreamStatus& status) { status.state = state; });
    }));
    streams_.connections.add(streams_.service->connectExtrasChanged([this] { publishExtraStreams(); }));
    streams_.connections.add(followAlerts(*streams_.service, model_.alertsModel));
}

std::shared_ptr<StreamingService> EngineCoordinator::makeStreamService(const StreamPreset& preset) {
    return streams_.service->makeService(preset);
}

void EngineCoordinator::goLiveOnStream(const StreamPreset& preset, const std::string& streamKey, bool keepProgram) {
    if (shutDown_) return;
    if (!streams_.service->makeWayForMainStream()) return;
    cancelPendingTake();

    if (!keepProgram) {
        if (model_.mediaState.media().player.isPlaying && media().programPlayer()) media().programPlayer()->pause();
        const std::optional<ReturnToLiveState> returning = model_.delayEditsModel.returnToLiveProgress();
        const bool afterMedia = returning && std::holds_alternative<ReturnToLiveState::AfterMedia>(returning->method);
        const AppSettings& settings = model_.settings;
        const ProgramSource choice = !afterMedia && settings.programDelayEnabled() && delayChannel_->engine()
                                         ? ProgramSource::editedDelay
                                         : ProgramSource::live;
        if (program_.programBus->current() != choice) setProgramSource(choice, settings.goLiveTransition());
        model_.replayState.replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::live; });
    }

    attachOnAirTap();
    streams_.service->startMainStream(preset, streamKey);
}

void EngineCoordinator::reconnectStream() {
    if (std::optional<StreamsService::Relaunch> relaunch = streams_.service->reconnectMainStream())
        goLiveOnStream(relaunch->preset, relaunch->streamKey, false);
}

void EngineCoordinator::testStream(const StreamPreset& preset, const std::string& streamKey,
                                   std::function<void(std::optional<std::string>)> completion) {
    streams_.service->testStream(preset, streamKey, std::move(completion));
}

void EngineCoordinator::endStream() {
    if (!endStreamServices()) return;
    const AppSettings& settings = model_.settings;
    if (settings.autoStartPostShow()) {
        if (std::optional<MediaPlaylist> postShow = postShowPlaylist(); postShow && !postShow->items.empty())
            playPlaylist(*postShow, 0, postShow->transition, false);
    }
    if (settings.stopRecordingAfterStream()) stopCapture();
}

bool EngineCoordinator::endStreamServices() {
    if (!streams_.service->endStreams()) return false;
    model_.streamingState.stream.mutate([](StreamStatus& status) { status.state = StreamState::offline(); });
    model_.streamingState.stream.mutate([](StreamStatus& status) { status.health = StreamHealth{}; });
    model_.streamingState.streamHealth.set(StreamHealth{});
    model_.streamingState.stream.mutate([](StreamStatus& status) { status.durationSeconds = 0; });
    ClocksSnapshot clocks = model_.clocks.snapshot();
    clocks.streamElapsedSeconds = 0;
    model_.clocks.apply(clocks);
    AppLog::shared().notice(LogCategory::app, [] { return std::string("END STREAM"); });
    return true;
}

std::optional<MediaPlaylist> EngineCoordinator::postShowPlaylist() const {
    for (const MediaPlaylist& playlist : model_.mediaModel.mediaDocument().playlists)
        if (playlist.kind == PlaylistKind::postShow) return playlist;
    return std::nullopt;
}

}  // namespace velmorant
