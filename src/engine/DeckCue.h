#pragma once
// What the deck holds ready to take to Program once it can: the delay, cued while it still
// builds. The deck's program watcher takes a cued delay to Program once it is ready. Main thread.
#include "app/ModelProperty.h"

namespace velmorant {

class DeckCue {
public:
    /// The one cue of the application.
    static DeckCue& shared();

    /// The delay goes to Program once built; observers hear only real changes.
    ModelProperty<bool> delayCued{false};
};

}  // namespace velmorant
