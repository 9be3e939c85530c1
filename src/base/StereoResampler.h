#pragma once
// Linear-interpolation rate conversion of interleaved stereo float sound to 48 kHz. The read
// position and the last input frame carry from call to call, so consecutive buffers of one
// stream join without a seam. Shared by every source that hands sound at another rate to the mix.
#include <array>
#include <span>
#include <vector>

namespace velmorant {

class StereoResampler {
public:
    static constexpr double outputRate = 48000;

    /// `step` is the source rate ÷ 48,000 (input frames advanced per output frame).
    explicit StereoResampler(double step) : step(step) {}

    /// Interleaved stereo floats at the source rate in, interleaved stereo floats at 48 kHz out.
    /// Fewer than 2 floats give nothing and leave the state as it was; a trailing odd float is
    /// ignored.
    std::vector<float> process(std::span<const float> input);

    double step;
    /// Fractional read position in input frames, relative to the next call's first frame.
    double position = 0;
    /// The last input frame of the previous call (frame −1 of the next), left then right.
    std::array<float, 2> last{0, 0};
};

}  // namespace velmorant
