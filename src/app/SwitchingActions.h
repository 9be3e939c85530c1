#pragma once
// The rules of the operator's switching verbs, recorded-input choice, replay angles, audibility
// and solo, as plain functions over the switcher state and a few flags, so that `AppState`
// only gathers its values, calls these and carries out the result.
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/Uuid.h"
#include "program/ProgramSource.h"
#include "program/SwitcherState.h"
#include "program/SwitcherInputSetting.h"

namespace velmorant {

/// What the operator is told when an action is not taken: a title and a detail.
struct SwitcherRefusal {
    std::string title;
    std::string detail;
    bool operator==(const SwitcherRefusal&) const = default;
};

/// There is something to switch: two or more inputs, or a single input waiting on Preview
/// with nothing Live.
bool switcherCanSwitch(const SwitcherState& state);

/// The common guard of cut, auto and the T-bar. `engineSwitcher`: a coordinator runs a switcher
/// device; `captureActive`: capture is starting, running or reconnecting.
std::optional<SwitcherRefusal> switchingRefusal(const SwitcherState& state, bool captureActive, bool engineSwitcher);

/// The input with that number, or with that id (none for none).
std::optional<SwitcherInputState> switcherInputNumbered(const SwitcherState& state, int64_t number);
std::optional<SwitcherInputState> switcherInputWithID(const SwitcherState& state, const std::optional<Uuid>& id);

/// "No input 5" for a number no input has.
SwitcherRefusal noSuchInputRefusal(int64_t number);
/// Why Preview by number is refused (unknown number, or the Live input); none: allowed.
std::optional<SwitcherRefusal> previewNumberRefusal(const SwitcherState& state, int64_t number);
/// The T-bar without a switcher device.
SwitcherRefusal tBarNeedsRecordingRefusal();
/// Why the switcher device declined a T-bar begin, from the state it published.
SwitcherRefusal tBarDeclinedRefusal(const SwitcherState& state);

/// A model-only cut: Live and Preview change places (either may be empty).
void swapLiveAndPreview(SwitcherState& state);
/// A model-only cut to `id`: the former Live goes to Preview.
void cutModelTo(SwitcherState& state, const Uuid& id);

/// The values the Preview monitor's choice depends on.
struct PreviewMonitorValues {
    bool mediaCued = false;
    bool deckIsParked = false;
    bool programDelayEnabled = false;
};
/// The Preview monitor shows the switcher's Preview bus.
bool switcherPreviewOnMonitor(const SwitcherState& state, const PreviewMonitorValues& values);
/// The switcher's Live output is what viewers see.
bool switcherLiveIsOnAir(bool programIsOnAir, ProgramSource source);

// ---- The recorded input and replay angles.

/// "Recording follows input 2 Cam B", or "Recording follows the switched show" without one.
std::string recordedInputLogLine(const std::optional<SwitcherInputState>& input);
/// Whether the device is the replay input's (mock, "replay").
bool isReplayInputDevice(const CaptureDeviceID& id);
/// The inputs offered for the recorded-input choice: all but the replay input, in order.
std::vector<SwitcherInputState> inputsThatCanRecord(const SwitcherState& state);
/// "Vazaro: Cam B recorded for replay" (the name "input" when the input is not known).
std::string replayPickLogLine(const std::optional<SwitcherInputState>& input, bool recorded);
/// What an angle number asks for: an angle (none: the show) or a refusal.
using AngleChoice = std::variant<std::optional<Uuid>, SwitcherRefusal>;
/// The keyboard's angle choice: 0 for Program, any other number for the angle with it.
AngleChoice replayAngleForNumber(int64_t number, bool replayIncludesProgram,
                                 const std::vector<SwitcherInputState>& choices);
/// Every angle choice is refused while a finished session is open.
SwitcherRefusal archiveAngleRefusal();
/// "Program", or the angle's number and name.
std::string replayAngleTitle(bool archiveOpen, const std::optional<Uuid>& angle,
                             const std::vector<SwitcherInputState>& choices);

// ---- What is heard and soloed.

/// Whether per-input switcher sound is in force.
bool switcherMixApplies(bool engineSwitcher, bool captureActive, bool canSwitch);
/// Whether the input's sound reaches the mix.
bool switcherInputIsHeard(const SwitcherInputState& input, const std::optional<Uuid>& liveID, bool mixApplies,
                          bool captureActive);
bool soloActive(const std::set<Uuid>& soloInputs, bool isClocked, bool soloPreview, bool mediaCued);
/// "Input 1 · Cam A, Preview · Clip": the soloed inputs in order, then the cued media.
std::string soloDescription(const SwitcherState& state, const std::set<Uuid>& soloInputs, bool soloPreview,
                            const std::optional<std::string>& cuedMediaName);

}  // namespace velmorant
