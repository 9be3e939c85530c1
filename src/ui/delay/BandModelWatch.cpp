#include "ui/delay/BandModelWatch.h"

#include "app/AppState.h"
#include "control/DeckCue.h"
#include "settings/AppSettings.h"
#include "ui/delay/DelayModelWatch.h"

namespace velmorant {

std::vector<Connection> watchBandModel(AppState& state, const std::function<void()>& changed) {
    std::vector<Connection> connections = watchDelayModel(state, changed);
    const auto any = [changed](const auto&) { changed(); };
    AppSettings& s = state.settings();
    connections.push_back(state.switcher.connect(any));
    connections.push_back(state.deckFocus.connect(any));
    connections.push_back(state.mediaPreviewCue.connect(any));
    connections.push_back(state.media.connect(any));
    connections.push_back(state.mediaPreview.connect(any));
    connections.push_back(state.replay.connect(any));
    connections.push_back(state.review.connect(any));
    connections.push_back(state.streamsModel.pendingProgramSource.connect(any));
    connections.push_back(state.replayModel.archive.connect(any));
    connections.push_back(DeckCue::shared().delayCued.connect(any));
    connections.push_back(s.operatorMode.connect(any));
    connections.push_back(s.emergencyFallback.connect(any));
    return connections;
}

}  // namespace velmorant
