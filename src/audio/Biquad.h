#pragma once
// One peaking filter of the strip equaliser, filtering both channels of interleaved stereo
// blocks with its own state per channel (transposed direct form II, single precision).
#include <span>

namespace velmorant {

struct Biquad {
    /// The band centre in hertz; identifies the filter when the band gains change.
    double frequency = 0;
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1L = 0, z2L = 0, z1R = 0, z2R = 0;

    /// A peaking filter at `frequency` (capped at 21.6 kHz) with `gainDB` at its centre for
    /// 48 kHz sound; coefficients computed in double precision and normalised by a0. State 0.
    static Biquad peaking(double frequency, double gainDB);

    /// Filters the whole frames of `block` (left, right interleaved) in place and keeps the
    /// state for the next block.
    void process(std::span<float> block);
};

}  // namespace velmorant
