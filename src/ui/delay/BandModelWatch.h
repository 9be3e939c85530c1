#pragma once
// The model values, other than the clocks, that the delay band, the Program chips, the safety
// rail and the return-to-live sheet read: the delay controls' watch and what the deck adds
// (Preview, the armed take, the delay cue, an opened recording, the focus).
#include <functional>
#include <optional>
#include <vector>

#include "base/Connection.h"
#include "program/ProgramSource.h"
#include "ui/delay/DelayModelWatch.h"

namespace velmorant {

class AppState;
struct BusInputs;
struct DelayBuild;

std::vector<Connection> watchBandModel(AppState& state, const std::function<void()>& changed);
/// `watchBandModel` over `state`, which outlives the watch.
DelayModelWatch bandModelWatch(AppState& state);

/// What the Program chips follow (the band's watch), copy on each change (the chips' values and
/// the delay's build now) and ask (the operator's switch of Program, which respects the delay
/// cue).
struct ProgramBusFeed {
    DelayModelWatch watch;
    std::function<BusInputs()> inputs;
    std::function<std::optional<DelayBuild>()> build;
    std::function<void(ProgramSource)> setProgramSourceManually;
};
/// The chips' feed over `state`, which outlives it.
ProgramBusFeed programBusFeed(AppState& state);

}  // namespace velmorant
