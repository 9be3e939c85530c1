/*
 * Makes numbered pictures and constant-level sound to feed a Program bus, and a listener that
 * notes what comes out. The listener's mutex and condition variable connect the delivering thread
 * with the test. To study a stalled output, a test calls hold(), sends a picture, waits for it
 * with waitForFrames() and finally calls release().
 */
#pragma once
// Pictures, sound and a Program bus listener for the coordinator's tests.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "capture/CaptureAudioPacket.h"
#include "capture/TimedAudioPacket.h"
#include "capture/TimedFrame.h"
#include "program/ProgramOutput.h"

namespace velmorant::test {

// All pictures share one 16 by 16 buffer, so only index and time tell them apart. Index 60 gets
// the time 60 * 1001 / 60000 = 1.001 s.
inline TimedFrame timedFrame(int64_t index, bool hasSignal = true) {
    static const PixelBufferRef pixels = PixelBuffer::create(PixelFormat::bgra, 16, 16);
    TimedFrame timed;
    timed.frame.pixelBuffer = pixels;
    timed.frame.hasValidSignal = hasSignal;
    timed.frame.hostTime = MediaTime::make(index * 1001, 60000);
    timed.frameIndex = index;
    return timed;
}

/// `frames` of 32-bit stereo at 48 kHz, every sample at `level` of full scale.
inline TimedAudioPacket stereoPacket(int64_t frames, double level) {
    // Two channels of four bytes make 8 bytes a frame: 480 frames need 3840 bytes.
    auto data = std::make_shared<std::vector<uint8_t>>(size_t(frames) * 8);
    // The level must stay within -1 to 1 to fit 32 bits; 0.5 gives 1073741823, the fraction being
    // cut off.
    const int32_t sample = int32_t(level * 2147483647.0);
    for (size_t i = 0; i < size_t(frames) * 2; ++i) std::memcpy(data->data() + i * 4, &sample, 4);
    TimedAudioPacket packet;
    packet.packet.data = data;
    packet.packet.frameCount = frames;
    packet.packet.format = AudioFormat{48000, 2, 32};
    return packet;
}

/// Records what the bus passes on; while `hold()` is in force, the first picture's call waits.
class RecordingBusOutput final : public ProgramOutput {
public:
    void didOutputFrame(ProgramBus&, const ProgramFrame& frame) override {
        std::unique_lock lock(mutex_);
        // Noted before the wait, so waitForFrames() sees the picture while its call is still held.
        // A picture without an index is noted as -1.
        frames_.push_back(frame.frameIndex.value_or(-1));
        changed_.notify_all();
        // Waiting gives up the mutex, which lets release() and the readers in.
        changed_.wait(lock, [&] { return !held_; });
    }
    void didOutputAudio(ProgramBus&, const ProgramAudio&) override {
        std::lock_guard lock(mutex_);
        ++audioPackets_;
    }
    void didSwitchTo(ProgramBus&, ProgramSource) override {}
    void programBusAudioDiscontinuity(ProgramBus&) override {}

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    /// Waits until `count` pictures have arrived.
    void waitForFrames(size_t count) {
        std::unique_lock lock(mutex_);
        // There is no time limit, so ask only for as many pictures as will really arrive.
        changed_.wait(lock, [&] { return frames_.size() >= count; });
    }
    std::vector<int64_t> frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    int audioPackets() const {
        std::lock_guard lock(mutex_);
        return audioPackets_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    std::vector<int64_t> frames_;
    int audioPackets_ = 0;
};

}  // namespace velmorant::test
