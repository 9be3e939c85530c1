#pragma once
// Turns packets of interleaved integer PCM into per-channel meter readings: peak and RMS in
// dBFS with a floor of −90, a 1.5 s peak hold, a release of 20 dB per second of elapsed time,
// a clip flag that sticks until the channel list is rebuilt, and a clip count that only grows.
// Each packet's readings are published into the output MeterLevelStore.
//
// `process` runs on the thread that delivers the audio (one thread at a time per engine);
// `reset` and `setOutput` may come from any thread. Elapsed time is measured on a monotonic
// clock, so a change of the wall clock never makes a falling meter rise.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/ChannelLevel.h"
#include "audio/MeterLevelStore.h"
#include "base/HostTime.h"
#include "capture/CaptureAudioPacket.h"

namespace velmorant {

class AudioMeterEngine {
public:
    static constexpr double holdSeconds = 1.5;
    static constexpr float decayDBPerSecond = 20.0f;
    /// A peak above this counts as a clip.
    static constexpr float clipDB = -0.1f;

    explicit AudioMeterEngine(const HostClock& clock = HostClock::system());

    /// Where readings are published (held strongly); none: readings are kept but not shown.
    void setOutput(std::shared_ptr<MeterLevelStore> output);

    /// `channelCount` silent readings with expired holds (a negative count counts as 0), and
    /// the same silent list in the output store with a higher version. The clip count stays.
    void reset(int channelCount);

    /// Meters one packet of signed 16-bit (bitDepth 16) or 32-bit (any other depth) samples
    /// and publishes. Packets without channels or frames, or whose data is shorter than their
    /// frame count needs, are ignored. No allocation once the largest channel count was seen.
    void process(const CaptureAudioPacket& packet);

    int64_t clipCount() const;

private:
    const HostClock* clock_;
    mutable std::mutex lock_;
    // Guarded by lock_:
    std::vector<ChannelLevel> levels_;
    std::vector<int64_t> holdTimes_;
    int64_t lastUpdate_;
    int64_t clipCount_ = 0;
    std::shared_ptr<MeterLevelStore> output_;
    // Used by `process` alone:
    std::vector<float> rawPeaks_;
    std::vector<float> rawRMS_;
    std::vector<ChannelLevel> published_;
};

}  // namespace velmorant
