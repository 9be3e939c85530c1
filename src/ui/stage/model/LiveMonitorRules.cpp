/*
 * Turns the state of recording and switching into the words and slate of the Live monitor. `from`
 * first copies what is needed into plain values, and the rules then read those alone, so they can
 * be run without the model. An input chosen for the recording goes before the switcher's live
 * input, and that before the device name. The slate follows the capture state and, while capture
 * is idle, the monitor state.
 */
#include "ui/stage/model/LiveMonitorRules.h"

#include "app/RecordingState.h"
#include "app/SwitchingState.h"
#include "capture/TimeFormatter.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

// Number 3 named "Wide" reads "Input 3 · Wide".
std::string inputLine(const SwitcherInputState& input) {
    return "Input " + std::to_string(input.number) + " \u00B7 " + input.name;
}

}  // namespace

LiveMonitorInputs LiveMonitorInputs::from(const RecordingState& recording, const SwitchingState& switching,
                                          const AppSettings& settings) {
    LiveMonitorInputs in;
    in.recordedInput = switching.recordedInput(settings);
    // Left empty when the switcher cannot switch, so that the subtitle falls back to the device
    // name.
    if (switching.switcherCanSwitch()) in.liveInput = switching.switcherInput(switching.switcher().liveID);
    const EngineStatus& engine = recording.engine();
    in.hasDevice = engine.deviceID.has_value();
    in.deviceName = engine.deviceName;
    in.captureState = engine.captureState;
    in.monitorState = engine.monitorState;
    // Just the kind of each signal is kept: a change within the same kind leaves these fields
    // equal.
    in.signal = engine.signal.kind();
    in.monitorSignal = engine.monitorSignal.kind();
    in.recordingFailure = engine.recordingFailure;
    in.isRecording = engine.isRecording;
    in.showTimecodeOverlay = settings.showTimecodeOverlay();
    in.liveMediaCue = switching.switcherLiveMediaCue();
    return in;
}

// Depends on whether an input is chosen, not on `isRecording`, so it can read "Recording" while
// nothing is being recorded.
std::string LiveMonitorRules::title(const LiveMonitorInputs& in) { return in.recordedInput ? "Recording" : "Live"; }

std::string LiveMonitorRules::titleHelp(const LiveMonitorInputs& in) {
    return in.recordedInput ? "Recording: the input chosen in the Record menu. The timeline, replay and the delay "
                              "follow it, whatever is Live."
                            : "Live: what you are switching now. It is recorded and reaches viewers after the delay; "
                              "Program shows what they receive.";
}

// A recorded or live input is named even without a device. When there is none of the three the
// text is empty, which `MonitorHeader` takes as no subtitle.
std::string LiveMonitorRules::subtitle(const LiveMonitorInputs& in) {
    if (in.recordedInput) return inputLine(*in.recordedInput);
    if (in.liveInput) return inputLine(*in.liveInput);
    if (!in.hasDevice) return {};
    return in.deviceName;
}

// The picture stays uncovered when capture runs on a locked signal, or when capture is idle and an
// active monitor has a locked signal. With the default `actions` the buttons' `run` functions are
// empty.
std::optional<MonitorSlate> LiveMonitorRules::slate(const LiveMonitorInputs& in, const Actions& actions) {
    const MonitorSlate::Action selectInput{"Select Input\u2026", "Select Input (Ctrl+I). Choose the device to record.",
                                           true, true, std::nullopt, actions.selectInput};
    const MonitorSlate::Action startRecording{"Start Recording",
                                              "Start Recording (Ctrl+Shift+R). Records Live and starts the delay.", true,
                                              true, std::nullopt, actions.startRecording};
    // Tested before the capture state, so without a device even a capture error shows this slate
    // instead of its message. The later slates can then use the device name.
    if (!in.hasDevice) return MonitorSlate::dimming("No Input Selected", "cable.connector", std::nullopt, false, {selectInput});
    const std::string& d = in.deviceName;
    switch (in.captureState.kind()) {
        case CaptureState::Kind::idle:
            // Idle capture does not mean an empty picture: an active monitor can show the device
            // before recording starts. Its own `monitorSignal` decides here, not `signal`. With
            // the monitor inactive, the slate below offers to start recording.
            if (in.monitorState.isActive()) {
                switch (in.monitorSignal) {
                    case SignalStatus::Kind::unknown:
                        return MonitorSlate::dimming("Opening " + d + "\u2026", "cable.connector", std::nullopt, true);
                    case SignalStatus::Kind::noSignal:
                        return MonitorSlate::dimming("No Signal", "antenna.radiowaves.left.and.right.slash", std::nullopt, false);
                    case SignalStatus::Kind::locked: return std::nullopt;
                }
            }
            return MonitorSlate::dimming("Not Recording", "record.circle", "Live shows what is recorded once you start recording.",
                                         false, {startRecording});
        case CaptureState::Kind::starting:
            return MonitorSlate::dimming("Starting Recording\u2026", "record.circle", std::nullopt, true);
        case CaptureState::Kind::capturing:
            // Every kind but locked reads as no signal here, unknown included, whereas the idle
            // case words unknown as still opening.
            if (in.signal == SignalStatus::Kind::locked) return std::nullopt;
            return MonitorSlate::dimming("No Signal", "antenna.radiowaves.left.and.right.slash",
                                         "Check the cable and the input format.", false);
        case CaptureState::Kind::reconnecting:
            return MonitorSlate::dimming("Reconnecting to " + d + "\u2026", "cable.connector", std::nullopt, true);
        case CaptureState::Kind::error:
            // The state's own message becomes the slate's text, and the button lets the user start
            // again.
            return MonitorSlate::dimming("Recording Stopped", "exclamationmark.triangle", in.captureState.message(), false,
                                         {startRecording});
    }
    return std::nullopt;
}

LiveMonitorRules::RecordingMark LiveMonitorRules::recordingMark(const LiveMonitorInputs& in) {
    // Tested first, so a failure shows even while `isRecording` is set; its reason becomes the
    // help text.
    if (in.recordingFailure)
        return {"Not Recording", "exclamationmark.triangle.fill", RecordingMark::Ink::caution, false,
                *in.recordingFailure};
    if (in.isRecording)
        return {"REC", "record.circle.fill", RecordingMark::Ink::recording, true, "Live is being recorded."};
    return {"Not recording", "record.circle", RecordingMark::Ink::secondary, false,
            "Start recording (Ctrl+Shift+R) to record Live and start the delay."};
}

std::string LiveMonitorRules::timecodeText(std::optional<int64_t> liveFrame, const FrameRate& rate) {
    // Tests for presence, not for the value: frame 0 gets a real timecode.
    return liveFrame ? TimeFormatter::timecode(*liveFrame, rate) : std::string("--:--:--:--");
}

}  // namespace velmorant
