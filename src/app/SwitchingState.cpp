/*
 * Holds the model's copy of the switcher's state and answers questions about it, some of them
 * joined with the inputs stored in the settings. Published state comes in through take(); the
 * queries read the copy at the moment of the call and return values, so an answer does not follow
 * a later take().
 */
#include "app/SwitchingState.h"

#include <algorithm>

#include "app/SRTInputActions.h"
#include "app/SwitchingActions.h"
#include "replay/ReplayInputDevice.h"
#include "settings/AppSettings.h"

namespace velmorant {

void SwitchingState::take(const SwitcherState& published) {
    if (switcher() != published) switcher.set(published);
}

// The namespace qualifier is needed: inside the class the bare name finds this member, which takes
// no argument.
bool SwitchingState::switcherCanSwitch() const { return velmorant::switcherCanSwitch(switcher()); }

std::optional<SwitcherInputState> SwitchingState::switcherInput(int64_t number) const {
    return switcherInputNumbered(switcher(), number);
}

std::optional<SwitcherInputState> SwitchingState::switcherInput(const std::optional<Uuid>& id) const {
    return switcherInputWithID(switcher(), id);
}

bool SwitchingState::replayTileOnAir() const {
    const Uuid replayInput = ReplayInputDevice::inputID;
    const auto& state = switcher();
    if (state.liveID == replayInput) return true;
    // The incoming input sits on Preview while a transition runs. With a camera Live and the
    // replay input on Preview, the answer is false until isTransitioning turns true.
    return state.isTransitioning && state.previewID == replayInput;
}

std::vector<SwitcherInputState> SwitchingState::inputsThatCanRecord() const {
    return velmorant::inputsThatCanRecord(switcher());
}

std::optional<SwitcherInputState> SwitchingState::recordedInput(const AppSettings& settings) const {
    return switcherInput(settings.recordedInputID());
}

bool SwitchingState::recordsForReplay(const AppSettings& settings, const Uuid& id) {
    // The primary input's flag is stored apart from the list, so a list entry with the primary id
    // is not consulted.
    if (id == SwitcherInputSetting::primaryID) return settings.switcherPrimaryRecordsForReplay();
    // The loop runs to the end, so if an id occurs twice the last entry decides.
    bool picked = false;
    for (const auto& saved : settings.switcherInputs())
        if (saved.id == id) picked = saved.recordsForReplay;
    return picked;
}

std::vector<SwitcherInputState> SwitchingState::replayAngleChoices(const AppSettings& settings,
                                                                   const std::vector<RecordedInput>& recorded) const {
    std::vector<SwitcherInputState> choices;
    // Walking the switcher's inputs, not the recordings, gives the result its order and leaves out
    // recordings of inputs that have gone.
    for (const auto& input : switcher().inputs) {
        // An input picked for replay is an angle only once its own recording runs.
        const bool hasRecording = std::any_of(recorded.begin(), recorded.end(),
                                              [&](const RecordedInput& r) { return r.inputID == input.id; });
        if (hasRecording && recordsForReplay(settings, input.id)) choices.push_back(input);
    }
    return choices;
}

std::optional<SwitcherInputSetting> SwitchingState::switcherInputSetting(const AppSettings& settings, const Uuid& id) {
    for (const auto& saved : settings.switcherInputs())
        if (saved.id == id) return saved;
    return std::nullopt;
}

std::optional<SRTInputSetting> SwitchingState::srtInput(const AppSettings& settings, const CaptureDeviceID& deviceID) {
    return srtInputFor(settings.srtInputs(), deviceID);
}

}  // namespace velmorant
