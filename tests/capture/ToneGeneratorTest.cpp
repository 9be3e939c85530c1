/*
 * Generates PCM in several formats and measures it: samples are decoded back to fractions of full
 * scale, then judged by peak level and by zero crossings. The generator carries its sample
 * position from call to call, so tone and burst timing depend on everything generated before. The
 * tests therefore build a new generator wherever the timing must start at zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "capture/ToneGenerator.h"

using namespace velmorant;

namespace {
// Sample `frame` of `channel` as a fraction of full scale.
double sample(const std::vector<uint8_t>& pcm, const AudioFormat& f, int64_t frame, int64_t channel) {
    const size_t bytes = size_t(f.bitDepth / 8);
    const uint8_t* p = pcm.data() + size_t(frame * f.channelCount + channel) * bytes;
    if (f.bitDepth == 16) return int16_t(p[0] | p[1] << 8) / 32767.0;
    // The three bytes go into the top of a 32-bit word, and the shift back by 8 extends the sign:
    // FF FF FF becomes FFFFFF00, then -1.
    if (f.bitDepth == 24) return (int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8) / 8388607.0;
    int32_t v;
    std::memcpy(&v, p, 4);
    return v / 2147483647.0;
}

double peak(const std::vector<uint8_t>& pcm, const AudioFormat& f, int64_t from, int64_t to, int64_t channel) {
    double m = 0;
    // The range is half open, so neighbouring ranges such as the burst and the rest share no
    // sample.
    for (int64_t k = from; k < to; ++k) m = std::max(m, std::fabs(sample(pcm, f, k, channel)));
    return m;
}
}  // namespace

TEST(ToneGenerator, ConsecutiveCallsJoinSeamlessly) {
    for (AudioFormat f : {AudioFormat{48000, 2, 32}, AudioFormat{48000, 8, 16}, AudioFormat{44100, 3, 24}}) {
        // One generator is asked twice for 800 frames, the other once for 1600. Equal bytes prove
        // that phase and burst timing carry over.
        ToneGenerator split(f), whole(f);
        auto a = split.generate(800);
        auto b = split.generate(800);
        a.insert(a.end(), b.begin(), b.end());
        EXPECT_EQ(a, whole.generate(1600));
        EXPECT_EQ(a.size(), size_t(1600 * f.channelCount * f.bitDepth / 8));
        EXPECT_EQ(split.samplePosition(), 1600);
    }
}

TEST(ToneGenerator, FirstChannelBurstsForATenthOfEverySecond) {
    AudioFormat f{48000, 2, 32};
    ToneGenerator tone(f);
    auto pcm = tone.generate(2 * 48000);
    for (int64_t second : {0, 1}) {
        int64_t base = second * 48000;
        // A tenth of a second is 4800 frames at 48 kHz: the burst peaks at 0.5, the rest at 0.1.
        EXPECT_NEAR(peak(pcm, f, base, base + 4800, 0), 0.5, 0.001);
        EXPECT_NEAR(peak(pcm, f, base + 4800, base + 48000, 0), 0.1, 0.001);
        EXPECT_NEAR(peak(pcm, f, base, base + 48000, 1), 0.1, 0.001);
    }
    // The burst starts on the first sample frame of the second, not the one before.
    EXPECT_LE(std::fabs(sample(pcm, f, 47999, 0)), 0.1);
}

TEST(ToneGenerator, FurtherChannelsCarryQuietLowerTones) {
    AudioFormat f{48000, 9, 32};
    ToneGenerator tone(f);
    auto pcm = tone.generate(48000);
    for (int64_t channel = 2; channel < 9; ++channel) {
        // Each channel lies a quarter octave below the one before: channel 5 is 440 / 2 = 220 Hz.
        const double frequency = 440 * std::pow(2.0, (1.0 - double(channel)) / 4);
        int crossings = 0;
        for (int64_t k = 1; k < 48000; ++k)
            crossings += (sample(pcm, f, k - 1, channel) < 0) != (sample(pcm, f, k, channel) < 0);
        // A sine changes sign twice per cycle, so half the crossings in one second is the
        // frequency in hertz.
        EXPECT_NEAR(crossings / 2.0, frequency, 1.0) << "channel " << channel;
        EXPECT_NEAR(peak(pcm, f, 0, 48000, channel), 0.03, 0.0005);
    }
}

TEST(ToneGenerator, NothingAskedNothingGiven) {
    ToneGenerator tone({48000, 2, 32});
    tone.generate(10);
    EXPECT_TRUE(tone.generate(0).empty());
    EXPECT_EQ(tone.samplePosition(), 10);
    EXPECT_TRUE(ToneGenerator({48000, 0, 32}).generate(480).empty());
}

TEST(ToneGenerator, TwentyFourBitsArePackedAndOtherDepthsAreSilent) {
    AudioFormat f{48000, 2, 24};
    auto pcm = ToneGenerator(f).generate(4800);
    ASSERT_EQ(pcm.size(), 4800u * 2 * 3);
    EXPECT_NEAR(peak(pcm, f, 0, 4800, 0), 0.5, 0.001);
    auto odd = ToneGenerator({48000, 2, 20}).generate(100);
    // The sample size is 20 / 8 = 2 bytes in integer division, giving 400 bytes of silence.
    EXPECT_EQ(odd.size(), 100u * 2 * 2);
    EXPECT_TRUE(std::all_of(odd.begin(), odd.end(), [](uint8_t b) { return b == 0; }));
}
