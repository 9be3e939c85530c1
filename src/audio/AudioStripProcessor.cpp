#include "audio/AudioStripProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace velmorant {

namespace {

/// Flushes denormal results and inputs to zero for the scope of one block, so that decaying
/// envelopes and filter state after long silence do not fall onto the slow denormal path.
/// The caller's floating-point mode is restored afterwards.
class FlushDenormals {
public:
#if defined(__SSE2__)
    FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }  // FTZ | DAZ
    ~FlushDenormals() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#endif
};

/// Values this small are inaudible; state below it is set to 0 between blocks.
constexpr float tiny = 1e-20f;
void flush(float& x) {
    if (std::fabs(x) < tiny) x = 0;
}

int64_t wrapFrame(int64_t frame) {
    frame %= AudioStripProcessor::ringFrames;
    return frame < 0 ? frame + AudioStripProcessor::ringFrames : frame;
}

}  // namespace

AudioStripProcessor::AudioStripProcessor(const HostClock& clock) : clock_(&clock) {
    eqFilters_.reserve(AudioEQ::frequencies.size());
    eqRebuild_.reserve(AudioEQ::frequencies.size());
}

std::pair<float, float> AudioStripProcessor::peaks(std::span<const float> block) {
    const size_t samples = block.size() / 2 * 2;
    const float* s = block.data();
    float left = 0, right = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Four frames at a time in two registers of (left, right, left, right); the compiler does
    // not vectorise a maximum of floats by itself. A NaN sample is passed over either way.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 m0 = _mm_setzero_ps(), m1 = _mm_setzero_ps();
    for (; i + 8 <= samples; i += 8) {
        m0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(s + i), magnitude), m0);
        m1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(s + i + 4), magnitude), m1);
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_max_ps(m0, m1));
    left = std::max(lanes[0], lanes[2]);
    right = std::max(lanes[1], lanes[3]);
#endif
    for (; i < samples; i += 2) {
        left = std::max(left, std::fabs(s[i]));
        right = std::max(right, std::fabs(s[i + 1]));
    }
    return {left, right};
}

void AudioStripProcessor::process(std::span<float> block, const SwitcherAudioSetting& setting) {
    if (block.size() < 2) return;
    FlushDenormals flushDenormals;
    std::span<float> frames = block.first(block.size() / 2 * 2);

    applyChannel(frames, setting.channel);
    const auto pre = peaks(frames);
    applyDelay(frames, setting.delayMs);

    if (setting.isPlain()) {
        meters_->setGainReduction(0);
    } else {
        if (setting.gate.isOn) {
            applyGate(frames, float(setting.gate.thresholdDB));
        } else {
            gateEnvelope_ = 0;
            gateGain_ = 1;
        }
        const auto& bands = setting.eq.bandsDB;
        if (setting.eq.isOn && std::any_of(bands.begin(), bands.end(), [](double g) { return g != 0; }))
            applyEQ(frames, bands);
        float reduction = 0;
        if (setting.compressor.ratio > 1.001) {
            reduction = applyCompressor(frames, float(setting.compressor.ratio), float(setting.compressor.thresholdDB));
        } else {
            compEnvelopeDB_ = -120;
        }
        meters_->setGainReduction(reduction);
        applyTrimAndBalance(frames, setting.trimDB, setting.balance);
        flushTinyState();
    }

    const auto post = peaks(frames);
    const float fader = SwitcherAudioSetting::faderGain(setting.gainDB);
    const double now = HostTime::toSeconds(clock_->now());
    meters_->pre.record(pre.first, pre.second, now);
    meters_->post.record(post.first * fader, post.second * fader, now);
}

void AudioStripProcessor::applyChannel(std::span<float> block, AudioChannelMode mode) {
    const size_t frames = block.size() / 2;
    float* s = block.data();
    switch (mode) {
        case AudioChannelMode::stereo: return;
        case AudioChannelMode::left:
            for (size_t k = 0; k < frames; ++k) s[2 * k + 1] = s[2 * k];
            return;
        case AudioChannelMode::right:
            for (size_t k = 0; k < frames; ++k) s[2 * k] = s[2 * k + 1];
            return;
    }
}

void AudioStripProcessor::writeRing(const float* frames, int64_t count) {
    while (count > 0) {
        const int64_t run = std::min(count, ringFrames - ringWrite_);
        std::memcpy(ring_.data() + ringWrite_ * 2, frames, size_t(run) * 2 * sizeof(float));
        frames += run * 2;
        count -= run;
        ringWrite_ = (ringWrite_ + run) % ringFrames;
    }
}

void AudioStripProcessor::applyDelay(std::span<float> block, double ms) {
    const int64_t frames = int64_t(block.size() / 2);
    // Rounded half away from zero; a negative (or unreadable) delay is none.
    const int64_t target = ms > 0 ? int64_t(std::round(std::min(ms, 1000.0) / 1000.0 * double(sampleRate))) : 0;
    if (ring_.size() != size_t(ringFrames) * 2) {
        ring_.assign(size_t(ringFrames) * 2, 0.0f);
        ringWrite_ = 0;
    }
    float* s = block.data();
    if (target == delayFrames_ && target == 0) {
        // No delay: the ring keeps the recent input so a later delay plays from the past at once.
        writeRing(s, frames);
        return;
    }

    const int64_t fade = target == delayFrames_ ? 0 : std::min(crossfadeFrames, frames);
    float* ring = ring_.data();
    int64_t k = 0;
    for (; k < fade; ++k) {
        const int64_t w = ringWrite_;
        ring[2 * w] = s[2 * k];
        ring[2 * w + 1] = s[2 * k + 1];
        const float* fresh = ring + 2 * wrapFrame(w - target);
        const float* old = ring + 2 * wrapFrame(w - delayFrames_);
        const float x = float(k + 1) / float(fade);
        s[2 * k] = (1 - x) * old[0] + x * fresh[0];
        s[2 * k + 1] = (1 - x) * old[1] + x * fresh[1];
        ringWrite_ = (w + 1) % ringFrames;
    }
    // The rest in chunks: writing a chunk before reading it back is the same as going frame by
    // frame as long as a chunk cannot reach round the ring to a frame it still has to read
    // (ringFrames − maxDelayFrames = 4096 frames).
    constexpr int64_t chunk = ringFrames - maxDelayFrames;
    while (k < frames) {
        const int64_t n = std::min(chunk, frames - k);
        writeRing(s + 2 * k, n);
        if (target > 0) {
            int64_t from = wrapFrame(ringWrite_ - n - target);
            float* out = s + 2 * k;
            for (int64_t left = n; left > 0;) {
                const int64_t run = std::min(left, ringFrames - from);
                std::memcpy(out, ring + 2 * from, size_t(run) * 2 * sizeof(float));
                out += run * 2;
                left -= run;
                from = (from + run) % ringFrames;
            }
        }
        k += n;
    }
    delayFrames_ = target;
}

void AudioStripProcessor::applyGate(std::span<float> block, float thresholdDB) {
    const float threshold = std::pow(10.0f, thresholdDB / 20.0f);
    const size_t frames = block.size() / 2;
    float* s = block.data();
    float envelope = gateEnvelope_;
    float gain = gateGain_;
    for (size_t k = 0; k < frames; ++k) {
        const float p = std::max(std::fabs(s[2 * k]), std::fabs(s[2 * k + 1]));
        envelope = envelope < p ? p : envelope * gateEnvelopeFall;
        const float target = threshold <= envelope ? 1.0f : 0.0f;
        const float c = target > gain ? gateOpening : gateClosing;
        gain += (target - gain) * c;
        s[2 * k] *= gain;
        s[2 * k + 1] *= gain;
    }
    gateEnvelope_ = envelope;
    gateGain_ = gain;
}

void AudioStripProcessor::applyEQ(std::span<float> block, const std::vector<double>& bandsDB) {
    if (bandsDB != eqBands_) {
        // Bands at 0 dB get no filter (and so lose their state); a band that stays on keeps
        // its state across a change of gain.
        eqRebuild_.clear();
        const size_t count = std::min(bandsDB.size(), AudioEQ::frequencies.size());
        for (size_t i = 0; i < count; ++i) {
            if (bandsDB[i] == 0) continue;
            const double frequency = AudioEQ::frequencies[i];
            Biquad filter = Biquad::peaking(frequency, bandsDB[i]);
            auto previous = std::find_if(eqFilters_.begin(), eqFilters_.end(),
                                         [&](const Biquad& f) { return f.frequency == frequency; });
            if (previous != eqFilters_.end()) {
                filter.z1L = previous->z1L;
                filter.z2L = previous->z2L;
                filter.z1R = previous->z1R;
                filter.z2R = previous->z2R;
            }
            eqRebuild_.push_back(filter);
        }
        eqFilters_.swap(eqRebuild_);
        eqBands_ = bandsDB;
    }
    runCascade(eqFilters_, block);
}

void AudioStripProcessor::runCascade(std::span<Biquad> filters, std::span<float> block) {
#if defined(__SSE2__)
    // Frame by frame through every filter, left and right side by side in one register: the
    // filters' feedback chains then overlap instead of running one after another. Each lane
    // does the same single-precision operations in the same order as Biquad::process.
    constexpr size_t most = AudioEQ::frequencies.size();
    if (!filters.empty() && filters.size() <= most) {
        const size_t n = filters.size();
        __m128 b0[most], b1[most], b2[most], a1[most], a2[most], z1[most], z2[most];
        for (size_t j = 0; j < n; ++j) {
            const Biquad& f = filters[j];
            b0[j] = _mm_set1_ps(f.b0);
            b1[j] = _mm_set1_ps(f.b1);
            b2[j] = _mm_set1_ps(f.b2);
            a1[j] = _mm_set1_ps(f.a1);
            a2[j] = _mm_set1_ps(f.a2);
            z1[j] = _mm_setr_ps(f.z1L, f.z1R, 0, 0);
            z2[j] = _mm_setr_ps(f.z2L, f.z2R, 0, 0);
        }
        const size_t frames = block.size() / 2;
        float* s = block.data();
        for (size_t k = 0; k < frames; ++k) {
            __m128 x = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(s + 2 * k));
            for (size_t j = 0; j < n; ++j) {
                const __m128 y = _mm_add_ps(_mm_mul_ps(b0[j], x), z1[j]);
                z1[j] = _mm_sub_ps(_mm_add_ps(z2[j], _mm_mul_ps(b1[j], x)), _mm_mul_ps(a1[j], y));
                z2[j] = _mm_sub_ps(_mm_mul_ps(b2[j], x), _mm_mul_ps(a2[j], y));
                x = y;
            }
            _mm_storel_pi(reinterpret_cast<__m64*>(s + 2 * k), x);
        }
        for (size_t j = 0; j < n; ++j) {
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, z1[j]);
            filters[j].z1L = lanes[0];
            filters[j].z1R = lanes[1];
            _mm_store_ps(lanes, z2[j]);
            filters[j].z2L = lanes[0];
            filters[j].z2R = lanes[1];
        }
        return;
    }
#endif
    for (Biquad& filter : filters) filter.process(block);
}

float AudioStripProcessor::applyCompressor(std::span<float> block, float ratio, float thresholdDB) {
    const float slope = 1.0f - 1.0f / std::max(ratio, 1.0f);
    const size_t frames = block.size() / 2;
    float* s = block.data();
    float envelope = compEnvelopeDB_;
    float largest = 0;
    for (size_t k = 0; k < frames; ++k) {
        const float p = std::max(std::fabs(s[2 * k]), std::fabs(s[2 * k + 1]));
        const float level = p > 0.000001f ? 20.0f * std::log10(p) : -120.0f;
        const float c = level > envelope ? compressorAttack : compressorRelease;
        envelope += (level - envelope) * c;
        const float over = envelope - thresholdDB;
        if (over > 0) {
            const float reduction = over * slope;
            largest = std::max(largest, reduction);
            const float gain = std::pow(10.0f, -reduction / 20.0f);
            s[2 * k] *= gain;
            s[2 * k + 1] *= gain;
        }
    }
    compEnvelopeDB_ = envelope;
    return largest;
}

void AudioStripProcessor::applyTrimAndBalance(std::span<float> block, double trimDB, double balance) {
    const float trim = trimDB >= 0 ? std::pow(10.0f, float(std::min(trimDB, 24.0)) / 20.0f) : 1.0f;
    // A linear pan that only attenuates the far side.
    const float b = float(balance);
    float left = 1, right = 1;
    if (b < -1) {
        right = 0;
    } else if (b >= 1) {
        left = 0;
    } else if (b > 0) {
        left = 1 - b;
    } else if (b < 0) {
        right = 1 + b;
    }
    if (trim == 1 && left == 1 && right == 1) return;
    const float gl = left * trim, gr = right * trim;
    const size_t frames = block.size() / 2;
    float* s = block.data();
    for (size_t k = 0; k < frames; ++k) {
        s[2 * k] *= gl;
        s[2 * k + 1] *= gr;
    }
}

void AudioStripProcessor::flushTinyState() {
    flush(gateEnvelope_);
    flush(gateGain_);
    for (Biquad& f : eqFilters_) {
        flush(f.z1L);
        flush(f.z2L);
        flush(f.z1R);
        flush(f.z2R);
    }
}

}  // namespace velmorant
