#pragma once
// The model values, other than the clocks, that the delay band, the Program chips, the safety
// rail and the return-to-live sheet read: the delay controls' watch and what the deck adds
// (Preview, the armed take, the delay cue, an opened recording, the focus).
#include <functional>
#include <vector>

#include "base/Connection.h"

namespace velmorant {

class AppState;

std::vector<Connection> watchBandModel(AppState& state, const std::function<void()>& changed);

}  // namespace velmorant
