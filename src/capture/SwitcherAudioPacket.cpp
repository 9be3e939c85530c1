/*
 * Turns interleaved stereo floats into one integer PCM packet. Format and both times are filled in
 * first, so even a refused format returns a stamped packet. Otherwise one buffer is sized for all
 * frames, each frame gets its left and right sample, and the finished buffer moves into the
 * packet.
 */
#include "capture/SwitcherAudioPacket.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace velmorant::SwitcherAudio {

CaptureAudioPacket packet(std::span<const float> samples, const AudioFormat& format, MediaTime streamTime,
                          MediaTime hostTime) {
    CaptureAudioPacket p;
    p.format = format;
    p.streamTime = streamTime;
    p.hostTime = hostTime;
    // Zero marks a depth without a packing.
    const int bytes = format.bitDepth == 16 ? 2 : format.bitDepth == 24 ? 3 : format.bitDepth == 32 ? 4 : 0;
    // An odd trailing sample is dropped: 5 samples give 2 frames.
    const int64_t frames = int64_t(samples.size() / 2);
    const int64_t channels = std::max<int64_t>(format.channelCount, 1);
    if (bytes == 0 || channels > (int64_t(1) << 16)) {
        p.data = std::make_shared<const std::vector<uint8_t>>();
        return p;
    }
    // The zero fill is what makes channels beyond the second silent.
    auto data = std::make_shared<std::vector<uint8_t>>(size_t(frames) * size_t(channels) * size_t(bytes), 0);
    auto clamped = [](float v) -> double {
        // Must come before the clamp, which passes NaN through; converting NaN to an integer is
        // undefined.
        if (std::isnan(v)) return 0.0;
        return std::clamp(double(v), -1.0, 1.0);
    };
    auto write = [&](uint8_t* at, float v) {
        double c = clamped(v);
        if (bytes == 2) {
            // The cast truncates toward zero: 0.5 becomes 16383.
            int16_t s = int16_t(float(c) * 32767.0f);
            std::memcpy(at, &s, 2);
        } else if (bytes == 3) {
            int32_t s = int32_t(c * 8388607.0);
            at[0] = uint8_t(s);
            at[1] = uint8_t(s >> 8);
            at[2] = uint8_t(s >> 16);
        } else {
            // Scaled in double, since float would round 2147483647 up to 2147483648 and full scale
            // would overflow the int32_t.
            int32_t s = int32_t(c * 2147483647.0);
            std::memcpy(at, &s, 4);
        }
    };
    const size_t frameBytes = size_t(channels) * size_t(bytes);
    uint8_t* out = data->data();
    for (int64_t j = 0; j < frames; ++j) {
        uint8_t* frame = out + size_t(j) * frameBytes;
        write(frame, samples[2 * j]);
        if (channels >= 2) write(frame + bytes, samples[2 * j + 1]);
    }
    p.frameCount = frames;
    p.data = std::move(data);
    return p;
}

}  // namespace velmorant::SwitcherAudio
