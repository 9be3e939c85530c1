#include "app/SwitchingState.h"

#include "app/SwitchingActions.h"
#include "replay/ReplayInputDevice.h"

namespace velmorant {

void SwitchingState::take(const SwitcherState& published) {
    if (switcher() != published) switcher.set(published);
}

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
    return state.isTransitioning && state.previewID == replayInput;
}

std::vector<SwitcherInputState> SwitchingState::inputsThatCanRecord() const {
    return velmorant::inputsThatCanRecord(switcher());
}

}  // namespace velmorant
