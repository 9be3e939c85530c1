// The status tick's step for the engines that play the recording back: replay, review and the
// delay. The replay transport's snapshot carries the replay and review engines' statuses, read
// once per tick and handed to the model's replay state; the delay engine's status is copied
// under its own lock and handed to the model's Program state. They write what the interface
// shows by the publication rules and put the positions into `Clocks`. Main thread.
#include "app/ProgramState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "app/StatusPublication.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "engine/EngineCoordinator.h"
#include "engine/RecordingUpkeep.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

void EngineCoordinator::publishPlayoutStatus(ClocksSnapshot& clocks, const EngineStatus& status, double now) {
    const StatusPublication::Footage footage{status.seriesStartDate, status.frameRate, status.liveFrame};
    // The replay engines' statuses, read once for this tick.
    replayTransport_->sample();
    model_.replayState.take(*replayTransport_->snapshot(), model_.replayModel.isReviewing(), footage, now, clocks);
    if (ProgramDelayEngine* delay = delayChannel_->engine())
        model_.programState.takeDelayTick(delay->status(), status, now, clocks);
}

std::optional<int64_t> EngineCoordinator::playoutReaderFloor() {
    const ReplayTransportService& transport = *replayTransport_;
    const std::optional<int64_t> delayFrame =
        delayChannel_->engine() ? delayChannel_->engine()->status().programFrame : std::nullopt;
    const std::optional<int64_t> replayFrame = transport.show() && model_.replayState.replay().mode != ProgramMode::live
                                                   ? transport.show()->status().currentFrame
                                                   : std::nullopt;
    const std::optional<int64_t> reviewFrame = transport.review() && model_.replayModel.isReviewing()
                                                   ? transport.review()->status().currentFrame
                                                   : std::nullopt;
    return RecordingUpkeep::readerFloor(delayFrame, replayFrame, reviewFrame);
}

}  // namespace velmorant
