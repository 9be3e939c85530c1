#pragma once
// Plays sound that arrives in pieces from other threads on one output device with low, bounded
// latency: a FIFO of 48 kHz interleaved stereo float drained by the device's render thread.
// At most 0.25 s stays unread (older sound is dropped so it never lags further); playing starts
// once 40 ms are queued, and after running dry the output stays silent until 40 ms are queued
// again, so that a starved stream gives clean gaps instead of crackle. The player's volume is a
// gain on what it renders; its output device plays at unity.
//
// `start`, `stop`, `setOutputDevice` and the configuration change run on the main thread;
// `enqueue` and `flush` on any thread; `render` on the device's thread. The render path holds
// the lock only to copy at most one request's frames and allocates nothing.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture/CaptureAudioPacket.h"
#include "program/StereoSampleRing.h"
#include "replay/AudioOutput.h"

namespace velmorant {

class AudioPlaybackEngine {
public:
    static constexpr int64_t sampleRate = 48000;
    static constexpr double maxBufferedSeconds = 0.25;
    /// Most unread frames kept (0.25 s).
    static constexpr int64_t maxBufferedFrames = 12000;
    /// Frames (40 ms) that must be unread before playing starts.
    static constexpr int64_t primeFrames = 1920;
    /// The gain a new player plays at.
    static constexpr double defaultVolume = 0.8;

    explicit AudioPlaybackEngine(std::unique_ptr<AudioOutput> output = std::make_unique<NullAudioOutput>());
    ~AudioPlaybackEngine();
    AudioPlaybackEngine(const AudioPlaybackEngine&) = delete;
    AudioPlaybackEngine& operator=(const AudioPlaybackEngine&) = delete;

    void start();
    void stop();
    /// Empties the FIFO and re-arms priming.
    void flush();
    /// The gain applied to every rendered sample, within 0…1 (not a number: 0). Any thread;
    /// takes effect at the next render.
    void setVolume(double volume);
    double volume() const { return volume_.load(); }
    /// The device with this unique id, or the system default when absent; false (a running
    /// player stays on its previous device) when it cannot be chosen.
    bool setOutputDevice(const std::optional<std::string>& uid);

    /// Interleaved stereo float at 48 kHz. Ignored unless running and ≥ 2 samples.
    void enqueue(std::span<const float> stereo);
    /// Interleaved signed-integer PCM of 16, 24 or 32 bits. Ignored unless running, with
    /// channels and frames; also ignored when the data is shorter than the frames claim, or
    /// with another bit depth (logged). Mono plays on both sides; channels past two are dropped.
    void enqueue(std::span<const uint8_t> data, int64_t frames, const AudioFormat& format);
    void enqueue(const CaptureAudioPacket& packet);

    /// The render function: fills `frames` interleaved stereo frames.
    void render(float* out, int64_t frames);
    /// The output device changed under the player: it stops until the next `start`.
    void configurationChanged();

    bool running() const { return running_.load(); }
    bool needsReconnect() const { return needsReconnect_; }
    int64_t underruns() const;
    int64_t queued() const;
    bool primed() const;
    int64_t bufferedFrames() const;

private:
    void append(std::span<const float> stereo, int64_t frames);

    std::unique_ptr<AudioOutput> output_;
    mutable std::mutex lock_;
    StereoSampleRing fifo_{maxBufferedFrames};
    bool primed_ = false;
    int64_t underruns_ = 0;
    int64_t queued_ = 0;
    std::atomic<bool> running_{false};
    // The render path's gain; the output itself always plays at unity.
    std::atomic<float> volume_{float(defaultVolume)};
    bool needsReconnect_ = false;
    std::vector<float> scratch_;  // conversion space of enqueue, guarded by scratchLock_
    std::vector<float> resampleScratch_;
    std::mutex scratchLock_;
};

}  // namespace velmorant
