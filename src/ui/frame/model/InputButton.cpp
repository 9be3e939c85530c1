/*
 * Turns a copy of the engine's status into the texts, symbol and inks of the toolbar's input item.
 * read takes the copy and derive works from it without going back to the engine. Two signals are
 * involved: the symbol follows the recording's own, while the texts follow shownSignal, which can
 * be the monitor's. Reconnecting is tested before the picture in both texts, so a lost device is
 * not reported as a missing signal.
 */
#include "ui/frame/model/InputButton.h"

#include "app/RecordingState.h"
#include "recording/EngineStatus.h"

namespace velmorant {

namespace {

bool withoutPicture(const SignalStatus& signal) { return !signal.isLocked(); }

// Reconnecting is left out on purpose of the callers: they test it separately, with its own words
// and ink.
bool recordingRuns(const CaptureState& state) {
    return state.kind() == CaptureState::Kind::starting || state.kind() == CaptureState::Kind::capturing;
}

bool reconnecting(const CaptureState& state) { return state.kind() == CaptureState::Kind::reconnecting; }

std::string formatName(const SignalStatus& signal) { return signal.format() ? signal.format()->standardName() : ""; }

}  // namespace

const SignalStatus& InputButton::shownSignal() const {
    // With the monitor active and capture idle this is monitorSignal; once capture is starting or
    // capturing it is the recording's signal, even if the monitor still runs.
    return monitorState.isActive() && !recordingRuns(captureState) ? monitorSignal : signal;
}

std::string InputButton::formatText() const {
    if (reconnecting(captureState)) return "\u00B7 Reconnecting\u2026";
    // A missing picture is worth words only while a recording runs; otherwise the item shows the
    // name alone.
    if (withoutPicture(shownSignal())) return recordingRuns(captureState) ? "\u00B7 No signal" : "";
    return "\u00B7 " + formatName(shownSignal());
}

std::string InputButton::signalText() const {
    if (reconnecting(captureState)) return "reconnecting";
    if (withoutPicture(shownSignal())) return recordingRuns(captureState) ? "no signal" : "not recording";
    return formatName(shownSignal());
}

InputButton::ViewState InputButton::derive(const InputButton& in) {
    ViewState view;
    const std::string keys = shortcutText("Ctrl+I");
    if (!in.hasDevice) {
        view.help = "Select Input (" + keys + "). Choose the device your camera or switcher is plugged into.";
        view.accessible = "Input, none selected. Select Input";
        return view;
    }
    view.placeholder = false;
    // The symbol reads the recording's own signal, whatever signal the text shows.
    if (recordingRuns(in.captureState) && withoutPicture(in.signal)) {
        view.symbol = "video.slash.fill";
        view.symbolInk = ToolbarInk::destructive;
    } else if (reconnecting(in.captureState)) {
        view.symbol = "arrow.triangle.2.circlepath";
        view.symbolInk = ToolbarInk::caution;
    }
    view.name = in.deviceName;
    view.formatText = in.formatText();
    // Tested in the same order as formatText, so the ink belongs to the words it colours.
    if (reconnecting(in.captureState)) view.formatInk = ToolbarInk::caution;
    else if (withoutPicture(in.shownSignal())) view.formatInk = ToolbarInk::destructive;
    view.help = "Select Input (" + keys + "). Now using " + in.deviceName + ".";
    view.accessible = "Input " + in.deviceName + ", " + in.signalText();
    return view;
}

InputButton InputButton::read(const RecordingState& recording) {
    const EngineStatus& engine = recording.engine();
    return {.hasDevice = engine.deviceID.has_value(),
            .deviceName = engine.deviceName,
            .captureState = engine.captureState,
            .monitorState = engine.monitorState,
            .signal = engine.signal,
            .monitorSignal = engine.monitorSignal};
}

}  // namespace velmorant
