/*
 * Gathers what the engines report into one EngineStatus. The small functions write their own
 * fields into the published status at once, while take works on a copy, passes it through the
 * alert watch, raises the alerts and then publishes it. Because that copy starts from the
 * published status, a new capture state, codec or series has to be taken before the tick that
 * should reflect it.
 */
#include "app/RecordingState.h"

#include <utility>
#include <vector>

#include "app/AlertsModel.h"
#include "app/Clocks.h"
#include "app/RecordingTick.h"
#include "app/StatusPublication.h"
#include "capture/RecordingSeries.h"
#include "format/AlertTitles.h"

namespace velmorant {

// Returns whether capture was active before the change, read before the state is overwritten, so
// the caller can tell a start or a stop from a repeat.
bool RecordingState::takeCaptureState(const CaptureState& state) {
    const bool wasActive = engine().captureState.isActive();
    engine.mutate([&](EngineStatus& status) { status.captureState = state; });
    return wasActive;
}

void RecordingState::takeSignal(const SignalStatus& signal) {
    engine.mutate([&](EngineStatus& status) { status.signal = signal; });
}

void RecordingState::takeMonitorState(const CaptureState& state) {
    engine.mutate([&](EngineStatus& status) { status.monitorState = state; });
}

void RecordingState::takeMonitorSignal(const SignalStatus& signal) {
    engine.mutate([&](EngineStatus& status) { status.monitorSignal = signal; });
}

void RecordingState::takeCodec(RecordingCodec codec) {
    engine.mutate([&](EngineStatus& status) { status.codec = codec; });
}

void RecordingState::takeSeries(const std::optional<RecordingSeries>& series) {
    engine.mutate([&](EngineStatus& status) {
        status.seriesID = series ? std::optional(series->id) : std::nullopt;
        status.seriesStartDate = series ? std::optional(series->startDate) : std::nullopt;
        // Without a series the last format and frame rate stay, while the identity, audio format
        // and oldest frame are cleared. recordingEstimateOnDrive can therefore still estimate with
        // the last format.
        if (series) {
            status.format = series->format;
            status.frameRate = series->format.frameRate;
        }
        status.audioFormat = series ? series->audio : std::nullopt;
        if (!series) status.oldestFrame.reset();
    });
}

EngineStatus RecordingState::take(const RecordingTick& tick, double now, ClocksSnapshot& clocks, AlertsModel& alerts) {
    EngineStatus status = engine();
    // A negative number means no frame yet, while frame 0 is a real one: -1 leaves liveFrame
    // empty, 0 sets it.
    status.hasFrames = tick.latestFrame >= 0;
    status.liveFrame = status.hasFrames ? std::optional<int64_t>(tick.latestFrame) : std::nullopt;
    if (status.liveFrame && status.seriesStartDate) {
        // When no date can be worked out, liveDate keeps its previous value.
        if (auto date = StatusPublication::dateOfFrame(*status.seriesStartDate, tick.latestFrame, status.frameRate))
            status.liveDate = date;
    }
    status.segmentCount = tick.statistics.segmentCount;
    status.oldestFrame = tick.oldestFrame;
    // This comes before publishing because it also fills status.disk, from which the estimate
    // below is taken.
    std::vector<OperatorAlert> raised = alertWatch_.update(
        status, {tick.statistics, tick.disk, now, tick.bufferDurationSeconds, tick.keepWholeRecording});
    for (OperatorAlert& alert : raised) {
        // Writing again ends the alerts that said it had stopped or paused; they would stay
        // until dismissed (they are critical) and contradict it.
        if (alert.title == RecordingAlertWatch::recordingAgainTitle)
            for (const char* over :
                 {AlertTitles::notRecording, AlertTitles::pausedDriveFull, AlertTitles::pausedDriveUnavailable})
                alerts.withdraw(over);
        // The alert is moved away here, so its title has to be checked before.
        alerts.append(std::move(alert));
    }

    StatusPublication::publishEngine(engine, status, now, throttles_);
    StatusPublication::publishEstimate(recordingEstimate, status.disk.estimate, now, throttles_.estimate);
    StatusPublication::putLivePositions(clocks, status);
    // The caller gets this tick's working status itself, not a second reading of the published
    // one.
    return status;
}

}  // namespace velmorant
