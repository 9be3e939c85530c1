/*
 * Keeps one process-wide set of deck marks, built on first use, and clears them together.
 */
#include "control/DeckCue.h"

namespace velmorant {

DeckCue& DeckCue::shared() {
    static DeckCue cue;
    return cue;
}

void DeckCue::reset() {
    delayCued.set(false);
    holdInterruptedBuild.set(false);
    delayChangePending.set(false);
    minimumOnlyChange.set(false);
    settlingBuild.set(false);
}

}  // namespace velmorant
