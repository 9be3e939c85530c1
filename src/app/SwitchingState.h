#pragma once
// The switcher's mirror in the model: its inputs, Preview and Live, and the media inputs on
// Preview and Live. The switcher is taken from the switcher service's state as it tells it; the
// engine coordinator writes the media inputs. Main thread only.
#include <optional>

#include "app/ModelProperty.h"
#include "program/SwitcherState.h"

namespace velmorant {

struct SwitchingState {
    ModelProperty<SwitcherState> switcher;
    /// The media input on the switcher's Preview, and the one that is live.
    ModelProperty<std::optional<SwitcherMediaCue>> switcherMediaCue, switcherLiveMediaCue;

    /// Mirrors the switcher as the switcher service told it; the same state again writes nothing.
    void take(const SwitcherState& published);
};

}  // namespace velmorant
