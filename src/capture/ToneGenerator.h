#pragma once
// The test inputs' sound: interleaved little-endian integer PCM. Channels 0 and 1 carry 1 kHz,
// channel 0 with a 100 ms burst (0.5 instead of 0.1) at the start of every second; channel
// i ≥ 2 carries a quiet 440 × 2^((1 − i) / 4) Hz. Phases and position carry over between calls,
// so consecutive buffers join without a click.
//
// Bit depths: 16 and 32 bits as signed integers, 24 bits packed in three bytes; any other depth
// gives silence of the right size.
#include <cstdint>
#include <vector>

#include "capture/CaptureFormat.h"

namespace velmorant {

class ToneGenerator {
public:
    explicit ToneGenerator(const AudioFormat& format);

    const AudioFormat& format() const { return format_; }
    int64_t samplePosition() const { return samplePosition_; }
    const std::vector<double>& phase() const { return phase_; }

    /// `frames` sample frames: frames × channels × (bitDepth ÷ 8) bytes; empty for 0.
    std::vector<uint8_t> generate(int64_t frames);

private:
    AudioFormat format_;
    std::vector<double> phase_;
    int64_t samplePosition_ = 0;
};

}  // namespace velmorant
