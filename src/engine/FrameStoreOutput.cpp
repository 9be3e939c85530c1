#include "engine/FrameStoreOutput.h"

#include "program/ProgramTick.h"

namespace velmorant {

void FrameStoreOutput::didTick(ProgramClock&, const ProgramTick& tick) {
    if (!tick.isNewFrame || !tick.frame) return;
    const ProgramFrame& frame = *tick.frame;
    store_->publish(DisplayFrame{frame.pixelBuffer, frame.format, frame.frameIndex.value_or(0), frame.hostTime, true,
                                 std::nullopt});
}

}  // namespace velmorant
