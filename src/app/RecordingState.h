#pragma once
// The capture and recording mirrors of the model: input 1's and the recording's status and how
// long the recording drive lasts. The recording service's events and the status tick's readings
// reach them through the takes; the engine coordinator writes the rest. Main thread only.
#include <optional>
#include <string>

#include "app/ModelProperty.h"
#include "app/RecordingAlertWatch.h"
#include "base/PublishThrottle.h"
#include "recording/EngineStatus.h"
#include "recording/RecordingEstimate.h"

namespace velmorant {

class AlertsModel;
struct ClocksSnapshot;
struct RecordingSeries;
struct RecordingTick;

/// The status tick's throttles of the recording's status and estimate.
struct RecordingThrottles {
    PublishThrottle engineCounters{0.5};
    PublishThrottle disk{1.0};
    PublishThrottle estimate{1.0};

    bool operator==(const RecordingThrottles&) const = default;
};

struct RecordingState {
    /// Capture and recording status of input 1 and the recording.
    ModelProperty<EngineStatus> engine;
    /// How long the recording drive lasts; absent until the storage monitor first estimated it.
    ModelProperty<std::optional<RecordingEstimate>> recordingEstimate;
    /// Why the recording of Program as aired ("Program.mov") stopped; absent while it records,
    /// and when nothing records Program.
    ModelProperty<std::optional<std::string>> programRecordingFailure;

    /// The recording session's state; returns whether the state before it was an active one.
    bool takeCaptureState(const CaptureState& state);
    /// The input's signal as the recording session reports it.
    void takeSignal(const SignalStatus& signal);
    /// The monitor session's state and its signal.
    void takeMonitorState(const CaptureState& state);
    void takeMonitorSignal(const SignalStatus& signal);
    /// The codec a starting recording is made in.
    void takeCodec(RecordingCodec codec);
    /// The recording's series (absent: it ended): its id and start, its picture format and rate
    /// (kept from the last series when it ends), its sound format; the oldest frame goes with
    /// the series.
    void takeSeries(const std::optional<RecordingSeries>& series);

    /// One status tick's reading at monotonic `now`: the live, oldest and segment figures and the
    /// recording's and drive's state and alerts (raised into `alerts` on their edges) make the
    /// tick's status, which is written, with the estimate, by the write rules under the
    /// recording's throttles; the live positions go into `clocks`. Returns the tick's status.
    EngineStatus take(const RecordingTick& tick, double now, ClocksSnapshot& clocks, AlertsModel& alerts);

private:
    RecordingThrottles throttles_;
    RecordingAlertWatch alertWatch_;
};

}  // namespace velmorant
