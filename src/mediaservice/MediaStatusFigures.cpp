/*
 * Starts from the previously published status and overwrites what the player and its playlist
 * settle now, so an untouched field keeps its last value.
 */
#include "mediaservice/MediaStatusFigures.h"

namespace velmorant {

MediaStatus mediaStatusFigures(MediaStatus media, const MediaPlayerStatus& player, std::optional<PlaylistKind> kind,
                               const MediaPlaylist* playlist) {
    media.player = player;
    media.playlistKind = kind;
    if (!playlist) {
        media.endAction = PlaylistEndAction::holdLastFrame;
        media.hasNextItem = media.autoAdvances = media.itemLoops = false;
        return media;
    }
    if (media.playlistName != playlist->name) media.playlistName = playlist->name;
    const int count = int(playlist->items.size());
    media.itemCount = count;
    media.endAction = playlist->endAction;
    const int index = player.itemIndex.value_or(0);
    media.itemLoops = index >= 0 && index < count && playlist->items[size_t(index)].loop;
    if (count == 0) {
        media.hasNextItem = media.autoAdvances = false;
    } else {
        // With three items, index 2 gives 3 < 3, so nothing follows unless `loopAll` is set. A
        // looping item still has a next one but doesn't advance to it.
        media.hasNextItem = index + 1 < count || playlist->loopAll;
        media.autoAdvances = media.hasNextItem && !media.itemLoops && playlist->autoAdvance;
    }
    return media;
}

}  // namespace velmorant
