#pragma once
// Meters Program's sound: each tick of the Program clock becomes one packet of 48 kHz stereo
// 32-bit samples for the Program meter engine. The packet's buffer is reused from tick to tick.
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/CaptureFormat.h"
#include "program/ProgramClockOutput.h"

namespace velmorant {

class AudioMeterEngine;

class ProgramMeterOutput final : public ProgramClockOutput {
public:
    static constexpr AudioFormat format{48000, 2, 32};

    explicit ProgramMeterOutput(std::shared_ptr<AudioMeterEngine> meters);
    void didTick(ProgramClock& clock, const ProgramTick& tick) override;

private:
    const std::shared_ptr<AudioMeterEngine> meters_;
    // Only the clock's queue touches it.
    std::shared_ptr<std::vector<uint8_t>> samples_;
};

}  // namespace velmorant
