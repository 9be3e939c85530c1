#pragma once
// The sound processing of one switcher input's mixer strip. On every tick the switcher's mix
// hands it the input's block of 48 kHz interleaved stereo float and the input's setting; it
// changes the block in place (channel choice, delay, noise gate, ten-band equaliser,
// compressor, trim and balance) and feeds the strip's meters. The fader is not applied to the
// samples (the mix multiplies by the setting's linearGain); the post meter shows it.
//
// One processor per input, never run concurrently with itself. The meters are shared with the
// interface, which reads them on the main thread.
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "audio/Biquad.h"
#include "audio/StripMeters.h"
#include "audio/SwitcherAudioSetting.h"
#include "base/HostTime.h"

namespace velmorant {

class AudioStripProcessor {
public:
    static constexpr int64_t sampleRate = 48000;
    /// Stereo frames the delay ring holds (a little more than the longest delay).
    static constexpr int64_t ringFrames = 52096;
    static constexpr int64_t maxDelayFrames = 48000;
    /// Frames over which a change of delay crossfades from the old tap to the new one.
    static constexpr int64_t crossfadeFrames = 480;

    // Time constants as single-precision 1 − e^(−1/(τ·48 kHz)) and e^(−1/2400).
    static constexpr float gateEnvelopeFall = 0.9995834f;     // 50 ms
    static constexpr float gateOpening = 0.020617843f;        // 1 ms
    static constexpr float gateClosing = 0.00020831823f;      // 100 ms
    static constexpr float compressorAttack = 0.00415802f;    // 5 ms
    static constexpr float compressorRelease = 0.00017356873f;  // 120 ms

    /// Meter times come from `clock` (CLOCK_MONOTONIC unless a test gives another).
    explicit AudioStripProcessor(const HostClock& clock = HostClock::system());

    /// Processes the whole frames of `block` in place (an odd last sample is neither touched
    /// nor metered; fewer than two samples do nothing at all). Allocates only on the first
    /// block (the delay ring) and when the equaliser's band gains change.
    void process(std::span<float> block, const SwitcherAudioSetting& setting);

    const std::shared_ptr<StripMeters>& meters() const { return meters_; }

    // The carried state, for inspection.
    const std::vector<Biquad>& eqFilters() const { return eqFilters_; }
    int64_t delayFrames() const { return delayFrames_; }
    float gateGain() const { return gateGain_; }
    float compEnvelopeDB() const { return compEnvelopeDB_; }

    /// The largest magnitude of the left and of the right samples.
    static std::pair<float, float> peaks(std::span<const float> block);
    /// Runs `filters` in list order over `block`, exactly as Biquad::process one after another.
    static void runCascade(std::span<Biquad> filters, std::span<float> block);

private:
    static void applyChannel(std::span<float> block, AudioChannelMode mode);
    void applyDelay(std::span<float> block, double ms);
    void applyGate(std::span<float> block, float thresholdDB);
    void applyEQ(std::span<float> block, const std::vector<double>& bandsDB);
    /// Returns the block's largest gain reduction in dB (0 when none).
    float applyCompressor(std::span<float> block, float ratio, float thresholdDB);
    static void applyTrimAndBalance(std::span<float> block, double trimDB, double balance);
    void writeRing(const float* frames, int64_t count);
    void flushTinyState();

    const HostClock* clock_;
    std::shared_ptr<StripMeters> meters_ = std::make_shared<StripMeters>();
    std::vector<float> ring_;
    int64_t ringWrite_ = 0;
    int64_t delayFrames_ = 0;
    float gateEnvelope_ = 0;
    float gateGain_ = 1;
    std::vector<double> eqBands_;
    std::vector<Biquad> eqFilters_;
    std::vector<Biquad> eqRebuild_;  // reused while building a new filter list
    float compEnvelopeDB_ = -120;
};

}  // namespace velmorant
