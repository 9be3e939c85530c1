// The media preview and the Program player's play and pause, as the façade passes them to the
// media service; the Program bus is the coordinator's. Main thread.
#include "engine/EngineCoordinator.h"
#include "mediaservice/MediaService.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"

namespace velmorant {

void EngineCoordinator::cueMediaInPreview(const MediaPlaylist& playlist, int item) {
    media_.service->cueInPreview(playlist, item);
}

void EngineCoordinator::clearMediaPreview() { media_.service->clearPreview(); }

bool EngineCoordinator::previewIsVideo() const { return media_.service->previewIsVideo(); }

void EngineCoordinator::previewMediaTogglePlay() { media_.service->previewTogglePlay(); }

void EngineCoordinator::previewMediaSeek(double seconds) { media_.service->previewSeek(seconds); }

void EngineCoordinator::playlistDidChange(const MediaPlaylist& playlist) { media_.service->playlistDidChange(playlist); }

void EngineCoordinator::mediaTogglePlayPause() {
    cancelPendingTake();
    ProgramBus& bus = *program_.programBus;
    // The model's Program source follows through the bus's source-change handler.
    if (bus.current() != ProgramSource::media) bus.switchTo(ProgramSource::media, model_.settings.programTransition());
    media_.service->toggleProgramPlayPause();
}

}  // namespace velmorant
