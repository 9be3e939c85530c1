/*
 * Checks the conversions between captured integer audio and the interleaved stereo float blocks
 * the switcher works on. stereoFloat reads a packet of some depth, layout and rate into 48 kHz
 * stereo, resample and stretch change a block's length, softLimit tames peaks, and packet turns a
 * block back into integers. The helpers build packets by hand, with a frame count given apart from
 * the data, so that the two can disagree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "program/SwitcherAudio.h"

using namespace velmorant;

namespace {

// The depth follows from the sample type, but `frames` is stored as given and not checked against
// the samples. Several tests rely on that to claim more frames than the data holds.
template <class T>
CaptureAudioPacket pcm(const std::vector<T>& samples, int64_t channels, int64_t frames, int64_t rate = 48000) {
    CaptureAudioPacket p;
    auto bytes = std::make_shared<std::vector<uint8_t>>(samples.size() * sizeof(T));
    std::memcpy(bytes->data(), samples.data(), bytes->size());
    p.data = bytes;
    p.frameCount = frames;
    p.format = AudioFormat{rate, channels, int64_t(sizeof(T) * 8)};
    return p;
}

// Little-endian 3-byte samples.
CaptureAudioPacket pcm24(const std::vector<int32_t>& samples, int64_t channels, int64_t frames) {
    CaptureAudioPacket p;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    for (int32_t s : samples) {
        // The low byte goes first and the sign ends up in the third byte: -(1 << 23) becomes 00 00
        // 80.
        bytes->push_back(uint8_t(s));
        bytes->push_back(uint8_t(s >> 8));
        bytes->push_back(uint8_t(s >> 16));
    }
    p.data = bytes;
    p.frameCount = frames;
    p.format = AudioFormat{48000, channels, 24};
    return p;
}

// Copies the bytes out instead of casting the pointer, which avoids alignment trouble. Needs a
// packet whose data is set; bytes beyond the last whole sample are dropped.
template <class T>
std::vector<T> samplesOf(const CaptureAudioPacket& p) {
    std::vector<T> out(p.data->size() / sizeof(T));
    std::memcpy(out.data(), p.data->data(), out.size() * sizeof(T));
    return out;
}

}  // namespace

TEST(SwitcherAudio, StereoFloatReadsEachDepthAndLayout) {
    // Reading divides by 32768 for 16 bits, so 16384 gives exactly 0.5 and the floats can be
    // compared with ==.
    EXPECT_EQ(SwitcherAudio::stereoFloat(pcm<int16_t>({16384, -16384}, 2, 1)), (std::vector<float>{0.5f, -0.5f}));
    // Mono is heard on both sides.
    EXPECT_EQ(SwitcherAudio::stereoFloat(pcm<int32_t>({1 << 30, -(1 << 29)}, 1, 2)),
              (std::vector<float>{0.5f, 0.5f, -0.25f, -0.25f}));
    // Six channels keep the first two.
    EXPECT_EQ(SwitcherAudio::stereoFloat(pcm<int16_t>({8192, -8192, 1, 2, 3, 4, 16384, 0, 5, 6, 7, 8}, 6, 2)),
              (std::vector<float>{0.25f, -0.25f, 0.5f, 0.0f}));
    // 24-bit samples are three bytes wide: reading them as four would mix neighbouring samples.
    EXPECT_EQ(SwitcherAudio::stereoFloat(pcm24({1 << 22, -(1 << 21), -(1 << 23), (1 << 23) - 1}, 2, 2)),
              (std::vector<float>{0.5f, -0.25f, -1.0f, float((1 << 23) - 1) / float(1 << 23)}));
}

TEST(SwitcherAudio, StereoFloatNeverReadsPastTheData) {
    // The packet claims 1000 frames but holds 600. The output length follows the claim, 2000
    // floats, and those from index 1200 on are silence.
    std::vector<int16_t> data(600 * 2, 16384);
    auto out = SwitcherAudio::stereoFloat(pcm(data, 2, 1000));
    ASSERT_EQ(out.size(), 2000u);
    EXPECT_EQ(out[1199], 0.5f);
    for (size_t i = 1200; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;

    // A frame whose right sample is missing stays silent; a trailing half sample is ignored.
    auto odd = pcm<int16_t>({16384, 16384, 16384}, 2, 2);
    EXPECT_EQ(SwitcherAudio::stereoFloat(odd), (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f}));
    auto partial = pcm<int16_t>({16384, 16384}, 2, 1);
    auto trimmed = std::make_shared<std::vector<uint8_t>>(*partial.data);
    // Three bytes remain: one whole left sample and half a right one. The frame is incomplete, so
    // both sides are silent.
    trimmed->pop_back();
    partial.data = trimmed;
    EXPECT_EQ(SwitcherAudio::stereoFloat(partial), (std::vector<float>{0.0f, 0.0f}));

    // Data is never set here, yet the frame count still decides the length: 4 frames make 8 zeros.
    CaptureAudioPacket none;
    none.frameCount = 4;
    none.format = AudioFormat{48000, 2, 16};
    EXPECT_EQ(SwitcherAudio::stereoFloat(none), std::vector<float>(8, 0.0f));
}

TEST(SwitcherAudio, StereoFloatOfDegenerateCountsIsEmpty) {
    for (auto [channels, frames] : {std::pair{0, 10}, {-1, 10}, {2, 0}, {2, -5}}) {
        auto p = pcm<int16_t>({1, 2, 3, 4}, channels, frames);
        EXPECT_TRUE(SwitcherAudio::stereoFloat(p).empty()) << channels << " " << frames;
    }
    // A huge channel count cannot overflow the sample index.
    EXPECT_EQ(SwitcherAudio::stereoFloat(pcm<int16_t>({16384, 16384}, int64_t(1) << 62, 2)),
              (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f}));
}

TEST(SwitcherAudio, OtherRatesBecome48kHzOfExactLength) {
    struct Case { int64_t rate, frames, expected; };
    // 441 frames at 44100 Hz last 10 ms, which is 480 frames at 48 kHz. A rate of zero or below
    // cannot be converted, so the block keeps its length, and so does a single frame, which has no
    // neighbour to interpolate with.
    for (auto c : {Case{44100, 441, 480}, Case{96000, 960, 480}, Case{32000, 320, 480}, Case{48000, 480, 480},
                   Case{0, 100, 100}, Case{-1, 100, 100}, Case{44100, 1, 1}}) {
        std::vector<int16_t> data(size_t(c.frames) * 2);
        // Both sides carry the same ramp. The longest block peaks at 959 * 10 = 9590, well inside
        // int16_t.
        for (int64_t i = 0; i < c.frames; ++i) data[size_t(i) * 2] = data[size_t(i) * 2 + 1] = int16_t(i * 10);
        auto out = SwitcherAudio::stereoFloat(pcm(data, 2, c.frames, c.rate));
        ASSERT_EQ(int64_t(out.size()), c.expected * 2) << c.rate;
        // The ends are kept and the ramp stays a ramp.
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_FLOAT_EQ(out[out.size() - 1], float((c.frames - 1) * 10) / 32768.0f) << c.rate;
        // Steps by two to compare left samples with left samples.
        for (size_t i = 2; i < out.size(); i += 2) ASSERT_GE(out[i], out[i - 2]) << c.rate;
    }
}

TEST(SwitcherAudio, ResampleRoundsTheLengthAndLeavesShortBlocks) {
    std::vector<float> block(2 * 100, 0.25f);
    EXPECT_EQ(SwitcherAudio::resample(block, 44100, 48000).size(), 2u * 109);  // 108.84 → 109
    EXPECT_EQ(SwitcherAudio::resample(block, 48000, 48000), block);
    std::vector<float> one{0.1f, 0.2f};
    EXPECT_EQ(SwitcherAudio::resample(one, 44100, 48000), one);
    // Down to fewer than 2 frames leaves the input.
    EXPECT_EQ(SwitcherAudio::resample(block, 48000, 10), block);
}

TEST(SwitcherAudio, StretchInterpolatesLinearlyBetweenFrames) {
    std::vector<float> three{0.0f, 1.0f, 0.5f, 0.0f, 1.0f, -1.0f};
    // Output frame i reads at source position i * (3 - 1) / (5 - 1), so frame 1 lies at 0.5,
    // halfway between (0, 1) and (0.5, 0), which gives (0.25, 0.5).
    EXPECT_EQ(SwitcherAudio::stretch(three, 5),
              (std::vector<float>{0.0f, 1.0f, 0.25f, 0.5f, 0.5f, 0.0f, 0.75f, -0.5f, 1.0f, -1.0f}));
    // Shrinking keeps the ends.
    EXPECT_EQ(SwitcherAudio::stretch(three, 2), (std::vector<float>{0.0f, 1.0f, 1.0f, -1.0f}));
    // A target equal to the present length, or below two frames, returns the block unchanged.
    for (int64_t target : {3, 1, 0, -4}) EXPECT_EQ(SwitcherAudio::stretch(three, target), three) << target;
    std::vector<float> single{0.3f, 0.4f};
    EXPECT_EQ(SwitcherAudio::stretch(single, 8), single);
}

TEST(SwitcherAudio, SoftLimitBendsOnlyAboveTheKnee) {
    std::vector<float> s{0.9f, -0.9f, 0.95f, 1.0f, -2.0f, 0.3f, 10.0f};
    SwitcherAudio::softLimit(s);
    EXPECT_EQ(s[0], 0.9f);
    EXPECT_EQ(s[1], -0.9f);
    // The expected values fit 0.9 + 0.1 * tanh((x - 0.9) / 0.1): for 0.95, tanh(0.5) is 0.4621,
    // which gives 0.9462. Samples up to 0.9 must come back bit for bit, hence the exact
    // comparisons around these.
    EXPECT_NEAR(s[2], 0.9462f, 1e-4);
    EXPECT_NEAR(s[3], 0.9762f, 1e-4);
    EXPECT_EQ(s[4], -1.0f);
    EXPECT_EQ(s[5], 0.3f);
    EXPECT_EQ(s[6], 1.0f);
    std::vector<float> empty;
    SwitcherAudio::softLimit(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(SwitcherAudio, PacketClampsAndScales) {
    auto p16 = SwitcherAudio::packet(std::vector<float>{1.5f, -1.0f, 0.5f, -0.25f}, AudioFormat{48000, 2, 16},
                                     MediaTime::make(7, 48000), MediaTime::make(9, 1000));
    EXPECT_EQ(p16.frameCount, 2);
    // Writing clamps to ±1, multiplies by 32767 and drops the fraction: 0.5 gives 16383.5 and then
    // 16383, -0.25 gives -8191.75 and then -8191.
    EXPECT_EQ(samplesOf<int16_t>(p16), (std::vector<int16_t>{32767, -32767, 16383, -8191}));
    EXPECT_EQ(p16.streamTime, MediaTime::make(7, 48000));
    EXPECT_EQ(p16.hostTime, MediaTime::make(9, 1000));
    EXPECT_FALSE(p16.mediaTime);

    auto p32 = SwitcherAudio::packet(std::vector<float>{0.5f, -1.0f}, AudioFormat{48000, 2, 32}, {}, {});
    // A float cannot hold 2147483647 and would round it up to 2147483648, so the scaling needs
    // more precision than float to arrive at these values.
    EXPECT_EQ(samplesOf<int32_t>(p32), (std::vector<int32_t>{1073741823, -2147483647}));

    // A NaN sample is silence, not full scale.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Converting NaN to an integer is undefined in C++, so it must be caught before the cast.
    auto quiet = SwitcherAudio::packet(std::vector<float>{nan, nan}, AudioFormat{48000, 2, 32}, {}, {});
    EXPECT_EQ(samplesOf<int32_t>(quiet), (std::vector<int32_t>{0, 0}));

    auto empty = SwitcherAudio::packet(std::vector<float>{}, AudioFormat{48000, 2, 16}, {}, {});
    EXPECT_EQ(empty.frameCount, 0);
    // Even without frames the data pointer is set, so a reader may dereference it.
    ASSERT_TRUE(empty.data);
    EXPECT_TRUE(empty.data->empty());
}

TEST(SwitcherAudio, PacketChannelLayouts) {
    std::vector<float> block{0.5f, -0.5f, 0.25f, -0.25f};
    auto mono = SwitcherAudio::packet(block, AudioFormat{48000, 1, 16}, {}, {});
    // Mono takes the left side. Averaging would give 0, as the two sides are opposite.
    EXPECT_EQ(samplesOf<int16_t>(mono), (std::vector<int16_t>{16383, 8191}));
    auto none = SwitcherAudio::packet(block, AudioFormat{48000, 0, 16}, {}, {});
    // A channel count of zero is written as if it were one.
    EXPECT_EQ(samplesOf<int16_t>(none), (std::vector<int16_t>{16383, 8191}));
    auto four = SwitcherAudio::packet(block, AudioFormat{48000, 4, 16}, {}, {});
    // Channels beyond the first two are filled with silence.
    EXPECT_EQ(samplesOf<int16_t>(four), (std::vector<int16_t>{16383, -16383, 0, 0, 8191, -8191, 0, 0}));
    EXPECT_EQ(four.format, (AudioFormat{48000, 4, 16}));
}

TEST(SwitcherAudio, PacketDepthsOtherThan16Or32AreSizedToTheirSamples) {
    std::vector<float> block{0.5f, -1.0f, 1.0f, 0.0f};
    // 24-bit is packed in three bytes per sample and reads back through stereoFloat.
    auto p24 = SwitcherAudio::packet(block, AudioFormat{48000, 2, 24}, {}, {});
    ASSERT_EQ(p24.data->size(), 2u * 2 * 3);
    EXPECT_EQ(p24.frameCount, 2);
    auto back = SwitcherAudio::stereoFloat(p24);
    ASSERT_EQ(back.size(), 4u);
    // The tolerance is one 24-bit step, 1 / 2^23.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(back[i], block[i], 1.0 / 8388608.0) << i;
    // Depths without a packing are refused rather than written past their buffer.
    for (int64_t depth : {8, 20, 0, 64}) {
        auto p = SwitcherAudio::packet(block, AudioFormat{48000, 2, depth}, {}, {});
        EXPECT_EQ(p.frameCount, 0) << depth;
        EXPECT_TRUE(p.data->empty()) << depth;
    }
}

TEST(SwitcherAudio, RoundTripThroughPacketKeepsTheSound) {
    std::vector<float> block;
    // The peak of 0.8 stays clear of the clamp, and the right side is the negated left, so swapped
    // sides would show.
    for (int i = 0; i < 64; ++i) block.push_back(std::sin(float(i) * 0.3f) * 0.8f), block.push_back(-block.back());
    for (int64_t depth : {16, 32}) {
        auto back = SwitcherAudio::stereoFloat(SwitcherAudio::packet(block, AudioFormat{48000, 2, depth}, {}, {}));
        ASSERT_EQ(back.size(), block.size());
        // The tolerance is two 16-bit steps: up to one is lost to the dropped fraction, and less
        // than one to writing with 32767 but reading with 32768.
        for (size_t i = 0; i < block.size(); ++i) ASSERT_NEAR(back[i], block[i], 1.0 / 16384) << depth << " " << i;
    }
}
