// The status tick's step for the engines that play the recording back: replay, review and the
// delay. The replay transport's snapshot carries the replay and review engines' statuses, read
// once per tick and handed to the model's replay state; the delay engine's status is copied
// under its own lock and handed to the model's Program state. They write what the interface
// shows by the publication rules and put the positions into `Clocks`. The Program recorder's
// failure is read here too, whether or not a delay runs: Program as aired is recorded either way.
// Main thread.
#include "app/AlertsModel.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "app/StatusPublication.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "engine/EngineCoordinator.h"
#include "engine/RecordingUpkeep.h"
#include "format/AlertTitles.h"
#include "replay/ProgramRecorder.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

void EngineCoordinator::publishPlayoutStatus(ClocksSnapshot& clocks, const EngineStatus& status, double now) {
    const StatusPublication::Footage footage{status.seriesStartDate, status.frameRate, status.liveFrame};
    // The replay engines' statuses, read once for this tick.
    replayTransport_->sample();
    model_.replayState.take(*replayTransport_->snapshot(), model_.replayModel.isReviewing(), footage, now, clocks);
    if (ProgramDelayEngine* delay = delayChannel_->engine())
        model_.programState.takeDelayTick(delay->status(), status, now, clocks);
    publishProgramRecording();
}

void EngineCoordinator::publishProgramRecording() {
    const std::optional<std::string> failure =
        replayDelay_.programRecorder ? replayDelay_.programRecorder->statistics().failure : std::nullopt;
    if (failure && failure != status_.programRecorderFailureShown) {
        status_.programRecorderFailureShown = failure;
        model_.alertsModel.post(OperatorAlert::Severity::warning, AlertTitles::programRecordingStopped,
                                *failure + " The stream and the ISO recording continue.");
    }
    // A new recorder (the next series) or none (recording ended) ends what the alert told of.
    if (!failure && model_.recordingState.programRecordingFailure())
        model_.alertsModel.withdraw(AlertTitles::programRecordingStopped);
    model_.recordingState.programRecordingFailure.set(failure);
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
