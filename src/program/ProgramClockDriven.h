#pragma once
// A source the Program clock ticks before each Program tick (the switcher), on the clock's queue.
namespace velmorant {

class ProgramClock;

class ProgramClockDriven {
public:
    virtual ~ProgramClockDriven() = default;
    /// `dueAt`: the tick's due time in host-clock seconds.
    virtual void programClockWillTick(ProgramClock& clock, double dueAt) = 0;
};

}  // namespace velmorant
