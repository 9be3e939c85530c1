/*
 * Turns a source id into the playlist a media input plays, and tells whether it loops. The asset
 * map is asked first, so an id found there is not looked up as a playlist, even when its asset is
 * missing. Both paths then meet the same check for emptiness and the same loop override. Nothing
 * is kept between calls.
 */
#include "switcherservice/MediaInputSources.h"

namespace velmorant {

MediaPlaylist singleAssetPlaylist(const MediaAsset& asset) {
    MediaPlaylist playlist;
    playlist.name = asset.name;
    playlist.kind = PlaylistKind::custom;
    playlist.loopAll = false;
    playlist.autoAdvance = true;
    playlist.transition = TransitionStyle::cut();
    playlist.endAction = PlaylistEndAction::holdLastFrame;
    // An image gets an explicit length because it has no end of its own; other kinds pass none.
    playlist.append(asset.id, asset.kind == MediaKind::image ? std::optional(mediaImageSeconds) : std::nullopt);
    return playlist;
}

std::optional<MediaPlaylist> mediaSourcePlaylist(const Uuid& sourceID, const MediaInputSources& sources,
                                                 const MediaInputOptions& options) {
    const std::map<Uuid, MediaAsset> assets = sources.assetsByID();
    MediaPlaylist playlist;
    if (const auto asset = assets.find(sourceID); asset != assets.end()) {
        if (asset->second.missing) return std::nullopt;
        playlist = singleAssetPlaylist(asset->second);
    } else {
        auto stored = sources.playlist(sourceID);
        if (!stored) return std::nullopt;
        playlist = std::move(*stored);
        // Filters the copy just moved out, by asset id, so entries that stay keep their order.
        std::erase_if(playlist.items, [&](const PlaylistItem& item) {
            const auto found = assets.find(item.assetID);
            return found == assets.end() || found->second.missing;
        });
    }
    if (playlist.items.empty()) return std::nullopt;
    if (options.loops) playlist.loopAll = *options.loops;
    return playlist;
}

bool mediaSourceLoops(const Uuid& sourceID, const MediaInputSources& sources, const MediaInputOptions& options) {
    const auto stored = options.loops ? std::nullopt : sources.playlist(sourceID);
    return mediaInputLoops(options, stored ? std::optional(stored->loopAll) : std::nullopt);
}

}  // namespace velmorant
