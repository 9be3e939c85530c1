#pragma once
// What the deck holds ready for Program and what waits for the operator to release a held
// Program: the delay cued while it still builds (the deck's program watcher takes a cued delay
// to Program once it is ready), a build interrupted by a hold, a delay change deferred while
// Program is held (and whether it changes only Minimum Delay), and the short settling after a
// Clear Emergency that rebuilds the delay. All false at start. Main thread.
#include "app/ModelProperty.h"
#include "base/Connection.h"

namespace velmorant {

class DeckCue {
public:
    DeckCue();
    DeckCue(const DeckCue&) = delete;
    DeckCue& operator=(const DeckCue&) = delete;

    /// The one cue of the application.
    static DeckCue& shared();

    /// The delay goes to Program once built; observers hear only real changes.
    ModelProperty<bool> delayCued{false};
    /// A hold or emergency cut interrupted the build: the delay is built again on release.
    ModelProperty<bool> holdInterruptedBuild{false};
    /// A new delay or Minimum Delay waits for Resume or Clear Emergency. Clearing it clears
    /// `minimumOnlyChange` too.
    ModelProperty<bool> delayChangePending{false};
    /// The waiting change is only one of Minimum Delay.
    ModelProperty<bool> minimumOnlyChange{false};
    /// A Clear Emergency's rebuild is settling; the holding automation leaves the build alone.
    ModelProperty<bool> settlingBuild{false};

    /// Every mark false again.
    void reset();

private:
    Connection pendingCleared_;
};

}  // namespace velmorant
