#pragma once
// The media item the operator cued in Preview.
#include <optional>
#include <string>

#include "base/Uuid.h"

namespace velmorant {

/// The media item cued in Preview.
struct MediaCue {
    Uuid assetID;
    /// The playlist it was cued from.
    std::optional<Uuid> playlistID;
    int itemIndex = 0;
    std::string name;
    bool isImage = false;
    bool operator==(const MediaCue&) const = default;
};

}  // namespace velmorant
