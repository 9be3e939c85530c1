/*
 * Converts each Program tick's samples to 32-bit integers in a shared byte buffer and passes them
 * to the meter engine with the tick's times.
 */
#include "engine/ProgramMeterOutput.h"

#include <cstring>

#include "audio/AudioMeterEngine.h"
#include "media/MediaPlayer.h"
#include "program/ProgramTick.h"

namespace velmorant {

ProgramMeterOutput::ProgramMeterOutput(std::shared_ptr<AudioMeterEngine> meters)
    : meters_(std::move(meters)), samples_(std::make_shared<std::vector<uint8_t>>()) {}

void ProgramMeterOutput::didTick(ProgramClock&, const ProgramTick& tick) {
    // The audio holds interleaved channels, so 1600 values make 800 stereo frames and 6400 bytes.
    // The division drops an odd last value, and a tick with less than one frame is not metered.
    const int64_t frames = int64_t(tick.audio.size()) / format.channelCount;
    if (frames < 1) return;
    // The meter engine keeps no packet, so the buffer is free again once it returns.
    if (samples_.use_count() != 1) samples_ = std::make_shared<std::vector<uint8_t>>();
    samples_->resize(size_t(frames * format.channelCount) * sizeof(int32_t));
    uint8_t* out = samples_->data();
    for (size_t i = 0; i < size_t(frames * format.channelCount); ++i) {
        const int32_t v = MediaPlayer::sampleToInt32(tick.audio[i]);
        // The buffer is made of bytes, so each sample is copied in by memcpy rather than through a
        // cast pointer.
        std::memcpy(out + i * sizeof(int32_t), &v, sizeof(int32_t));
    }
    CaptureAudioPacket packet;
    packet.data = samples_;
    packet.frameCount = frames;
    packet.format = format;
    packet.streamTime = tick.time;
    packet.hostTime = tick.hostTime;
    meters_->process(packet);
}

}  // namespace velmorant
