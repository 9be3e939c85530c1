#pragma once
// Bounds what a Program output's queue holds while it falls behind the clock: every waiting tick
// would hold its picture (8 MB at 1080p) and the backlog would grow without end, so only the
// first few wait with theirs and later ones are handed over with their sound alone.
#include <atomic>

#include "program/ProgramTick.h"

namespace velmorant {

class ProgramTickBacklog {
public:
    /// A tick as it waits on the output's queue.
    struct Waiting {
        ProgramTick tick;
        /// The tick's picture was left out to bound the backlog.
        bool pictureLeftOut = false;
    };

    explicit ProgramTickBacklog(int maximumWaitingPictures) : maximum_(maximumWaitingPictures) {}

    /// Where the tick is handed over (any thread): the tick whole while fewer than the maximum
    /// wait with their picture, else without it.
    Waiting admit(const ProgramTick& tick);
    /// On the output's queue, as a tick that `admit` gave is taken up.
    void taken(const Waiting& waiting) {
        if (!waiting.pictureLeftOut) --waitingPictures_;
    }

private:
    const int maximum_;
    std::atomic<int> waitingPictures_{0};
};

}  // namespace velmorant
