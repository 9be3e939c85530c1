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
#include "recording/ArchiveStatus.h"
#include "replay/ProgramRecorder.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

std::optional<double> EngineCoordinator::publishPlayoutStatus(ClocksSnapshot& clocks, const EngineStatus& status,
                                                             double now) {
    const std::optional<ArchiveStatus>& archive = model_.replayModel.archive();
    const StatusPublication::Footage replayFootage =
        StatusPublication::replayFootage(status, archive ? &*archive : nullptr);
    const StatusPublication::Footage reviewFootage = StatusPublication::replayFootage(status, nullptr);
    // The replay engines' statuses, read once for this tick.
    replayTransport_->sample();
    const std::optional<double> decodeMilliseconds = model_.replayState.take(
        *replayTransport_->snapshot(), model_.replayModel.isReviewing(), replayFootage, reviewFootage, now, clocks);
    if (ProgramDelayEngine* delay = delayChannel_->engine()) {
        ProgramDelayStatus delayStatus = delay->status();
        // The delay engine leaves this at 0: the frames of Program as aired are the recorder's.
        delayStatus.recordedProgramFrames =
            replayDelay_.programRecorder ? replayDelay_.programRecorder->statistics().frames : 0;
        model_.programState.takeDelayTick(delayStatus, status, now, clocks);
    }
    publishProgramRecording();
    return decodeMilliseconds;
}

void EngineCoordinator::publishProgramRecording() {
    const std::optional<std::string> failure =
        replayDelay_.programRecorder ? replayDelay_.programRecorder->statistics().failure : std::nullopt;
    if (failure && failure != status_.programRecorderFailureShown) {
        status_.programRecorderFailureShown = failure;
        model_.alertsModel.post(OperatorAlert::Severity::warning, AlertTitles::programRecordingStopped,
                                *failure + " The stream and the ISO recording continue.");
    }
    // The alert lives its warning's time, whatever follows: an operator who stops recording (or
    // starts the next series) right after the failure still reads it. The light follows the
    // recorder in use.
    model_.recordingState.programRecordingFailure.set(failure);
}

std::optional<int64_t> EngineCoordinator::playoutReaderFloor() {
    const ReplayTransportService& transport = *replayTransport_;
    const std::optional<int64_t> delayFrame =
        delayChannel_->engine() ? delayChannel_->engine()->status().programFrame : std::nullopt;
    const std::optional<int64_t> replayFrame = RecordingUpkeep::replayReaderFrame(
        transport.show() ? transport.show()->status().currentFrame : std::nullopt, model_.replayState.replay().mode,
        transport.angle() != nullptr, transport.archive() != nullptr);
    const std::optional<int64_t> reviewFrame = transport.review() && model_.replayModel.isReviewing()
                                                   ? transport.review()->status().currentFrame
                                                   : std::nullopt;
    return RecordingUpkeep::readerFloor(delayFrame, replayFrame, reviewFrame);
}

}  // namespace velmorant
