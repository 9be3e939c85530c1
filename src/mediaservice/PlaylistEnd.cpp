/*
 * Sorts the end of a media playlist into one outcome through a chain of early returns in which the
 * first matching rule wins. The rules that leave Program alone come first, so the later ones can
 * rely on this playlist having ended on the media bus with no take pending. Nothing is changed
 * here: the answer is a plain value.
 */
#include "mediaservice/PlaylistEnd.h"

#include "program/ProgramSourceName.h"

namespace velmorant {

PlaylistEnd::Decision PlaylistEnd::decide(const Input& in) {
    Decision decision;
    const MediaPlayerStatus& status = in.status;
    if (!status.playlistID || *status.playlistID != in.id) return decision;
    if (!status.ended) return decision;
    if (in.busSource != ProgramSource::media) return decision;
    if (in.pendingTake) return decision;
    if (in.emergency || (in.emergencyPlaylist && *in.emergencyPlaylist == in.id)) {
        decision.kind = Kind::emergencyHeld;
        return decision;
    }
    const bool holding = in.currentKind == PlaylistKind::holding ||
                         (in.playlist && in.playlist->kind == PlaylistKind::holding);
    // Either sign of a holding playlist is enough, so the case still holds when the playlist
    // itself can't be found; the transition is then a cut.
    if (status.unplayable && holding) {
        decision.kind = Kind::holdingMissing;
        decision.to = in.normalSource;
        decision.transition = in.playlist ? in.playlist->transition : TransitionStyle::cut();
        decision.slideName = status.assetName.empty() ? "The holding slide" : status.assetName;
        return decision;
    }
    // Past this check `in.playlist` is known to be set, which reading its `transition` below
    // depends on.
    if (!in.playlist || in.playlist->endAction != PlaylistEndAction::backToDelay) {
        decision.kind = Kind::holdLastFrame;
        return decision;
    }
    if (in.normalSource == ProgramSource::editedDelay && in.delayBuilding) {
        decision.kind = Kind::cueDelay;
        return decision;
    }
    decision.kind = Kind::backToNormal;
    decision.to = in.normalSource;
    decision.transition = in.playlist->transition;
    return decision;
}

std::string PlaylistEnd::sourceWord(ProgramSource source) { return programSourceName(source); }

}  // namespace velmorant
