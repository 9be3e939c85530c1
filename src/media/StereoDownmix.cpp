/*
 * Folds decoded sound of any channel count into interleaved stereo. A channel layout becomes
 * numeric labels, the labels become one left and one right gain per channel, and those gains
 * weight the planes as they are summed. Layouts of one or two channels, or without channel names,
 * get no mix, and the samples are then copied directly.
 */
#include "media/StereoDownmix.h"

#include <algorithm>
#include <numeric>

namespace velmorant {

namespace {
constexpr float centre = 0.7071f;
constexpr float centreSurround = 0.49999037f;
constexpr float maxSideSum = 1.41f;
}  // namespace

// The numbers are the keys of the gain table in make, so both switches must agree. A channel not
// listed gives 0, which has no gain there.
uint32_t StereoDownmix::label(AVChannel channel) {
    switch (channel) {
        case AV_CHAN_FRONT_LEFT: return 1;
        case AV_CHAN_FRONT_RIGHT: return 2;
        case AV_CHAN_FRONT_CENTER: return 3;
        case AV_CHAN_LOW_FREQUENCY: return 4;
        case AV_CHAN_BACK_LEFT: return 5;
        case AV_CHAN_BACK_RIGHT: return 6;
        case AV_CHAN_FRONT_LEFT_OF_CENTER: return 7;
        case AV_CHAN_FRONT_RIGHT_OF_CENTER: return 8;
        case AV_CHAN_BACK_CENTER: return 9;
        case AV_CHAN_SIDE_LEFT: return 10;
        case AV_CHAN_SIDE_RIGHT: return 11;
        case AV_CHAN_TOP_CENTER: return 12;
        case AV_CHAN_TOP_FRONT_LEFT: return 13;
        case AV_CHAN_TOP_FRONT_CENTER: return 14;
        case AV_CHAN_TOP_FRONT_RIGHT: return 15;
        case AV_CHAN_TOP_BACK_LEFT: return 16;
        case AV_CHAN_TOP_BACK_CENTER: return 17;
        case AV_CHAN_TOP_BACK_RIGHT: return 18;
        case AV_CHAN_WIDE_LEFT: return 35;
        case AV_CHAN_WIDE_RIGHT: return 36;
        case AV_CHAN_LOW_FREQUENCY_2: return 37;
        case AV_CHAN_STEREO_LEFT: return 38;
        case AV_CHAN_STEREO_RIGHT: return 39;
        default: return 0;
    }
}

std::vector<uint32_t> StereoDownmix::labels(const AVChannelLayout& layout) {
    std::vector<uint32_t> out;
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC) return out;  // a count without channel names
    for (int i = 0; i < layout.nb_channels; ++i) out.push_back(label(av_channel_layout_channel_from_index(&layout, unsigned(i))));
    return out;
}

std::optional<StereoDownmix> StereoDownmix::make(const AVChannelLayout& layout) {
    const std::vector<uint32_t> names = labels(layout);
    // An unnamed layout yields no labels and so ends here too, whatever its channel count.
    if (names.size() <= 2) return std::nullopt;
    return make(names);
}

std::optional<StereoDownmix> StereoDownmix::make(const std::vector<uint32_t>& labels) {
    if (labels.size() < 3) return std::nullopt;
    StereoDownmix mix;
    mix.channels = int(labels.size());
    mix.left.assign(labels.size(), 0);
    mix.right.assign(labels.size(), 0);
    for (size_t i = 0; i < labels.size(); ++i) {
        switch (labels[i]) {
            case 1: case 7: case 35: mix.left[i] = 1; break;
            case 2: case 8: case 36: mix.right[i] = 1; break;
            case 3: case 42: mix.left[i] = mix.right[i] = centre; break;
            case 5: case 10: case 33: mix.left[i] = centre; break;
            case 6: case 11: case 34: mix.right[i] = centre; break;
            case 9: mix.left[i] = mix.right[i] = centreSurround; break;
            // Labels without a case, such as 0 or the low-frequency 4 and 37, keep gain 0 on both
            // sides and are not heard.
            default: break;
        }
    }
    const float sum = std::max(std::accumulate(mix.left.begin(), mix.left.end(), 0.0f),
                               std::accumulate(mix.right.begin(), mix.right.end(), 0.0f));
    // Both sides share one scale, set by the louder, so the balance holds. Labels 1 to 6 sum to 1
    // + 0.7071 + 0.7071 = 2.4142 per side; the scale is about 0.584, making the front gain 0.584
    // and the centre 0.413. A sum between 1 and 1.41 is left as it is.
    if (sum > 1) {
        const float scale = std::min(maxSideSum / sum, 1.0f);
        for (auto& g : mix.left) g *= scale;
        for (auto& g : mix.right) g *= scale;
    }
    return mix;
}

std::vector<float> StereoDownmix::interleaved(const float* const* planes, int channels, int frames,
                                              const StereoDownmix* mix) {
    // A negative count is raised to 0 before the cast, which would otherwise make it enormous.
    const size_t n = size_t(std::max(frames, 0));
    // The zeros are the starting point for the sums below, and also the silence returned when
    // there are no planes.
    std::vector<float> out(2 * n, 0.0f);
    if (!planes || channels < 1) return out;
    // The mix must be made for exactly this channel count, as its gains are indexed by plane.
    // Otherwise the first two planes are used and the rest dropped.
    if (channels > 2 && mix && mix->channels == channels) {
        for (int i = 0; i < channels; ++i) {
            const float* x = planes[i];
            const float l = mix->left[size_t(i)], r = mix->right[size_t(i)];
            if (!x || (l == 0 && r == 0)) continue;
            for (size_t k = 0; k < n; ++k) {
                out[2 * k] += x[k] * l;
                out[2 * k + 1] += x[k] * r;
            }
        }
    } else if (channels > 1 && planes[0] && planes[1]) {
        for (size_t k = 0; k < n; ++k) {
            out[2 * k] = planes[0][k];
            out[2 * k + 1] = planes[1][k];
        }
    } else if (planes[0]) {
        for (size_t k = 0; k < n; ++k) out[2 * k] = out[2 * k + 1] = planes[0][k];  // mono on both sides
    }
    return out;
}

}  // namespace velmorant
