#pragma once
// What the recording pill says: the running time once the first picture is recorded, else why
// it has not started, and the running time's texts.
#include <optional>
#include <string>

#include "app/RecordingPause.h"
#include "base/Json.h"
#include "capture/CaptureState.h"
#include "capture/SignalStatus.h"
#include "ui/frame/model/ToolbarStyle.h"

namespace velmorant {

struct EngineStatus;

struct RecordingElapsedPill {
    bool isRecording = false;
    std::optional<Date> seriesStartDate;
    std::optional<std::string> recordingFailure;
    CaptureState captureState;
    SignalStatus signal;
    /// The drive keeps the recording from writing.
    RecordingPause pause = RecordingPause::none;

    struct ViewState {
        /// The running time from this start; none: the waiting pill.
        std::optional<Date> start;
        std::string waitingText;
        ToolbarInk ink = ToolbarInk::secondary;
        std::string help;
        std::string accessible;
        bool operator==(const ViewState&) const = default;
    };

    static RecordingElapsedPill read(const EngineStatus& engine);
    static std::string waitingText(const RecordingElapsedPill& inputs);
    static ViewState derive(const RecordingElapsedPill& inputs);
};

struct RecordingElapsedLabel {
    Date start;
    bool reduceMotion = false;

    /// Seconds from `start` to `now`; 0 while `now` is before the start.
    static double elapsed(Date start, Date now);
    /// "1:02:05".
    static std::string text(double elapsed);
    /// "Recording for 1:02:05."
    static std::string help(double elapsed);
    /// "Recording, 1 hour, 2 minutes, 5 seconds".
    static std::string accessible(double elapsed);
};

}  // namespace velmorant
