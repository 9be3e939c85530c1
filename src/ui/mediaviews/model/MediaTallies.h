#pragma once
// Whether an asset, or one entry of a playlist, is on Program, on air or cued in Preview, and the
// one order in which menus and lists show the library's playlists. Pure reads over plain values
// copied from the model, so the playlist views and the snapshot harness share them.
#include <optional>
#include <vector>

#include "base/Uuid.h"
#include "media/MediaPlayerStatus.h"
#include "media/MediaPlaylist.h"
#include "program/ProgramSource.h"

namespace velmorant {

enum class MediaCueTally { preview, onAir, program };

/// What the tallies read of the model.
struct MediaTallyInputs {
    ProgramSource programSource = ProgramSource::live;
    /// The Program media player.
    MediaPlayerStatus player;
    /// The media cued in Preview: asset, playlist (none for an asset cued alone) and index.
    struct Cue {
        Uuid assetID;
        std::optional<Uuid> playlistID;
        int itemIndex = 0;
    };
    std::optional<Cue> previewCue;
    bool programIsOnAir = false;
};

/// Empty, `program` or `onAir`, `preview` alone, or one of them then `preview`. Without a
/// playlist the asset is tallied from whatever playlist plays or is cued; with one, only that
/// playlist's entry at `itemIndex` (two missing indices match for Program, never for Preview).
/// An ended Program item has no Program tally.
std::vector<MediaCueTally> mediaTallies(const MediaTallyInputs& inputs, const Uuid& assetID,
                                        const std::optional<Uuid>& playlistID, std::optional<int> itemIndex);

namespace MediaPlaylistOrder {

/// The first Pre-Show, Holding and Post-Show playlists (in that order), then every custom one in
/// stored order; further playlists of a built-in kind are left out.
std::vector<MediaPlaylist> sorted(const std::vector<MediaPlaylist>& playlists);

}  // namespace MediaPlaylistOrder

}  // namespace velmorant
