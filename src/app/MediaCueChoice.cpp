#include "app/MediaCueChoice.h"

#include <algorithm>

namespace velmorant::MediaCueChoice {

std::string cantPlayTitle(const std::string& assetName) { return "Can't play " + assetName; }

MediaPlaylist adHocCuePlaylist(const MediaAsset& asset, const TransitionStyle& programTransition) {
    MediaPlaylist playlist;
    playlist.id = Uuid::random();
    playlist.name = asset.name;
    playlist.kind = PlaylistKind::custom;
    playlist.loopAll = false;
    playlist.autoAdvance = false;
    playlist.transition = programTransition;
    playlist.endAction = PlaylistEndAction::holdLastFrame;
    playlist.items.clear();
    playlist.append(asset.id);
    return playlist;
}

namespace {

// The index of the item to cue in the stored playlist, or none for the ad-hoc one.
std::optional<int> storedIndex(const MediaPlaylist& playlist, const Uuid& assetID, int requested) {
    const auto& items = playlist.items;
    if (requested >= 0 && requested < static_cast<int>(items.size()) && items[requested].assetID == assetID)
        return requested;
    const auto holding =
        std::find_if(items.begin(), items.end(), [&](const PlaylistItem& item) { return item.assetID == assetID; });
    if (holding == items.end()) return std::nullopt;
    return static_cast<int>(holding - items.begin());
}

}  // namespace

Choice choose(const MediaAsset& asset, const std::optional<Uuid>& playlistID, int itemIndex,
              const std::vector<MediaPlaylist>& playlists, const TransitionStyle& programTransition) {
    const MediaCue base{asset.id, std::nullopt, 0, asset.name, asset.kind == MediaKind::image};
    if (playlistID) {
        const auto stored = std::find_if(playlists.begin(), playlists.end(),
                                         [&](const MediaPlaylist& playlist) { return playlist.id == *playlistID; });
        if (stored != playlists.end() && !stored->items.empty())
            if (const auto index = storedIndex(*stored, asset.id, itemIndex)) {
                MediaCue cue = base;
                cue.playlistID = playlistID;
                cue.itemIndex = *index;
                return {*stored, *index, cue};
            }
    }
    return {adHocCuePlaylist(asset, programTransition), 0, base};
}

}  // namespace velmorant::MediaCueChoice
