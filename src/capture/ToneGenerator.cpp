/*
 * Produces sine test tones as interleaved little-endian PCM, one block per call. The phase of each
 * channel and the running sample position carry over between calls, so consecutive blocks join
 * without a click whatever their lengths.
 */
#include "capture/ToneGenerator.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace {
constexpr double twoPi = 2 * M_PI;

void storeLE(uint8_t* p, int64_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) p[b] = uint8_t(uint64_t(value) >> (8 * b));
}
}  // namespace

ToneGenerator::ToneGenerator(const AudioFormat& format)
    : format_(format), phase_(size_t(std::max<int64_t>(format.channelCount, 0)), 0.0) {}

std::vector<uint8_t> ToneGenerator::generate(int64_t frames) {
    const int64_t channels = int64_t(phase_.size());
    const int bytes = int(std::max<int64_t>(format_.bitDepth, 0) / 8);
    if (frames <= 0) return {};
    // Zero-filled, so a depth or sample rate that cannot be rendered still returns a block of
    // silence.
    std::vector<uint8_t> out(size_t(frames) * size_t(channels) * size_t(bytes), 0);
    const int64_t rate = format_.sampleRate;
    double fullScale = 0;
    switch (format_.bitDepth) {
        case 16: fullScale = 32767.0; break;
        case 24: fullScale = 8388607.0; break;
        case 32: fullScale = 2147483647.0; break;
        default: break;  // silence
    }
    if (rate > 0 && fullScale > 0 && channels > 0) {
        std::vector<double> step(static_cast<size_t>(channels));
        for (int64_t i = 0; i < channels; ++i) {
            // From the third channel on, pitch falls by a quarter octave per channel: index 2 is
            // about 370 Hz, index 5 is 220 Hz.
            double frequency = i < 2 ? 1000.0 : 440.0 * std::pow(2.0, double(1 - i) / 4.0);
            step[size_t(i)] = twoPi * frequency / double(rate);
        }
        for (int64_t k = 0; k < frames; ++k) {
            const double t = double((samplePosition_ + k) % rate) / double(rate);
            uint8_t* frame = out.data() + size_t(k * channels * bytes);
            for (int64_t i = 0; i < channels; ++i) {
                // The first channel is louder for the first tenth of each second, at 48000 Hz the
                // first 4800 samples.
                const double amplitude = i == 0 ? (t < 0.1 ? 0.5 : 0.1) : i == 1 ? 0.1 : 0.03;
                double& phase = phase_[size_t(i)];
                const double value = amplitude * std::sin(phase);
                phase += step[size_t(i)];
                // Keeps the phase small, so precision does not fade over a long run.
                if (phase > twoPi) phase -= twoPi;
                storeLE(frame + i * bytes, int64_t(value * fullScale), bytes);
            }
        }
    }
    // Advances for silent blocks too.
    samplePosition_ += frames;
    return out;
}

}  // namespace velmorant
