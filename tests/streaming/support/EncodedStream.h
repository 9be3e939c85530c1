#pragma once
// Real encoder output for the link and muxer tests and benchmarks: the test pattern and the test
// tone through the stream's own H.264 (libx264) and AAC encoders, in the order a stream would
// hand them over (by time, video first on a tie).
#include <cstdint>
#include <variant>
#include <vector>

#include "capture/FrameRate.h"
#include "streaming/StreamAudioEncoder.h"
#include "streaming/StreamVideoEncoder.h"

namespace velmorant::test {

struct EncodedStream {
    std::vector<EncodedVideoPacket> video;
    std::vector<EncodedAudioPacket> audio;
    std::vector<uint8_t> audioSpecificConfig;

    /// Both kinds merged by time.
    std::vector<std::variant<const EncodedVideoPacket*, const EncodedAudioPacket*>> inOrder() const;

    /// `seconds` of a `width`×`height` test pattern at `rate` (keyframes every `keyframeSeconds`)
    /// and of the test tone, stereo 48 kHz at 128 kbit/s. With `grain` the pictures carry moving
    /// noise, so that the encoder spends the bit rate it was given.
    static EncodedStream make(int width, int height, FrameRate rate, int64_t videoBitrate, double seconds,
                              double keyframeSeconds = 1.0, bool grain = false);
};

}  // namespace velmorant::test
