/*
 * Chooses between a running clock and a waiting text for the recording pill. derive hands out only
 * the start date once recording has begun, and RecordingElapsedLabel turns that date and the
 * current time into texts, so the view state need not change every second. Until then waitingText
 * gives the reason.
 */
#include "ui/frame/model/RecordingElapsedPill.h"

#include <chrono>

#include "format/UIFormat.h"
#include "recording/EngineStatus.h"

namespace velmorant {

RecordingElapsedPill RecordingElapsedPill::read(const EngineStatus& engine) {
    return {engine.isRecording, engine.seriesStartDate, engine.recordingFailure, engine.captureState, engine.signal,
            RecordingPauses::of(engine)};
}

std::string RecordingElapsedPill::waitingText(const RecordingElapsedPill& inputs) {
    // The most serious reason comes first: with a failure set and the capture still running
    // without a picture, the pill says "Not Recording", not "Waiting for picture".
    if (inputs.recordingFailure) return "Not Recording";
    if (inputs.pause != RecordingPause::none) return RecordingPauses::shortText(inputs.pause);
    if (inputs.captureState.kind() == CaptureState::Kind::reconnecting) return "Reconnecting\u2026";
    if (inputs.captureState.kind() == CaptureState::Kind::capturing && !inputs.signal.isLocked())
        return "Waiting for picture";
    return "Starting\u2026";
}

RecordingElapsedPill::ViewState RecordingElapsedPill::derive(const RecordingElapsedPill& inputs) {
    ViewState view;
    // Both are needed: the flag without a date has nothing to count from and is shown as waiting.
    // The waiting texts stay empty in the clock form.
    if (inputs.isRecording && inputs.seriesStartDate) {
        view.start = inputs.seriesStartDate;
        view.ink = ToolbarInk::onAir;
        return view;
    }
    view.waitingText = waitingText(inputs);
    const bool paused = inputs.pause != RecordingPause::none;
    view.ink = inputs.recordingFailure || paused ? ToolbarInk::destructive : ToolbarInk::secondary;
    view.help = inputs.recordingFailure ? *inputs.recordingFailure
                : paused                ? RecordingPauses::explanation(inputs.pause)
                                        : std::string("Recording starts with the first picture from the input.");
    view.accessible = "Recording, " + view.waitingText;
    return view;
}

double RecordingElapsedLabel::elapsed(Date start, Date now) {
    const double seconds = std::chrono::duration<double>(now - start).count();
    // A start 10 seconds ahead of now gives -10, shown as 0, so a clock set back cannot produce a
    // negative time.
    return seconds > 0 ? seconds : 0;
}

std::string RecordingElapsedLabel::text(double elapsed) { return UIFormat::streamClock(elapsed); }

std::string RecordingElapsedLabel::help(double elapsed) { return "Recording for " + text(elapsed) + "."; }

std::string RecordingElapsedLabel::accessible(double elapsed) {
    return "Recording, " + UIFormat::spokenDuration(elapsed);
}

}  // namespace velmorant
