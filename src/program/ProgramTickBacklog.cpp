/*
 * Counts a tick's picture before judging it, so threads admitting at once cannot together exceed
 * the maximum.
 */
#include "program/ProgramTickBacklog.h"

namespace velmorant {

ProgramTickBacklog::Waiting ProgramTickBacklog::admit(const ProgramTick& tick) {
    Waiting waiting{tick, false};
    if (waitingPictures_.fetch_add(1) < maximum_) return waiting;
    --waitingPictures_;
    waiting.tick.frame.reset();
    waiting.pictureLeftOut = true;
    return waiting;
}

}  // namespace velmorant
