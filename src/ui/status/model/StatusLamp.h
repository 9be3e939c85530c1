#pragma once
// The vocabulary of the status bar's lamps: which lamps exist and in which order they stand, the
// plain record the bar decides visibility from, and the finished description of one lamp. All
// plain values, rebuilt from the model whenever the bar redraws.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "capture/CaptureState.h"
#include "delay/ProgramDelayState.h"
#include "streaming/StreamState.h"
#include "ui/kit/model/ShelfTab.h"
#include "ui/settingsviews/model/SettingsSection.h"

namespace velmorant {

class AppSettings;
class ReplayActionsModel;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct StreamingState;

/// The lamps, in their left-to-right order; the raw value is the case name.
enum class StatusLampID { recording, disk, dropped, audio, program, input, stream, output, exports };

namespace StatusLampIDs {
inline constexpr std::array<StatusLampID, 9> allCases{
    StatusLampID::recording, StatusLampID::disk,   StatusLampID::dropped, StatusLampID::audio,  StatusLampID::program,
    StatusLampID::input,     StatusLampID::stream, StatusLampID::output,  StatusLampID::exports};
std::string_view rawValue(StatusLampID id);
/// The lamp of exactly `raw` (case counts); none for any other text.
std::optional<StatusLampID> fromRaw(std::string_view raw);
}  // namespace StatusLampIDs

/// What the bar decides which lamps to show from.
struct StatusLampInputs {
    bool hasDevice = false;
    CaptureState captureState;
    bool signalLocked = false;
    bool isRecording = false;
    bool delayEnabled = false;
    ProgramDelayState delayState;
    bool isBuilding = false;
    bool safetyCritical = false;
    StreamState streamState;
    /// Program also goes somewhere besides the stream: the Output Window, NDI or hardware.
    bool outputsShowing = false;
    /// An extra output failed, the Output Window should show and does not, or the recording of
    /// Program as aired stopped.
    bool outputProblem = false;
    int64_t pendingExports = 0;

    /// Reads the recording, the delay and Program, the streams, the outputs, the pending exports
    /// and the settings; main thread.
    static StatusLampInputs read(const RecordingState& recording, const ProgramState& program,
                                 const StreamingState& streaming, const OutputsState& outputs,
                                 const ReplayActionsModel& replay, const AppSettings& settings);
    bool operator==(const StatusLampInputs&) const = default;
};

enum class LampTone { neutral, caution, critical };

/// The live value a lamp shows in place of its static value.
enum class LampMoving { recordingElapsed, building, streamElapsed, droppedFrames, delayFigure };

struct Lamp {
    /// What a click does.
    struct Action {
        enum class Kind { tab, settings, diagnostics, deviceSheet, recordingMenu };
        Kind kind = Kind::tab;
        ShelfTab tab = ShelfTab::clips;
        SettingsSection section = SettingsSection::general;
        /// The statistic the diagnostics pane highlights.
        std::string stat;

        static Action openTab(ShelfTab tab) { return {Kind::tab, tab, {}, {}}; }
        static Action settings(SettingsSection section) { return {Kind::settings, {}, section, {}}; }
        static Action diagnostics(std::string stat) { return {Kind::diagnostics, {}, {}, std::move(stat)}; }
        static Action deviceSheet() { return {Kind::deviceSheet, {}, {}, {}}; }
        static Action recordingMenu() { return {Kind::recordingMenu, {}, {}, {}}; }
        bool operator==(const Action&) const = default;
    };

    StatusLampID id = StatusLampID::recording;
    std::optional<std::string> title;
    /// For a moving lamp still the accessibility label's text; the chip draws the live value.
    std::string value;
    std::string symbol;
    LampTone tone = LampTone::neutral;
    std::optional<LampMoving> moving;
    Action action;
    std::string help;
    /// Replaces title and value for assistive technologies.
    std::optional<std::string> accessibility;
    /// Replaces the action's own hint (honoured for tabs and the device sheet).
    std::optional<std::string> hint;
    /// The value shows even in the narrowest row.
    bool essential = false;

    bool operator==(const Lamp&) const = default;
};

}  // namespace velmorant
