/*
 * Turns device packets into stereo float blocks and provides the resampling and limiting used
 * around them. A converter picked by bit depth writes stereo at the packet's own rate, straight
 * into the result or, when the rate differs, into a scratch buffer that is then interpolated into
 * the result. Both resampling routes share one length calculation and one interpolation loop, so
 * they round alike. No state passes from call to call: each block is interpolated without its
 * neighbours' samples.
 */
#include "program/SwitcherAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Sample conversion runs for every packet on capture threads and the clock's queue; the build's
// -O2 leaves these loops scalar, vectorised they run about three times as fast.
#pragma GCC optimize("tree-vectorize")
namespace velmorant::SwitcherAudio {

namespace {

// No device delivers packets this long (12 hours at 48 kHz); a claim beyond it is treated as
// corrupt rather than turned into an allocation of that size.
constexpr int64_t maxFrames = int64_t(1) << 31;

struct Int16 {
    static constexpr size_t bytes = 2;
    static float read(const uint8_t* p) {
        // Copied rather than cast, because a sample's address in the byte buffer need not be
        // aligned.
        int16_t v;
        std::memcpy(&v, p, 2);
        return float(v) * (1.0f / 32768.0f);
    }
};
// The three bytes fill the top of a 32-bit word, so the shift down by 8 copies the sign: FF FF FF
// becomes FFFFFF00, then -1.
struct Int24 {
    static constexpr size_t bytes = 3;
    static float read(const uint8_t* p) {
        // Native (little-endian) 3-byte sample, sign-extended from bit 23.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v) * (1.0f / 8388608.0f);
    }
};
struct Int32 {
    static constexpr size_t bytes = 4;
    static float read(const uint8_t* p) {
        int32_t v;
        std::memcpy(&v, p, 4);
        return float(double(v) * (1.0 / 2147483648.0));
    }
};

// Converts the frames the data holds and silences the rest of `out` (frames × 2 floats).
template <class Sample>
void convert(const uint8_t* data, size_t byteCount, int64_t channels, int64_t frames, float* out) {
    const uint64_t samples = data ? byteCount / Sample::bytes : 0;
    const uint64_t ch = uint64_t(channels);
    // A trailing frame counts once its first two channels are present. With 6 channels, 8 samples
    // give (8 - 2) / 6 + 1 = 2 frames, while 7 samples give 1.
    const uint64_t needed = channels == 1 ? 1 : 2;  // samples of a frame that are read
    // Frames whose left and right samples both lie inside the data.
    uint64_t complete = samples >= needed ? (samples - needed) / ch + 1 : 0;
    // Capped at the claimed frame count, since `out` has room for no more even if the data is
    // longer.
    uint64_t n = std::min<uint64_t>(complete, uint64_t(frames));
    if (channels == 2) {
        // Already interleaved stereo: one straight pass the compiler vectorises.
        for (uint64_t i = 0; i < n * 2; ++i) out[i] = Sample::read(data + i * Sample::bytes);
    } else if (channels == 1) {
        for (uint64_t k = 0; k < n; ++k) {
            float v = Sample::read(data + k * Sample::bytes);
            out[2 * k] = v;
            out[2 * k + 1] = v;
        }
    } else {
        for (uint64_t k = 0; k < n; ++k) {
            const uint8_t* p = data + k * ch * Sample::bytes;
            out[2 * k] = Sample::read(p);
            out[2 * k + 1] = Sample::read(p + Sample::bytes);
        }
    }
    std::fill(out + n * 2, out + uint64_t(frames) * 2, 0.0f);
}

int64_t resampledLength(int64_t frames, int64_t from, int64_t to) {
    double target = std::round(double(to) * double(frames) / double(from));
    // Written as a negated "less than" so that NaN is refused too; -1 tells callers the length is
    // unusable.
    if (!(target < double(maxFrames))) return -1;
    return int64_t(target);
}

}  // namespace

void stretchInto(std::span<const float> input, std::span<float> output) {
    const int64_t n = int64_t(input.size() / 2);
    const int64_t target = int64_t(output.size() / 2);
    if (n < 1 || target < 1) return;
    if (target == 1) {
        output[0] = input[0];
        output[1] = input[1];
        return;
    }
    // Dividing by the gaps between frames, not the frames, pins both ends: 3 frames to 5 gives a
    // step of 0.5, so output frame 1 lies halfway between input frames 0 and 1.
    const double step = double(n - 1) / double(target - 1);
    for (int64_t i = 0; i < target; ++i) {
        double p = step * double(i);
        int64_t a = int64_t(p);
        // At the last output frame `a` can already be n - 1; the clamp keeps the read inside the
        // input.
        int64_t b = std::min(a + 1, n - 1);
        float f = float(p - double(a));
        output[2 * i] = input[2 * b] * f + input[2 * a] * (1 - f);
        output[2 * i + 1] = input[2 * b + 1] * f + input[2 * a + 1] * (1 - f);
    }
}

std::vector<float> stretch(std::span<const float> samples, int64_t target) {
    const int64_t n = int64_t(samples.size() / 2);
    if (n < 2 || target < 2 || target == n || target >= maxFrames)
        return std::vector<float>(samples.begin(), samples.end());
    std::vector<float> out(size_t(target) * 2);
    stretchInto(samples.first(size_t(n) * 2), out);
    return out;
}

std::vector<float> resample(std::span<const float> samples, int64_t from, int64_t to) {
    const int64_t n = int64_t(samples.size() / 2);
    if (n < 2 || from == to || from <= 0 || to <= 0) return std::vector<float>(samples.begin(), samples.end());
    int64_t target = resampledLength(n, from, to);
    // A target of 1 makes `stretch` return the input unchanged, which covers both tiny results and
    // the -1 of an excessive length.
    return stretch(samples, target < 2 ? 1 : target);
}

void stereoFloat(const CaptureAudioPacket& packet, std::vector<float>& out, std::vector<float>& scratch) {
    out.clear();
    const int64_t channels = packet.format.channelCount;
    const int64_t frames = packet.frameCount;
    if (channels <= 0 || frames <= 0 || frames >= maxFrames) return;
    const int64_t rate = packet.format.sampleRate;
    const bool resampling = rate > 0 && rate != programSampleRate && frames >= 2;
    // `out` and `scratch` must be different vectors, because interpolation reads one while writing
    // the other.
    std::vector<float>& native = resampling ? scratch : out;
    native.resize(size_t(frames) * 2);
    const uint8_t* data = packet.data ? packet.data->data() : nullptr;
    const size_t size = packet.data ? packet.data->size() : 0;
    switch (packet.format.bitDepth) {
        case 16: convert<Int16>(data, size, channels, frames, native.data()); break;
        case 24: convert<Int24>(data, size, channels, frames, native.data()); break;
        default: convert<Int32>(data, size, channels, frames, native.data()); break;
    }
    if (!resampling) return;
    int64_t target = resampledLength(frames, rate, programSampleRate);
    if (target < 2 || target == frames) {
        if (target < 0) {
            out.clear();
            return;
        }
        // The converted block sits in `scratch`; swapping hands it over without a copy. Two frames
        // at 192 kHz would round to 1, so they stay as two.
        out.swap(scratch);
        return;
    }
    out.resize(size_t(target) * 2);
    stretchInto(native, out);
}

std::vector<float> stereoFloat(const CaptureAudioPacket& packet) {
    std::vector<float> out, scratch;
    stereoFloat(packet, out, scratch);
    return out;
}

void softLimit(std::span<float> samples) {
    for (float& x : samples) {
        float m = std::fabs(x);
        // The curve meets the straight part at 0.9 with the same slope, so there is no step or
        // kink: 1.0 becomes about 0.976.
        if (m > 0.9f) x = std::copysign(0.9f + 0.1f * std::tanh((m - 0.9f) / 0.1f), x);
    }
}

}  // namespace velmorant::SwitcherAudio
