#pragma once
// The capture and recording mirrors of the model: input 1's and the recording's status and how
// long the recording drive lasts. The recording service's events reach them through the takes;
// the engine coordinator writes the rest. Main thread only.
#include <optional>

#include "app/ModelProperty.h"
#include "recording/EngineStatus.h"
#include "recording/RecordingEstimate.h"

namespace velmorant {

struct RecordingSeries;

struct RecordingState {
    /// Capture and recording status of input 1 and the recording.
    ModelProperty<EngineStatus> engine;
    /// How long the recording drive lasts; absent until the storage monitor first estimated it.
    ModelProperty<std::optional<RecordingEstimate>> recordingEstimate;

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
};

}  // namespace velmorant
