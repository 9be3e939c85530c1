#pragma once
// The switcher's mirror in the model: its inputs, Preview and Live, and the media inputs on
// Preview and Live. The engine coordinator writes them; main thread only.
#include <optional>

#include "app/ModelProperty.h"
#include "program/SwitcherState.h"

namespace velmorant {

struct SwitchingState {
    ModelProperty<SwitcherState> switcher;
    /// The media input on the switcher's Preview, and the one that is live.
    ModelProperty<std::optional<SwitcherMediaCue>> switcherMediaCue, switcherLiveMediaCue;
};

}  // namespace velmorant
