// The media preview: one playlist item loaded into the preview player, checked there (play,
// pause, seek) without touching Program; edited playlists reach both players; play or pause of
// the media on Program. Main thread.
#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "engine/EngineCoordinator.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"

namespace velmorant {

std::optional<MediaPlaylist> EngineCoordinator::previewCopy(const MediaPlaylist& playlist, int item) {
    if (item < 0 || size_t(item) >= playlist.items.size()) return std::nullopt;
    MediaPlaylist copy;
    copy.id = playlist.id;
    copy.name = playlist.name;
    copy.kind = playlist.kind;
    copy.transition = playlist.transition;
    copy.items = {playlist.items[size_t(item)]};
    copy.loopAll = false;
    copy.autoAdvance = false;
    copy.endAction = PlaylistEndAction::holdLastFrame;
    return copy;
}

void EngineCoordinator::stopMediaPreview() {
    // Runs on the player's queue after the stop, before anything queued later; the model's
    // frame store outlives the players.
    VideoFrameStore* store = &state_.mediaPreviewFrameStore;
    media_.previewPlayer->stop([store] { store->publish(std::nullopt); });
}

void EngineCoordinator::cueMediaInPreview(const MediaPlaylist& playlist, int item) {
    const std::optional<MediaPlaylist> copy = previewCopy(playlist, item);
    if (!copy) return;
    mediaProgram_.previewPlaylist = playlist;
    mediaProgram_.previewItemID = playlist.items[size_t(item)].id;
    stopMediaPreview();
    media_.previewPlayer->cue(*copy, 0, 0, false, true, nullptr);
}

void EngineCoordinator::clearMediaPreview() {
    mediaProgram_.previewPlaylist.reset();
    mediaProgram_.previewItemID.reset();
    state_.mediaPreviewCue.set(std::nullopt);
    stopMediaPreview();
}

void EngineCoordinator::recueMediaPreview(bool autoplay) {
    const auto& playlist = mediaProgram_.previewPlaylist;
    const auto& itemID = mediaProgram_.previewItemID;
    if (!playlist || !itemID) return;
    const std::optional<int> index = playlist->indexOfItem(*itemID);
    if (!index) return;
    media_.previewPlayer->cue(*previewCopy(*playlist, *index), 0, 0, autoplay, true, nullptr);
}

bool EngineCoordinator::previewIsVideo() const {
    if (!mediaProgram_.previewPlaylist) return false;
    const std::optional<MediaCue> cue = state_.mediaPreviewCue();
    return !cue || !cue->isImage;
}

void EngineCoordinator::previewMediaTogglePlay() {
    if (!previewIsVideo()) return;
    MediaPlayer& player = *media_.previewPlayer;
    const auto [status, position] = player.statusAndSeconds();
    if (status.ended || !status.assetID) {
        recueMediaPreview(true);
        return;
    }
    if (!status.isPlaying && status.duration > 0 && position >= status.duration - previewEndWindow) player.seek(0);
    if (status.isPlaying)
        player.pause();
    else
        player.play();
}

void EngineCoordinator::previewMediaSeek(double seconds) {
    if (!previewIsVideo()) return;
    MediaPlayer& player = *media_.previewPlayer;
    // Negative and not-a-number times go to the start.
    double to = seconds >= 0 ? seconds : 0;
    const double duration = player.status().duration;
    if (duration > 0 && duration < to) to = duration;
    player.seek(to);
}

void EngineCoordinator::playlistDidChange(const MediaPlaylist& playlist) {
    media_.mediaPlayer->playlistDidChange(playlist);
    auto& preview = mediaProgram_;
    if (!preview.previewPlaylist || preview.previewPlaylist->id != playlist.id) return;
    preview.previewPlaylist = playlist;
    const std::optional<MediaCue> cue = state_.mediaPreviewCue();
    if (preview.previewItemID) {
        if (const std::optional<int> index = playlist.indexOfItem(*preview.previewItemID)) {
            media_.previewPlayer->playlistDidChange(*previewCopy(playlist, *index));
            if (cue && cue->playlistID == playlist.id && cue->itemIndex != *index) {
                MediaCue moved = *cue;
                moved.itemIndex = *index;
                state_.mediaPreviewCue.set(moved);
            }
            return;
        }
    }
    if (cue && cue->playlistID == playlist.id) clearMediaPreview();
}

void EngineCoordinator::mediaTogglePlayPause() {
    cancelPendingTake();
    ProgramBus& bus = *program_.programBus;
    // The model's Program source follows through the bus's source-change handler.
    if (bus.current() != ProgramSource::media)
        bus.switchTo(ProgramSource::media, state_.settings().programTransition());
    MediaPlayer& player = *media_.mediaPlayer;
    if (player.status().isPlaying)
        player.pause();
    else
        player.play();
}

}  // namespace velmorant
