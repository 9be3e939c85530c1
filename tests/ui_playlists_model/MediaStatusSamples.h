#pragma once
// The media status the Program media player's tests start from: the first of twelve items of a
// Pre-Show playlist, "Opening Titles", 95 s long at 80 % volume.
#include "base/Uuid.h"
#include "media/MediaStatus.h"

namespace velmorant {

inline MediaStatus loadedStatus(bool playing = false) {
    MediaStatus media;
    media.player.playlistID = Uuid::random();
    media.player.itemIndex = 0;
    media.player.assetName = "Opening Titles";
    media.player.isPlaying = playing;
    media.player.duration = 95;
    media.player.volume = 0.8f;
    media.playlistKind = PlaylistKind::preShow;
    media.itemCount = 12;
    return media;
}

}  // namespace velmorant
