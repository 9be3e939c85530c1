// The status tick's step for the engines that play the recording back: replay, review and the
// delay. The replay transport's snapshot carries the replay and review engines' statuses, read
// once per tick; the delay engine's status is copied under its own lock. What the interface
// shows goes into the model by the publication rules, the positions into `Clocks`. Main thread.
#include "app/AppState.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "engine/EngineCoordinator.h"
#include "engine/StatusPublication.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

void EngineCoordinator::publishPlayoutStatus(ClocksSnapshot& clocks, const EngineStatus& status, double now) {
    const StatusPublication::Footage footage{status.seriesStartDate, status.frameRate, status.liveFrame};
    // The replay engines' statuses, read once for this tick.
    replayTransport_->sample();
    const std::shared_ptr<const ReplayTransportSnapshot> transport = replayTransport_->snapshot();
    if (state_.replay().mode != ProgramMode::live && transport->activeStatus) {
        const ReplayStatus next =
            StatusPublication::replayStatusFromEngine(state_.replay(), *transport->activeStatus, clocks, footage);
        StatusPublication::publishPlayback(state_.replay, next, now, status_.throttles.replay);
        StatusPublication::putReplayPositions(clocks, &next);
    } else if (state_.replay().mode == ProgramMode::live) {
        StatusPublication::putReplayPositions(clocks, nullptr);
    }

    if (state_.replayModel.isReviewing() && transport->reviewStatus) {
        const ReplayStatus next =
            StatusPublication::reviewStatusFromEngine(state_.review(), *transport->reviewStatus, clocks, footage);
        StatusPublication::publishPlayback(state_.review, next, now, status_.throttles.review);
        StatusPublication::putReviewPositions(clocks, &next);
    } else {
        StatusPublication::putReviewPositions(clocks, nullptr);
    }

    if (ProgramDelayEngine* delay = delayChannel_->engine()) {
        const ProgramDelayStatus next = delay->status();
        StatusPublication::publishDelay(state_.programDelay, next, now, status_.throttles.programDelay);
        StatusPublication::putProgramPositions(clocks, next, status);
    }
}

std::optional<int64_t> EngineCoordinator::playoutReaderFloor() {
    const ReplayTransportService& transport = *replayTransport_;
    const std::optional<int64_t> delayFrame =
        delayChannel_->engine() ? delayChannel_->engine()->status().programFrame : std::nullopt;
    const std::optional<int64_t> replayFrame =
        transport.show() && state_.replay().mode != ProgramMode::live ? transport.show()->status().currentFrame
                                                                       : std::nullopt;
    const std::optional<int64_t> reviewFrame =
        transport.review() && state_.replayModel.isReviewing() ? transport.review()->status().currentFrame
                                                                : std::nullopt;
    return StatusPublication::readerFloor(delayFrame, replayFrame, reviewFrame);
}

}  // namespace velmorant
