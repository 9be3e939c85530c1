#pragma once
// The Program media status the status tick publishes: the player's status with the figures of
// the playlist it plays.
#include <optional>

#include "media/MediaStatus.h"
#include "media/MediaPlaylist.h"

namespace velmorant {

/// `previous` with `player`, `kind` and the figures of `playlist` (none when the player lost
/// its playlist: the name and the item count stay, nothing follows, the last frame is held).
MediaStatus mediaStatusFigures(MediaStatus previous, const MediaPlayerStatus& player, std::optional<PlaylistKind> kind,
                               const MediaPlaylist* playlist);

}  // namespace velmorant
