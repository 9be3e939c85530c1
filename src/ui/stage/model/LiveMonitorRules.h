#pragma once
// The Live monitor's words from plain values: its title (whether the recording follows an input
// chosen in the Record menu), its subtitle naming the source, the slate that stands in while
// there is nothing to show, the recording mark and the timecode text. `LiveMonitorInputs::from`
// gathers the values from the model.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "capture/FrameRate.h"
#include "program/SwitcherState.h"
#include "recording/EngineStatus.h"
#include "ui/stage/model/MonitorSlate.h"

namespace velmorant {

class AppSettings;
struct RecordingState;
struct SwitchingState;

struct LiveMonitorInputs {
    std::optional<SwitcherInputState> recordedInput;
    /// The switcher can switch and its live input is among its inputs.
    std::optional<SwitcherInputState> liveInput;
    bool hasDevice = false;
    std::string deviceName;
    CaptureState captureState;
    CaptureState monitorState;
    SignalStatus::Kind signal = SignalStatus::Kind::unknown;
    SignalStatus::Kind monitorSignal = SignalStatus::Kind::unknown;
    std::optional<std::string> recordingFailure;
    bool isRecording = false;
    bool showTimecodeOverlay = true;
    std::optional<SwitcherMediaCue> liveMediaCue;

    static LiveMonitorInputs from(const RecordingState& recording, const SwitchingState& switching,
                                  const AppSettings& settings);
    bool operator==(const LiveMonitorInputs&) const = default;
};

namespace LiveMonitorRules {

struct Actions {
    std::function<void()> selectInput, startRecording;
};

std::string title(const LiveMonitorInputs& in);
std::string titleHelp(const LiveMonitorInputs& in);
std::string subtitle(const LiveMonitorInputs& in);
/// None: the live picture shows.
std::optional<MonitorSlate> slate(const LiveMonitorInputs& in, const Actions& actions = {});

struct RecordingMark {
    std::string text;
    std::string symbol;
    enum class Ink { caution, recording, secondary } ink = Ink::secondary;
    bool semibold = false;
    std::string help;
    bool operator==(const RecordingMark&) const = default;
};
/// The recording failure wins over recording.
RecordingMark recordingMark(const LiveMonitorInputs& in);
/// The live frame's timecode; "--:--:--:--" before the first frame.
std::string timecodeText(std::optional<int64_t> liveFrame, const FrameRate& rate);

}  // namespace LiveMonitorRules

}  // namespace velmorant
