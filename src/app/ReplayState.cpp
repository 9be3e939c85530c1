// What the model's replay state takes of the replay transport at the status tick. Main thread.
#include "app/ReplayState.h"

#include "app/StatusPublication.h"
#include "replayservice/ReplayTransportSnapshot.h"

namespace velmorant {

void ReplayState::take(const ReplayTransportSnapshot& transport, bool reviewing,
                       const StatusPublication::Footage& footage, double now, ClocksSnapshot& clocks) {
    if (replay().mode != ProgramMode::live && transport.activeStatus) {
        const ReplayStatus next =
            StatusPublication::replayStatusFromEngine(replay(), *transport.activeStatus, clocks, footage);
        StatusPublication::publishPlayback(replay, next, now, replayThrottle_);
        StatusPublication::putReplayPositions(clocks, &next);
    } else if (replay().mode == ProgramMode::live) {
        StatusPublication::putReplayPositions(clocks, nullptr);
    }

    if (reviewing && transport.reviewStatus) {
        const ReplayStatus next =
            StatusPublication::reviewStatusFromEngine(review(), *transport.reviewStatus, clocks, footage);
        StatusPublication::publishPlayback(review, next, now, reviewThrottle_);
        StatusPublication::putReviewPositions(clocks, &next);
    } else {
        StatusPublication::putReviewPositions(clocks, nullptr);
    }
}

}  // namespace velmorant
