#pragma once
// What Program's media player shows of itself and of the playlist it plays.
#include <optional>
#include <string>

#include "media/MediaPlayerStatus.h"
#include "media/MediaPlaylist.h"

namespace velmorant {

/// The Program media player and the playlist the coordinator last started on it.
struct MediaStatus {
    MediaPlayerStatus player;
    std::optional<PlaylistKind> playlistKind;
    std::string playlistName;
    int itemCount = 0;
    PlaylistEndAction endAction = PlaylistEndAction::holdLastFrame;
    bool hasNextItem = false;
    bool autoAdvances = false;
    bool itemLoops = false;
    bool operator==(const MediaStatus&) const = default;
};

}  // namespace velmorant
