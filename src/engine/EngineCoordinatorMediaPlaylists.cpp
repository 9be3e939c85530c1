// Playlists on Program: starting one from its first playable item (the media service says where
// it starts; the replay desk, the bus and the model are the coordinator's), and what the
// coordinator reads of the media service. Main thread.
#include "app/AlertsModel.h"
#include "app/ProgramState.h"
#include "app/ReplayState.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "program/ProgramBus.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

void EngineCoordinator::playPlaylist(const MediaPlaylist& playlist, int startAt, const TransitionStyle& transition,
                                     bool keepsReplayDesk) {
    MediaService& media = *media_.service;
    const MediaService::PlaylistStart start = media.playlistStart(playlist, startAt);
    if (!start.index) {
        model_.alertsModel.post(OperatorAlert::Severity::warning, "Can't play " + playlist.name, start.refusal);
        AppLog::shared().warning(LogCategory::ui, [&] { return "Not playing " + playlist.name + ": nothing playable"; });
        return;
    }
    cancelPendingTake();
    ProgramBus& bus = *program_.programBus;
    if (!keepsReplayDesk || bus.current() == ProgramSource::replay) {
        replayTransport_->showAndAngleToLive();
        model_.replayState.replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::live; });
    }
    media.beginOnProgram(playlist);
    // The bus shows a source's remembered picture when it switches to it: media that is not on
    // Program yet must not flash its old picture first.
    if (bus.current() != ProgramSource::media) bus.forgetLastFrame(ProgramSource::media);
    bus.switchTo(ProgramSource::media, transition);
    model_.programState.showSource(ProgramSource::media);
    media.playOnProgram(playlist, *start.index);
}

std::optional<PlaylistKind> EngineCoordinator::currentPlaylistKind() const {
    return media_.service->currentPlaylistKind();
}

void EngineCoordinator::setCurrentPlaylistKind(std::optional<PlaylistKind> kind) {
    media_.service->setCurrentPlaylistKind(kind);
}

}  // namespace velmorant
