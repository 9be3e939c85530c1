#include "app/SwitchingState.h"

namespace velmorant {

void SwitchingState::take(const SwitcherState& published) {
    if (switcher() != published) switcher.set(published);
}

}  // namespace velmorant
