#pragma once
// What the media service shows of its players at one moment: an immutable value, replaced as a
// whole whenever a part of it changes.
#include "media/MediaPlayerStatus.h"
#include "media/MediaStatus.h"

namespace velmorant {

struct MediaSnapshot {
    /// The Program player with the figures of the playlist it plays.
    MediaStatus program;
    /// The preview player.
    MediaPlayerStatus preview;

    bool operator==(const MediaSnapshot&) const = default;
};

}  // namespace velmorant
