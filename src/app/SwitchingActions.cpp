/*
 * Decides whether the operator's switching, replay angle and solo actions apply, and words the
 * refusals when they do not. The functions work on values passed in; the two model-only cuts
 * change the state given to them, and the others return an answer. The same test for having
 * something to switch serves both the switching guard and the Preview monitor. An empty optional
 * from a refusal function means the action may go ahead.
 */
#include "app/SwitchingActions.h"

#include <algorithm>

namespace velmorant {

bool switcherCanSwitch(const SwitcherState& state) {
    if (state.inputs.size() > 1) return true;
    // A single input can be switched once, from Preview to Live. When it is Live there is nothing
    // to change to, and this is false again.
    return !state.liveID && state.previewID.has_value() && !state.inputs.empty();
}

std::optional<SwitcherRefusal> switchingRefusal(const SwitcherState& state, bool captureActive, bool engineSwitcher) {
    // Too few inputs is reported first, even during a recording, since a restart would not help
    // with one input.
    if (!switcherCanSwitch(state))
        return SwitcherRefusal{"Add a second input to switch", "Use the + tile under the monitors to add a camera."};
    // While capture is idle a missing switcher device is no obstacle: the cut can be made in the
    // model alone.
    if (captureActive && !engineSwitcher)
        return SwitcherRefusal{"Switching starts with the next recording",
                       "This recording runs from input 1 only. Stop and start recording to switch inputs."};
    return std::nullopt;
}

// Gives a copy, so changing the result leaves the switcher state as it was.
std::optional<SwitcherInputState> switcherInputNumbered(const SwitcherState& state, int64_t number) {
    for (const auto& input : state.inputs)
        if (input.number == number) return input;
    return std::nullopt;
}

std::optional<SwitcherInputState> switcherInputWithID(const SwitcherState& state, const std::optional<Uuid>& id) {
    if (!id) return std::nullopt;
    for (const auto& input : state.inputs)
        if (input.id == *id) return input;
    return std::nullopt;
}

SwitcherRefusal noSuchInputRefusal(int64_t number) {
    return {"No input " + std::to_string(number), "Add inputs with the + tile under the monitors."};
}

std::optional<SwitcherRefusal> previewNumberRefusal(const SwitcherState& state, int64_t number) {
    const auto input = switcherInputNumbered(state, number);
    if (!input) return noSuchInputRefusal(number);
    // With nothing Live this comparison is false, so any existing input may go to Preview.
    if (input->id == state.liveID)
        return SwitcherRefusal{"Input " + std::to_string(number) + " is already Live",
                       "Pick another input for Preview, or press C to cut back."};
    return std::nullopt;
}

SwitcherRefusal tBarNeedsRecordingRefusal() {
    return {"The T-bar works while recording", "Start recording to mix between inputs by hand. Cut and Auto work now."};
}

SwitcherRefusal tBarDeclinedRefusal(const SwitcherState& state) {
    // Checked first, because an unclocked switcher declines whatever is in Preview, and the advice
    // to fill Preview would mislead.
    if (!state.isClocked)
        return {"The switcher is starting", "It takes over as soon as input 1 shows a picture; try again in a moment."};
    return {"Nothing to transition to",
            state.isTransitioning ? "A transition is already running." : "Put an input in Preview first."};
}

void swapLiveAndPreview(SwitcherState& state) { std::swap(state.liveID, state.previewID); }

void cutModelTo(SwitcherState& state, const Uuid& id) {
    // The old Live must be saved before it is overwritten. With 1 Live and 2 in Preview, a cut to
    // 3 gives 3 Live and 1 in Preview; 2 leaves both places.
    state.previewID = state.liveID;
    state.liveID = id;
}

bool switcherPreviewOnMonitor(const SwitcherState& state, const PreviewMonitorValues& values) {
    if (values.mediaCued) return false;
    // Away from the parked deck with the delay on, the Preview monitor shows replay or review.
    if (!values.deckIsParked && values.programDelayEnabled) return false;
    // Before the switcher is clocked, or with nothing to switch, the Preview bus is not offered
    // even if an input is assigned to it.
    if (!state.isClocked || !switcherCanSwitch(state)) return false;
    return state.previewID.has_value();
}

bool switcherLiveIsOnAir(bool programIsOnAir, ProgramSource source) {
    // The delay airs the recording of the switcher's Live output.
    return programIsOnAir && (source == ProgramSource::live || source == ProgramSource::editedDelay);
}

std::string recordedInputLogLine(const std::optional<SwitcherInputState>& input) {
    if (!input) return "Recording follows the switched show";
    return "Recording follows input " + std::to_string(input->number) + " " + input->name;
}

bool isReplayInputDevice(const CaptureDeviceID& id) {
    // The manufacturer alone is not enough, as media inputs are mock devices too.
    return id.manufacturer == CaptureManufacturer::mock && id.persistentID == "replay";
}

std::vector<SwitcherInputState> inputsThatCanRecord(const SwitcherState& state) {
    std::vector<SwitcherInputState> inputs;
    // The copies keep their own numbers, so the list may have gaps: with the replay input as 2,
    // the choices are 1 and 3. Look them up by number, not by position.
    for (const auto& input : state.inputs)
        if (!isReplayInputDevice(input.deviceID)) inputs.push_back(input);
    return inputs;
}

std::string replayPickLogLine(const std::optional<SwitcherInputState>& input, bool recorded) {
    return "Vazaro: " + (input ? input->name : std::string("input")) + (recorded ? " recorded" : " not recorded") +
           " for replay";
}

AngleChoice replayAngleForNumber(int64_t number, bool replayIncludesProgram,
                                 const std::vector<SwitcherInputState>& choices) {
    // Zero is handled before the empty list, so Program can be chosen even when no camera angle
    // exists.
    if (number == 0) {
        // An empty angle is a successful choice, meaning Program. The type is spelled out so that
        // the variant holds it as an angle and not as a refusal.
        if (replayIncludesProgram) return std::optional<Uuid>{};
        return SwitcherRefusal{"Vazaro doesn't play Program",
                       "Vazaro plays the inputs picked for it. To replay Program too, turn it on in Settings › "
                       "Recording."};
    }
    if (choices.empty())
        return SwitcherRefusal{"No camera angles yet",
                       "With two or more inputs, each camera is recorded on its own (Settings › Recording)."};
    for (const auto& choice : choices)
        if (choice.number == number) return std::optional<Uuid>{choice.id};
    std::string angles;
    // For choices 1 Cam A and 3 Cam C, asking for 2 lists "1 Cam A, 3 Cam C".
    for (const auto& choice : choices)
        angles += (angles.empty() ? "" : ", ") + std::to_string(choice.number) + " " + choice.name;
    return SwitcherRefusal{"Input " + std::to_string(number) + " is not recorded", "Angles: " + angles + "."};
}

SwitcherRefusal archiveAngleRefusal() {
    return {"Angles are for the live recording", "A finished session replays the show it recorded."};
}

std::string replayAngleTitle(bool archiveOpen, const std::optional<Uuid>& angle,
                             const std::vector<SwitcherInputState>& choices) {
    // An open archive, no angle, or an angle no longer among the choices all fall through to
    // "Program".
    if (!archiveOpen && angle)
        for (const auto& choice : choices)
            if (choice.id == *angle) return std::to_string(choice.number) + " " + choice.name;
    return "Program";
}

bool switcherMixApplies(bool engineSwitcher, bool captureActive, bool canSwitch) {
    // A running switcher device decides first, even during capture. Capture without one has no
    // per-input mix; when idle, the answer depends on whether there is something to switch.
    if (engineSwitcher) return true;
    if (captureActive) return false;
    return canSwitch;
}

bool switcherInputIsHeard(const SwitcherInputState& input, const std::optional<Uuid>& liveID, bool mixApplies,
                          bool captureActive) {
    // Without the mix, sound comes from the primary input alone, and only while capturing.
    if (!mixApplies) return captureActive && input.id == SwitcherInputSetting::primaryID;
    // Zero gain wins over the mode, so an input set to on with its fader fully down is not heard.
    if (input.audio.linearGain() == 0) return false;
    switch (input.audio.mode) {
        case SwitcherAudioMode::on: return true;
        case SwitcherAudioMode::off: return false;
        // With nothing Live no following input is heard.
        case SwitcherAudioMode::follow: return liveID == input.id;
    }
    return false;
}

bool soloActive(const std::set<Uuid>& soloInputs, bool isClocked, bool soloPreview, bool mediaCued) {
    // Soloed inputs count only once the switcher is clocked; soloing cued media in Preview does
    // not depend on that.
    if (!soloInputs.empty() && isClocked) return true;
    return soloPreview && mediaCued;
}

std::string soloDescription(const SwitcherState& state, const std::set<Uuid>& soloInputs, bool soloPreview,
                            const std::optional<std::string>& cuedMediaName) {
    std::vector<std::string> parts;
    // Walking the inputs rather than the set gives switcher order instead of id order, and skips
    // soloed ids that no longer name an input.
    for (const auto& input : state.inputs)
        if (soloInputs.contains(input.id)) parts.push_back("Input " + std::to_string(input.number) + " · " + input.name);
    if (soloPreview && cuedMediaName) parts.push_back("Preview · " + *cuedMediaName);
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace velmorant
