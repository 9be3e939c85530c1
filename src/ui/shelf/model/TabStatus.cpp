/*
 * Decides what each shelf tab reports. read reduces the three models to a few plain values that
 * can be compared cheaply, and derive turns those into a mark, an accessible value and a help
 * suffix that belong together.
 */
#include "ui/shelf/model/TabStatus.h"

#include "app/MediaState.h"
#include "app/ReplayActionsModel.h"
#include "app/StreamingState.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

TabStatus TabStatus::derive(ShelfTab tab, const Inputs& in) {
    switch (tab) {
        case ShelfTab::clips:
            // A count of zero or less leaves the switch for the empty status. Three exports give
            // the mark 3, "3 exports in progress" and a suffix ending in "3 exporting".
            if (in.pendingExports <= 0) break;
            return {Count{in.pendingExports},
                    in.pendingExports == 1 ? "1 export in progress"
                                           : std::to_string(in.pendingExports) + " exports in progress",
                    " \u00B7 " + std::to_string(in.pendingExports) + " exporting"};
        case ShelfTab::media:
            if (!in.mediaPlaying) break;
            return {Dot{Theme::media()}, "Playing", " \u00B7 Playing"};
        case ShelfTab::stream:
            if (!in.streamLive) break;
            return {Dot{Theme::onAir()}, "Live", " \u00B7 Live"};
        case ShelfTab::recordings:
        case ShelfTab::diagnostics: break;
    }
    return {};
}

TabStatus::Inputs TabStatus::read(const ReplayActionsModel& replay, const MediaState& media,
                                  const StreamingState& streaming) {
    // Cast because size() is unsigned and the count is signed.
    return {.pendingExports = static_cast<long long>(replay.pendingExports().size()),
            .mediaPlaying = media.media().player.isPlaying,
            .streamLive = streaming.stream().state.kind == StreamState::Kind::live};
}

}  // namespace velmorant
