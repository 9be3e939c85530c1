// What follows the recording session's events beyond the model's own takes: the replay input
// and the switcher on a change of the capture state, and the Program rate, the outputs' format,
// the meters, the replay engine and the replay delay on each new (or ended) series. Main thread.
#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/RecordingState.h"
#include "app/ReplayState.h"
#include "audio/Meters.h"
#include "capture/TimeFormatter.h"
#include "engine/EngineCoordinator.h"
#include "outputservice/OutputsService.h"
#include "program/ProgramClock.h"
#include "recording/RecordingDrives.h"
#include "recordingservice/RecordingService.h"
#include "replayservice/ReplayTransportService.h"

namespace velmorant {

void EngineCoordinator::captureStateChanged(const CaptureState& newState) {
    const bool wasActive = model_.recordingState.takeCaptureState(newState);
    const bool isActive = newState.isActive();
    // Capture is starting: the failures of earlier attempts are over.
    if (isActive && !wasActive) model_.alertsModel.clearRecordingStartFailures();
    // A drop-out of a running input is no change of recording; every other change of activity is.
    if (isActive != wasActive) {
        // The folders the next recording deletes have changed: the estimate measures them again.
        RecordingDrives::forgetReclaimable();
        duty_.reclaimableMeasuredTick.reset();
        syncReplayInput();
        // The inputs keep running after a stop: a format set meanwhile applies from here on.
        if (!isActive) monitorTakesOutputFormat();
    }
    model_.alertsModel.takeCaptureState(newState, model_.recordingState.engine().deviceName);
    if (newState.kind() == CaptureState::Kind::error && runningSwitcher()) {
        dropSwitcher();
        model_.calls.refreshSwitcherFromSettings();
    }
}

void EngineCoordinator::captureWarning(const std::string& message) {
    model_.alertsModel.takeCaptureWarning(message, runningSwitcher() != nullptr);
}

void EngineCoordinator::seriesChanged(const std::optional<RecordingSeries>& series) {
    const auto previousFormat = model_.recordingState.engine().format;
    model_.recordingState.takeSeries(series);
    if (series) {
        program_.programClock->setFrameRate(series->format.frameRate);
        if (previousFormat != series->format) outputs_.service->followProgramFormat(series->format);
        if (series->audio) {
            capture_.service->resetMeters(int(series->audio->channelCount));
            model_.meters.resetSeries(int(series->audio->channelCount));
        }
    }
    // The delay the operator set in seconds is kept and re-expressed at the new rate.
    model_.replayState.replay.mutate([&](ReplayStatus& replay) {
        replay.delayFrames = TimelineMath::delayFrames(replay.delaySeconds, model_.recordingState.engine().frameRate);
    });
    // The angle replayed was recorded in the series that ended.
    replayTransport_->dropAngle();
    model_.replayState.replayAngle.set(std::nullopt);
    if (!series) {
        // The oldest frame shown goes with the footage, before the next tick.
        ClocksSnapshot clocks = model_.clocks.snapshot();
        clocks.oldestFrame.reset();
        model_.clocks.apply(clocks);
        leaveReplayAfterAnEvent();
        return;
    }
    buildReplayEngine(*series);
    syncReplayInput();
}

}  // namespace velmorant
