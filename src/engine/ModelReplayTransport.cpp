/*
 * Maps between the model's replay status and the smaller transport state that the replay service
 * works on. Reads project four fields out of the status, and changes go through a copy that is
 * written back inside one mutate call. The remaining queries read the model directly.
 */
#include "engine/ModelReplayTransport.h"

#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/ReplayState.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

ReplayTransportState transportOf(const ReplayStatus& replay) {
    return {replay.mode, replay.isPlaying, replay.speed, replay.delayFrames};
}

}  // namespace

ReplayTransportState ModelReplayTransport::transport() const { return transportOf(model_.replayState.replay()); }

void ModelReplayTransport::changeTransport(const std::function<void(ReplayTransportState&)>& change) {
    model_.replayState.replay.mutate([&](ReplayStatus& replay) {
        // `change` edits a copy, and just the four transport fields go back, so the rest of the
        // replay status keeps its values. A change that sets speed alone writes the other three
        // back as they were.
        ReplayTransportState next = transportOf(replay);
        change(next);
        replay.mode = next.mode;
        replay.isPlaying = next.isPlaying;
        replay.speed = next.speed;
        replay.delayFrames = next.delayFrames;
    });
}

bool ModelReplayTransport::hasFootage() const { return model_.clocks.availableRange().has_value(); }
bool ModelReplayTransport::pausesOnEnter() const { return model_.settings.pauseOnEnterReplay(); }
bool ModelReplayTransport::replaysProgram() const { return model_.settings.replayIncludesProgram(); }

void ModelReplayTransport::inform(const std::string& title, const std::string& detail) {
    model_.alertsModel.post(OperatorAlert::Severity::info, title, detail);
}

}  // namespace velmorant
