#pragma once
// One entry of a playlist: an asset to play, with its own length, loop, transition and in point.
#include <optional>

#include <nlohmann/json.hpp>

#include "base/Uuid.h"
#include "program/TransitionStyle.h"

namespace velmorant {

struct PlaylistItem {
    /// Identity of the entry (the same asset may appear several times).
    Uuid id = Uuid::random();
    Uuid assetID;
    /// Seconds the entry plays, in place of the asset's duration.
    std::optional<double> durationOverride;
    bool loop = false;
    /// Stored with the entry; the player goes from entry to entry by cuts.
    std::optional<TransitionStyle> transition;
    /// Seconds into the file where the entry starts.
    std::optional<double> inPoint;

    bool operator==(const PlaylistItem&) const = default;
};

/// Absent optional fields are left out.
nlohmann::json toJson(const PlaylistItem& item);
/// "assetID" is required; any error in a present key throws JsonDecodeError.
PlaylistItem playlistItemFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::PlaylistItem> {
    size_t operator()(const velmorant::PlaylistItem& item) const noexcept;
};
