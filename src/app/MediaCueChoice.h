#pragma once
// What cueing an asset into the media preview puts there: the playlist and item the preview
// player loads and the cue the model shows, and the operator texts of a cue that cannot be
// made. Plain functions over the library's values; `AppState::cueMediaInPreview` carries them out.
#include <optional>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "media/MediaAsset.h"
#include "media/MediaCue.h"
#include "media/MediaPlaylist.h"
#include "program/TransitionStyle.h"

namespace velmorant::MediaCueChoice {

/// The alert of an asset id the library no longer holds (its detail is empty).
inline constexpr const char* unknownAssetTitle = "That media is no longer in the library";
/// "Can't play <name>".
std::string cantPlayTitle(const std::string& assetName);
inline constexpr const char* cantPlayDetail =
    "Its file was moved, renamed or is on a drive that isn't connected. Use Locate… in Media to find it.";

/// The one-item playlist that carries an asset cued outside a stored playlist; it goes to the
/// preview player only, never into the library.
MediaPlaylist adHocCuePlaylist(const MediaAsset& asset, const TransitionStyle& programTransition);

struct Choice {
    /// What the preview player loads, and the item in it.
    MediaPlaylist playlist;
    int itemIndex = 0;
    /// What the model shows as cued.
    MediaCue cue;
};

/// The requested playlist when `playlists` holds it with items: the requested item when it
/// shows the asset, else the first item that does; otherwise (no such playlist, an empty one,
/// or one without the asset) the ad-hoc playlist at item 0, cued without a playlist id.
Choice choose(const MediaAsset& asset, const std::optional<Uuid>& playlistID, int itemIndex,
              const std::vector<MediaPlaylist>& playlists, const TransitionStyle& programTransition);

}  // namespace velmorant::MediaCueChoice
