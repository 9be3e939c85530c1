#pragma once
// A playlist: an ordered list of assets the media player plays, its kind, loop and end rules,
// the three built-in playlists and the stored JSON form.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/PlaylistItem.h"
#include "program/TransitionStyle.h"

namespace velmorant {

enum class PlaylistKind { preShow, postShow, holding, custom };
/// "preShow", "postShow", "holding", "custom".
std::string_view toString(PlaylistKind kind);
/// Any text other than the four gives `custom`.
PlaylistKind playlistKindFromString(std::string_view text);

enum class PlaylistEndAction { holdLastFrame, backToDelay };
/// "holdLastFrame", "backToDelay".
std::string_view toString(PlaylistEndAction action);
/// Any text other than "backToDelay" gives `holdLastFrame`.
PlaylistEndAction playlistEndActionFromString(std::string_view text);

struct MediaPlaylist {
    Uuid id = Uuid::random();
    std::string name = "Playlist";
    PlaylistKind kind = PlaylistKind::custom;
    std::vector<PlaylistItem> items;
    /// After the last entry play starts again from the first; such a playlist never ends.
    bool loopAll = false;
    /// When an entry ends the next one plays; otherwise each entry holds.
    bool autoAdvance = true;
    TransitionStyle transition = TransitionStyle::cut();
    PlaylistEndAction endAction = PlaylistEndAction::holdLastFrame;

    bool operator==(const MediaPlaylist&) const = default;

    /// Indices (ascending) of the entries whose asset is in `assets` and not missing.
    std::vector<int> playableIndices(const std::map<Uuid, MediaAsset>& assets) const;
    /// The first playable index at or after `from`; else, when looping, the first playable one.
    std::optional<int> firstPlayableIndex(int from, const std::map<Uuid, MediaAsset>& assets) const;
    /// Running time in seconds: each entry's override, else its asset's duration less its in
    /// point (0 when that is negative, not a number, or the asset is unknown).
    double totalDuration(const std::map<Uuid, MediaAsset>& assets) const;
    /// The index of the entry whose own id is `itemID`.
    std::optional<int> indexOfItem(const Uuid& itemID) const;
    /// Adds an entry with a new id for the asset, with `duration` as its override.
    void append(const Uuid& assetID, std::optional<double> duration = std::nullopt);
    /// Removes the entries whose own id (not asset id) is in `itemIDs`.
    void remove(const std::set<Uuid>& itemIDs);

    /// Pre-show, holding, post-show.
    static const std::vector<MediaPlaylist>& builtIn();
    static const MediaPlaylist& preShow();
    static const MediaPlaylist& holding();
    static const MediaPlaylist& postShow();
};

/// A holding playlist is written as "kind" "custom" plus "role" "holding"; every field is written.
nlohmann::json toJson(const MediaPlaylist& playlist);
/// Missing keys take their defaults; a malformed "transition" gives cut, a malformed
/// "endAction" hold-last-frame, and a malformed "role" is ignored. A custom playlist with
/// "role" "holding", or with the built-in holding playlist's id, reads as holding. Throws
/// JsonDecodeError for a wrong type in "id", "name", "kind", "items", "loopAll" or "autoAdvance"
/// and for an entry that does not read.
MediaPlaylist mediaPlaylistFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::MediaPlaylist> {
    size_t operator()(const velmorant::MediaPlaylist& playlist) const noexcept;
};
