#pragma once
// The switcher's mirror in the model: its inputs, Preview and Live, and the media inputs on
// Preview and Live. The switcher is taken from the switcher service's state as it tells it; the
// engine coordinator writes the media inputs. Main thread only.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/ModelProperty.h"
#include "base/Uuid.h"
#include "program/SwitcherState.h"

namespace velmorant {

struct SwitchingState {
    ModelProperty<SwitcherState> switcher;
    /// The media input on the switcher's Preview, and the one that is live.
    ModelProperty<std::optional<SwitcherMediaCue>> switcherMediaCue, switcherLiveMediaCue;

    /// Mirrors the switcher as the switcher service told it; the same state again writes nothing.
    void take(const SwitcherState& published);

    /// There is something to switch: two or more inputs, or a single input waiting on Preview
    /// with nothing Live.
    bool switcherCanSwitch() const;
    /// The input with that number, or with that id (none for none).
    std::optional<SwitcherInputState> switcherInput(int64_t number) const;
    std::optional<SwitcherInputState> switcherInput(const std::optional<Uuid>& id) const;
    /// The replay input is on Program or being transitioned to it.
    bool replayTileOnAir() const;
    /// The inputs offered for the recorded-input choice: all but the replay input, in order.
    std::vector<SwitcherInputState> inputsThatCanRecord() const;
};

}  // namespace velmorant
