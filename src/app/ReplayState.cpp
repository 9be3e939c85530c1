// What the model's replay state takes of the replay transport at the status tick. Main thread.
#include "app/ReplayState.h"

#include "app/StatusPublication.h"
#include "replayservice/ReplayTransportSnapshot.h"

namespace velmorant {

std::optional<double> ReplayState::take(const ReplayTransportSnapshot& transport, bool reviewing,
                                        const StatusPublication::Footage& replayFootage,
                                        const StatusPublication::Footage& reviewFootage, double now,
                                        ClocksSnapshot& clocks) {
    std::optional<double> decodeMilliseconds;
    if (replay().mode != ProgramMode::live && transport.activeStatus) {
        const ReplayStatus next =
            StatusPublication::replayStatusFromEngine(replay(), *transport.activeStatus, clocks, replayFootage);
        StatusPublication::publishPlayback(replay, next, now, replayThrottle_);
        StatusPublication::putReplayPositions(clocks, &next);
        decodeMilliseconds = transport.activeStatus->decodeMilliseconds;
    } else if (replay().mode == ProgramMode::live) {
        StatusPublication::putReplayPositions(clocks, nullptr);
    }

    if (reviewing && transport.reviewStatus) {
        const ReplayStatus next =
            StatusPublication::reviewStatusFromEngine(review(), *transport.reviewStatus, clocks, reviewFootage);
        StatusPublication::publishPlayback(review, next, now, reviewThrottle_);
        StatusPublication::putReviewPositions(clocks, &next);
    } else if (!reviewing) {
        StatusPublication::putReviewPositions(clocks, nullptr);
    }
    return decodeMilliseconds;
}

}  // namespace velmorant
