#include "base/StereoResampler.h"

#include <cmath>

namespace velmorant {

std::vector<float> StereoResampler::process(std::span<const float> input) {
    std::vector<float> out;
    const size_t frames = input.size() / 2;
    // A step that never advances would produce output without end.
    if (frames == 0 || !(step > 0) || !std::isfinite(step)) return out;
    const double end = double(frames) - 1;  // output stops before the last input frame
    if (position < end) out.reserve(2 * (size_t(std::ceil((end - position) / step)) + 1));
    double p = position;
    while (p < end) {
        const double base = std::floor(p);
        const auto i = ptrdiff_t(base);
        const float t = float(p - base);
        // Frames before the first one read as `last`.
        const float* a = i < 0 ? last.data() : input.data() + 2 * i;
        const float* b = i < -1 ? last.data() : input.data() + 2 * (i + 1);
        out.push_back(a[0] + (b[0] - a[0]) * t);
        out.push_back(a[1] + (b[1] - a[1]) * t);
        p += step;
    }
    last = {input[2 * frames - 2], input[2 * frames - 1]};
    position = p - double(frames);
    return out;
}

}  // namespace velmorant
