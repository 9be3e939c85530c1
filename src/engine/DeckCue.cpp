/*
 * Creates one shared deck cue on first use and hands out a reference to it.
 */
#include "engine/DeckCue.h"

namespace velmorant {

DeckCue& DeckCue::shared() {
    static DeckCue cue;
    return cue;
}

}  // namespace velmorant
