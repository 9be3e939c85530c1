#pragma once
// Keeps a frame store showing what the Program clock airs: each tick with a new picture publishes
// it; a tick that repeats the previous picture changes nothing.
#include <memory>

#include "capture/VideoFrameStore.h"
#include "program/ProgramClockOutput.h"

namespace velmorant {

class FrameStoreOutput final : public ProgramClockOutput {
public:
    explicit FrameStoreOutput(std::shared_ptr<VideoFrameStore> store) : store_(std::move(store)) {}
    const std::shared_ptr<VideoFrameStore>& store() const { return store_; }
    void didTick(ProgramClock& clock, const ProgramTick& tick) override;

private:
    const std::shared_ptr<VideoFrameStore> store_;
};

}  // namespace velmorant
