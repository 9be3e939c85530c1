#pragma once
// A consumer of the Program clock, called on the clock's queue once per tick. The tick is only
// valid during the call: an output that keeps its sound copies it.
#include "program/ProgramTick.h"

namespace velmorant {

class ProgramClock;

class ProgramClockOutput {
public:
    virtual ~ProgramClockOutput() = default;
    virtual void didTick(ProgramClock& clock, const ProgramTick& tick) = 0;
};

}  // namespace velmorant
