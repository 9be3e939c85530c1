#pragma once
// The mixdown of a sound track of more than two channels to stereo, by the channels' labels:
// fronts to their side, centre to both at −3 dB, surrounds to their side at −3 dB, the
// low-frequency and height channels left out, and the gains scaled so that neither side's gains
// add up to more than 1.41.
#include <cstdint>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace velmorant {

struct StereoDownmix {
    /// Number of source channels it is made for.
    int channels = 0;
    /// Weight of each source channel in the left and in the right output.
    std::vector<float> left, right;

    /// None for fewer than 3 labels (a stereo or mono track needs no mixdown).
    static std::optional<StereoDownmix> make(const std::vector<uint32_t>& labels);
    /// None unless the layout names more than 2 channels.
    static std::optional<StereoDownmix> make(const AVChannelLayout& layout);
    /// The channel label numbers of a layout's channels, in order (0 for a channel without one).
    static std::vector<uint32_t> labels(const AVChannelLayout& layout);
    /// The channel label number of one FFmpeg channel.
    static uint32_t label(AVChannel channel);

    /// Planar float sound as interleaved stereo: mixed down by `mix` when it is made for more
    /// than two channels, the first two channels as they are, mono on both sides.
    static std::vector<float> interleaved(const float* const* planes, int channels, int frames,
                                          const StereoDownmix* mix);

    bool operator==(const StereoDownmix&) const = default;
};

}  // namespace velmorant
