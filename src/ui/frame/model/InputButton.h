#pragma once
// What the toolbar's input item shows: the chosen input's name with the state of its signal (a
// status symbol, the format or "No signal"/"Reconnecting…").
#include <string>

#include "capture/CaptureState.h"
#include "capture/SignalStatus.h"
#include "ui/frame/model/ToolbarStyle.h"

namespace velmorant {

struct RecordingState;

struct InputButton {
    bool hasDevice = false;
    std::string deviceName;
    CaptureState captureState, monitorState;
    SignalStatus signal, monitorSignal;

    struct ViewState {
        /// "Select Input…" alone while no input is chosen.
        bool placeholder = true;
        /// None, "video.slash.fill" (destructive) or "arrow.triangle.2.circlepath" (caution).
        std::string symbol;
        ToolbarInk symbolInk = ToolbarInk::primary;
        std::string name;
        /// Empty: no format text.
        std::string formatText;
        ToolbarInk formatInk = ToolbarInk::secondary;
        std::string help;
        std::string accessible;
        bool operator==(const ViewState&) const = default;
    };

    /// The monitor's signal while only the monitor runs; the recording's otherwise.
    const SignalStatus& shownSignal() const;
    std::string formatText() const;
    std::string signalText() const;
    static ViewState derive(const InputButton& inputs);
    static InputButton read(const RecordingState& recording);
};

}  // namespace velmorant
