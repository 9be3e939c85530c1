/*
 * Meters each packet in two stages. process() first measures raw peak and RMS per channel, without
 * the lock, into buffers that it alone uses. Under lock_ it then converts them to dB, merges them
 * with the previous levels and copies the result. Publishing comes after the lock is released, so
 * other threads wait neither for the sample loop nor for the store.
 */
#include "audio/AudioMeterEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>


namespace velmorant {

namespace {

// Marks a hold that was never set. It is tested by equality before any subtraction, since taking
// the minimum from a non-negative time would overflow.
constexpr int64_t distantPast = std::numeric_limits<int64_t>::min();
constexpr int64_t holdNanos = int64_t(AudioMeterEngine::holdSeconds * 1e9);

/// Largest magnitude and root mean square of channel `c` of `frames` interleaved samples,
/// scaled so that full scale is 1.0.
template <class Sample>
void measure(const uint8_t* data, int64_t channels, int64_t frames, int64_t c, float scale, float& peak,
             float& rms) {
    // Partial sums let the additions overlap instead of waiting on one another.
    float p[4] = {0, 0, 0, 0};
    // Summed in double, as a float sum would lose small squares in a long packet.
    double s[4] = {0, 0, 0, 0};
    auto at = [&](int64_t i) {
        Sample v;
        // memcpy, because the bytes need not be aligned for Sample.
        std::memcpy(&v, data + (i * channels + c) * int64_t(sizeof(Sample)), sizeof(Sample));
        return float(v) * scale;
    };
    int64_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        for (int j = 0; j < 4; ++j) {
            const float x = at(i + j);
            p[j] = std::max(p[j], std::fabs(x));
            s[j] += double(x) * double(x);
        }
    }
    for (; i < frames; ++i) {
        const float x = at(i);
        p[0] = std::max(p[0], std::fabs(x));
        s[0] += double(x) * double(x);
    }
    peak = std::max(std::max(p[0], p[1]), std::max(p[2], p[3]));
    // Needs at least one frame, which process() ensures before it measures.
    rms = float(std::sqrt((s[0] + s[1] + s[2] + s[3]) / double(frames)));
}

float toDB(float amplitude) {
    // Catches silence before log10(0) gives minus infinity. The cut at 0.00001 is −100 dB, already
    // under the floor; an amplitude of 0.5 gives about −6 dB.
    if (amplitude <= 0.00001f) return ChannelLevel::floorDB;
    return std::max(20.0f * std::log10(amplitude), ChannelLevel::floorDB);
}

}  // namespace

AudioMeterEngine::AudioMeterEngine(const HostClock& clock) : clock_(&clock), lastUpdate_(clock.now()) {}

void AudioMeterEngine::setOutput(std::shared_ptr<MeterLevelStore> output) {
    std::lock_guard guard(lock_);
    output_ = std::move(output);
}

int64_t AudioMeterEngine::clipCount() const {
    std::lock_guard guard(lock_);
    return clipCount_;
}

void AudioMeterEngine::reset(int channelCount) {
    const size_t n = size_t(std::max(channelCount, 0));
    std::shared_ptr<MeterLevelStore> output;
    {
        std::lock_guard guard(lock_);
        levels_.assign(n, ChannelLevel{});
        holdTimes_.assign(n, distantPast);
        output = output_;
    }
    if (output) output->resetLevels(int(n));
}

void AudioMeterEngine::process(const CaptureAudioPacket& packet) {
    const int64_t channels = packet.format.channelCount;
    const int64_t frames = packet.frameCount;
    if (channels < 1 || frames < 1) return;
    const int64_t width = packet.format.bitDepth == 16 ? 2 : 4;
    // Counts as 0 when there is no data, so the check below returns before the pointer is used.
    // That check divides because multiplying huge claims could overflow: 4096 bytes of 16-bit
    // stereo allow 4096 / 2 / 2 = 1024 frames.
    const size_t available = packet.data ? packet.data->size() : 0;
    // Checked before anything is sized from the packet's claims.
    if (uint64_t(frames) > available / uint64_t(width) / uint64_t(channels)) return;

    // The buffers only grow; after a packet with fewer channels the tail holds old values, so the
    // loops stop at `channels`.
    if (rawPeaks_.size() < size_t(channels)) {
        rawPeaks_.resize(size_t(channels));
        rawRMS_.resize(size_t(channels));
    }
    const uint8_t* data = packet.data->data();
    for (int64_t c = 0; c < channels; ++c) {
        if (width == 2)
            measure<int16_t>(data, channels, frames, c, 1.0f / 32768.0f, rawPeaks_[size_t(c)], rawRMS_[size_t(c)]);
        else
            measure<int32_t>(data, channels, frames, c, 1.0f / 2147483648.0f, rawPeaks_[size_t(c)], rawRMS_[size_t(c)]);
    }

    const int64_t now = clock_->now();
    std::shared_ptr<MeterLevelStore> output;
    int64_t clips;
    {
        std::lock_guard guard(lock_);
        if (levels_.size() != size_t(channels)) {
            levels_.assign(size_t(channels), ChannelLevel{});
            holdTimes_.assign(size_t(channels), distantPast);
        }
        // A clock that steps back gives no fall rather than a rise.
        const double dt = std::max(0.0, HostTime::toSeconds(now - lastUpdate_));
        lastUpdate_ = now;
        const float fall = float(dt * decayDBPerSecond);
        for (size_t c = 0; c < size_t(channels); ++c) {
            const ChannelLevel old = levels_[c];
            const float peakDB = toDB(rawPeaks_[c]);
            const float rmsDB = toDB(rawRMS_[c]);
            ChannelLevel next = old;
            // Rises at once but falls gradually: after 0.1 s the fall is 2 dB, so a −6 reading
            // followed by a −40 packet becomes −8.
            next.peak = peakDB > old.peak ? peakDB : std::max(peakDB, old.peak - fall);
            next.rms = rmsDB > old.rms ? rmsDB : std::max(rmsDB, old.rms - fall);
            // At exactly 1.5 s the hold still stands. Once it has expired, it drops straight to
            // this packet's peak, however quiet.
            const bool holdExpired = holdTimes_[c] == distantPast || now - holdTimes_[c] > holdNanos;
            if (peakDB >= old.holdPeak || holdExpired) {
                next.holdPeak = peakDB;
                holdTimes_[c] = now;
            }
            // Counted once per channel and packet: a stereo packet over the limit on both channels
            // adds 2, however many samples exceed it.
            if (peakDB > clipDB) {
                ++clipCount_;
                next.clipped = true;
            }
            levels_[c] = next;
        }
        published_.assign(levels_.begin(), levels_.end());
        clips = clipCount_;
        // This reference keeps the store alive through publish() even if setOutput() replaces it
        // meanwhile.
        output = output_;
    }
    if (output) output->publish(published_, clips);
}

}  // namespace velmorant
