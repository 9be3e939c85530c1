#include "app/RecordingState.h"

#include "capture/RecordingSeries.h"

namespace velmorant {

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
        if (series) {
            status.format = series->format;
            status.frameRate = series->format.frameRate;
        }
        status.audioFormat = series ? series->audio : std::nullopt;
        if (!series) status.oldestFrame.reset();
    });
}

}  // namespace velmorant
