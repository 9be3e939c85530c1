#include "engine/ModelReplayTransport.h"

#include "app/AppState.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

ReplayTransportState transportOf(const ReplayStatus& replay) {
    return {replay.mode, replay.isPlaying, replay.speed, replay.delayFrames};
}

}  // namespace

ReplayTransportState ModelReplayTransport::transport() const { return transportOf(state_.replay()); }

void ModelReplayTransport::changeTransport(const std::function<void(ReplayTransportState&)>& change) {
    state_.replay.mutate([&](ReplayStatus& replay) {
        ReplayTransportState next = transportOf(replay);
        change(next);
        replay.mode = next.mode;
        replay.isPlaying = next.isPlaying;
        replay.speed = next.speed;
        replay.delayFrames = next.delayFrames;
    });
}

bool ModelReplayTransport::hasFootage() const { return state_.clocks.availableRange().has_value(); }
bool ModelReplayTransport::pausesOnEnter() const { return state_.settings().pauseOnEnterReplay(); }
bool ModelReplayTransport::replaysProgram() const { return state_.settings().replayIncludesProgram(); }

void ModelReplayTransport::inform(const std::string& title, const std::string& detail) {
    state_.alertsModel.post(OperatorAlert::Severity::info, title, detail);
}

}  // namespace velmorant
