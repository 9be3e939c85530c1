#include "app/SwitchingState.h"

#include "app/SwitchingActions.h"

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

std::vector<SwitcherInputState> SwitchingState::inputsThatCanRecord() const {
    return velmorant::inputsThatCanRecord(switcher());
}

}  // namespace velmorant
