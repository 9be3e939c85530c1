#pragma once
// Sound levels put into a waveform store frame by frame, as the capture side would: one stereo
// 32-bit packet per frame whose both channels peak at the given level.
#include <cstring>
#include <memory>
#include <vector>

#include "media/WaveformStore.h"

namespace velmorant::test {

inline CaptureAudioPacket levelPacket(float level) {
    const auto sample = int32_t(double(level) * 2147483647.0);
    const int32_t samples[] = {sample, -sample, 0, 0};
    auto data = std::make_shared<std::vector<uint8_t>>(sizeof(samples));
    std::memcpy(data->data(), samples, sizeof(samples));
    CaptureAudioPacket packet;
    packet.data = data;
    packet.frameCount = 2;
    packet.format.sampleRate = 48000;
    packet.format.channelCount = 2;
    packet.format.bitDepth = 32;
    return packet;
}

inline void putLevel(WaveformStore& store, const FrameRate& rate, int64_t frame, float level) {
    store.ingest(levelPacket(level), rate.time(frame));
}

}  // namespace velmorant::test
