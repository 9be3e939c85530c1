#pragma once
// What a media player publishes about the entry it plays.
#include <cstdint>
#include <optional>
#include <string>

#include "base/Uuid.h"

namespace velmorant {

struct MediaPlayerStatus {
    std::optional<Uuid> playlistID;
    std::optional<int> itemIndex;
    std::optional<Uuid> assetID;
    std::string assetName;
    bool isPlaying = false;
    /// Seconds within the entry from its in point; for a still, the time it has been held.
    double position = 0;
    /// The entry's playing time.
    double duration = 0;
    float volume = 1.0f;
    bool isMuted = false;
    bool isImage = false;
    /// The playlist has played out, or could not play.
    bool ended = false;
    /// The current entry, or the whole playlist, could not be played.
    bool unplayable = false;

    bool operator==(const MediaPlayerStatus&) const = default;
};

}  // namespace velmorant
