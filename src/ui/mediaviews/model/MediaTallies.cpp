/*
 * Works out tallies and the playlist order from the values passed in and keeps no state between
 * calls. Program is tested before Preview, and each adds at most one entry, which fixes the order
 * of the result.
 */
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant {

std::vector<MediaCueTally> mediaTallies(const MediaTallyInputs& in, const Uuid& assetID,
                                        const std::optional<Uuid>& playlistID, std::optional<int> itemIndex) {
    std::vector<MediaCueTally> tallies;
    const MediaPlayerStatus& p = in.player;
    // The player's asset counts only while Program's source is media; a loaded player behind
    // another source gives no tally.
    if (in.programSource == ProgramSource::media && p.assetID == assetID && !p.ended &&
        (!playlistID || (p.playlistID == playlistID && p.itemIndex == itemIndex)))
        tallies.push_back(in.programIsOnAir ? MediaCueTally::onAir : MediaCueTally::program);
    if (const auto& c = in.previewCue; c && c->assetID == assetID &&
                                       (!playlistID || (c->playlistID == playlistID && itemIndex &&
                                                        c->itemIndex == *itemIndex)))
        tallies.push_back(MediaCueTally::preview);
    return tallies;
}

namespace MediaPlaylistOrder {

std::vector<MediaPlaylist> sorted(const std::vector<MediaPlaylist>& playlists) {
    std::vector<MediaPlaylist> result;
    // Each built-in kind stops at its first match. Stored as custom C, holding A, holding B,
    // pre-show P, the list becomes P, A, C.
    for (PlaylistKind kind : {PlaylistKind::preShow, PlaylistKind::holding, PlaylistKind::postShow})
        for (const MediaPlaylist& playlist : playlists)
            if (playlist.kind == kind) {
                result.push_back(playlist);
                break;
            }
    for (const MediaPlaylist& playlist : playlists)
        if (playlist.kind == PlaylistKind::custom) result.push_back(playlist);
    return result;
}

}  // namespace MediaPlaylistOrder

}  // namespace velmorant
