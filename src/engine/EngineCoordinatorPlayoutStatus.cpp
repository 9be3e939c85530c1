// The status tick's step for the engines that play the recording back: replay, review and the
// delay. Each engine's status is copied under its own lock; what the interface shows goes into
// the model by the publication rules, the positions into `Clocks`. Main thread.
#include "app/AppState.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "engine/EngineCoordinator.h"
#include "engine/StatusPublication.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

void EngineCoordinator::publishPlayoutStatus(ClocksSnapshot& clocks, const EngineStatus& status, double now) {
    const StatusPublication::Footage footage{status.seriesStartDate, status.frameRate, status.liveFrame};
    ReplayEngine* replay = activeReplay();
    if (state_.replay().mode != ProgramMode::live && replay) {
        const ReplayStatus next =
            StatusPublication::replayStatusFromEngine(state_.replay(), replay->status(), clocks, footage);
        StatusPublication::publishPlayback(state_.replay, next, now, status_.throttles.replay);
        StatusPublication::putReplayPositions(clocks, &next);
    } else if (state_.replay().mode == ProgramMode::live) {
        StatusPublication::putReplayPositions(clocks, nullptr);
    }

    ReplayEngine* review = replayTransport_->review();
    if (state_.replayModel.isReviewing() && review) {
        const ReplayStatus next =
            StatusPublication::reviewStatusFromEngine(state_.review(), review->status(), clocks, footage);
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
