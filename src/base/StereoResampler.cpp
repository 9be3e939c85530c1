#include "base/StereoResampler.h"

#include <cmath>

namespace velmorant {

std::vector<float> StereoResampler::process(std::span<const float> input) {
    std::vector<float> out;
    const size_t frames = input.size() / 2;
    // A step that never advances would produce output without end.
    if (frames == 0 || !(step > 0) || !std::isfinite(step)) return out;
    const double end = double(frames) - 1;  // output stops before the last input frame
    const size_t bound = position < end ? size_t(std::ceil((end - position) / step)) + 1 : 0;
    out.resize(2 * bound);
    size_t made = 0;
    double p = position;
    const float* in = input.data();
    // Positions before the first frame read between `last` and frame 0 (or `last` alone).
    for (; p < 0 && p < end && made < bound; ++made, p += step) {
        auto i = ptrdiff_t(p);
        if (double(i) > p) --i;
        const float t = float(p - double(i));
        const float* b = i < -1 ? last.data() : in;
        out[2 * made] = last[0] + (b[0] - last[0]) * t;
        out[2 * made + 1] = last[1] + (b[1] - last[1]) * t;
    }
    // From frame 0 on, each position is counted from where this loop starts rather than summed
    // step by step, so the positions do not wait on one another.
    const double from = p;
    const size_t first = made;
    for (size_t k = 0; made < bound; ++made, ++k) {
        p = from + double(k) * step;
        if (!(p < end)) break;
        const auto i = ptrdiff_t(p);  // p ≥ 0: truncation is floor
        const float t = float(p - double(i));
        const float* a = in + 2 * i;
        out[2 * made] = a[0] + (a[2] - a[0]) * t;
        out[2 * made + 1] = a[1] + (a[3] - a[1]) * t;
    }
    if (made == bound) p = from + double(made - first) * step;
    out.resize(2 * made);
    last = {input[2 * frames - 2], input[2 * frames - 1]};
    position = p - double(frames);
    return out;
}

}  // namespace velmorant
