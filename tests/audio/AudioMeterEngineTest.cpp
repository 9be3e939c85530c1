/*
 * Feeds hand-made PCM packets to AudioMeterEngine and checks the peak, RMS, hold and clip readings
 * it publishes to a MeterLevelStore. Time comes from a test clock that moves only when a test
 * moves it, so the fall and hold timing is exact. Packets processed without advancing the clock
 * count as simultaneous, and readings carry over from packet to packet until a reset or a new
 * channel count clears them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AudioMeterEngine.h"
#include "base/HostTime.h"

using namespace velmorant;

namespace {

// The clock counts in nanoseconds.
constexpr int64_t millisecond = 1'000'000;

// Sample's size sets the declared bit depth, so int16_t gives 16 and int32_t gives 32. A negative
// `frames` derives the count from the data, which needs a nonzero `channels`; any other value is
// passed through unchecked, letting a test claim a count the data does not hold.
template <class Sample>
CaptureAudioPacket packet(const std::vector<Sample>& samples, int64_t channels, int64_t frames = -1) {
    auto bytes = std::make_shared<std::vector<uint8_t>>(samples.size() * sizeof(Sample));
    std::memcpy(bytes->data(), samples.data(), bytes->size());
    CaptureAudioPacket p;
    p.data = bytes;
    p.format = {48000, channels, int64_t(sizeof(Sample) * 8)};
    p.frameCount = frames >= 0 ? frames : int64_t(samples.size()) / channels;
    return p;
}

/// `frames` frames of `channels` channels, every sample of channel c equal to values[c]
/// with alternating sign.
std::vector<int16_t> squareWave(std::vector<int16_t> values, int64_t frames) {
    // Samples are interleaved by frame. Even frames hold -v - 1 and odd ones v, so 32767 gives
    // -32768 without overflow, and the peak magnitude is v + 1: an input of 100 peaks at 101.
    std::vector<int16_t> samples;
    for (int64_t i = 0; i < frames; ++i)
        for (int16_t v : values) samples.push_back(i % 2 ? v : int16_t(-v - 1));
    return samples;
}

/// A 16-bit amplitude at `db` dBFS.
int16_t level16(double db) { return int16_t(std::lround(32768.0 * std::pow(10.0, db / 20.0))); }

// The clock is declared before the engine because members are initialised in that order and the
// engine is built from it. level() reads the latest published snapshot and throws if channel c is
// missing.
struct MeterFixture : testing::Test {
    TestHostClock clock;
    AudioMeterEngine engine{clock};
    std::shared_ptr<MeterLevelStore> store = std::make_shared<MeterLevelStore>();
    MeterFixture() { engine.setOutput(store); }
    ChannelLevel level(size_t c = 0) const { return store->value().levels.at(c); }
};

}  // namespace

TEST_F(MeterFixture, FullScaleSixteenBitReadsZeroDecibelsAndClipsEveryPacket) {
    auto square = squareWave({32767}, 480);  // −32768 and 32767
    for (int i = 1; i <= 3; ++i) {
        engine.process(packet(square, 1));
        auto snapshot = store->value();
        ASSERT_EQ(snapshot.levels.size(), 1u);
        // -32768 / 32768 has magnitude exactly 1, so 0 dB can be compared without a tolerance.
        EXPECT_EQ(snapshot.levels[0].peak, 0.0f);
        EXPECT_TRUE(snapshot.levels[0].clipped);
        // A packet adds one clip per clipped channel, however many of its samples are at full
        // scale.
        EXPECT_EQ(snapshot.clipCount, i);
        EXPECT_EQ(snapshot.version, i);
    }
    EXPECT_EQ(engine.clipCount(), 3);
}

TEST_F(MeterFixture, ThirtyTwoBitFullScaleAndRMS) {
    // In units of 2^31 these are about 1, -1, ½ and -½. The minimum is written as a subtraction
    // because 2147483648 does not fit an int.
    engine.process(packet(std::vector<int32_t>{2147483647, -2147483647 - 1, 1 << 30, -(1 << 30)}, 1));
    EXPECT_NEAR(level().peak, 0.0f, 1e-5);
    // RMS of (1, 1, ½, ½) is √(5/8).
    EXPECT_NEAR(level().rms, 20 * std::log10(std::sqrt(5.0 / 8.0)), 1e-4);

    // A channel at −6 dBFS reads −6 and no clip.
    engine.reset(1);
    auto half = squareWave({level16(-6)}, 960);
    engine.process(packet(half, 1));
    clock.advance(10 * millisecond);
    engine.process(packet(half, 1));
    EXPECT_NEAR(level().holdPeak, -6.0f, 0.01);
    EXPECT_FALSE(level().clipped);
}

TEST_F(MeterFixture, SilenceAndAnythingBelowTheFloorRead90Below) {
    // Digital silence, and one step of 16 bits (about −90.3 dBFS).
    for (int16_t amplitude : {int16_t(0), int16_t(1)}) {
        // Starts each amplitude from a cleared channel, so the second reading owes nothing to the
        // first.
        engine.reset(1);
        engine.process(packet(std::vector<int16_t>(960, amplitude), 1));
        EXPECT_EQ(level(), (ChannelLevel{-90, -90, -90, false}));
    }
    // 1 / 2^31 is about −187 dBFS: floored.
    AudioMeterEngine fresh(clock);
    // Both engines now write to the same store, so level() shows what `fresh` published last.
    fresh.setOutput(store);
    fresh.process(packet(std::vector<int32_t>(960, 1), 1));
    EXPECT_EQ(level().peak, -90.0f);
    EXPECT_EQ(level().rms, -90.0f);
}

TEST_F(MeterFixture, PeakFallsTwentyDecibelsPerSecondAndTheHoldDropsAfterOneAndAHalf) {
    engine.process(packet(squareWave({level16(-6)}, 480), 1));
    // The steps are measured from the actual reading, as rounding to 16 bits leaves it slightly
    // off -6.
    const float peak = level().peak;
    ASSERT_NEAR(peak, -6.0f, 0.01);
    const auto silence = std::vector<int16_t>(480, 0);

    // advanceMs counts from the previous step, while the times noted in the table are totals. The
    // hold falls to the level of the silent packet itself, -90, and not to the falling reading of
    // about -38. In the last step 60 dB more would give about -98, so the floor of -90 applies.
    struct Step {
        int64_t advanceMs;
        float peak;
        float hold;
    };
    const Step steps[] = {
        {500, peak - 10, peak},   // 0.5 s: 10 dB down, hold kept
        {500, peak - 20, peak},   // 1.0 s
        {400, peak - 28, peak},   // 1.4 s: still within the hold
        {200, peak - 32, -90},    // 1.6 s: the hold drops straight to the present peak
        {3000, -90, -90},         // stops at the floor
    };
    for (const auto& s : steps) {
        clock.advance(s.advanceMs * millisecond);
        engine.process(packet(silence, 1));
        EXPECT_NEAR(level().peak, s.peak, 1e-3) << s.advanceMs;
        EXPECT_NEAR(level().rms, s.peak, 0.01) << s.advanceMs;  // a square wave's RMS is its peak
        EXPECT_EQ(level().holdPeak, s.hold) << s.advanceMs;
    }
}

TEST_F(MeterFixture, AClockThatStepsBackNeverRaisesAFallingMeter) {
    engine.process(packet(squareWave({level16(-6)}, 480), 1));
    const float peak = level().peak;
    clock.advance(500 * millisecond);
    engine.process(packet(std::vector<int16_t>(480, 0), 1));
    const float fallen = level().peak;
    ASSERT_NEAR(fallen, peak - 10, 1e-3);
    // Five seconds back, to before the last packet. Negative elapsed time must count as none, or
    // the 20 dB per second fall would turn into a rise.
    clock.set(clock.now() - 5000 * millisecond);
    engine.process(packet(std::vector<int16_t>(480, 0), 1));
    EXPECT_EQ(level().peak, fallen);
    EXPECT_EQ(level().holdPeak, peak);  // the hold does not expire on a backwards step either
    clock.advance(500 * millisecond);
    engine.process(packet(std::vector<int16_t>(480, 0), 1));
    // The fall resumes from the earlier time at once: 500 ms after the step back gives 10 dB,
    // without waiting for the clock to catch up.
    EXPECT_NEAR(level().peak, fallen - 10, 1e-3);
}

TEST_F(MeterFixture, AnotherChannelCountRebuildsTheReadingsButKeepsTheClipCount) {
    std::vector<int16_t> values(8, 32767);
    engine.process(packet(squareWave(values, 64), 8));
    // One packet with eight clipped channels counts as eight.
    ASSERT_EQ(store->value().clipCount, 8);
    engine.process(packet(squareWave({100, 100}, 64), 2));
    auto snapshot = store->value();
    ASSERT_EQ(snapshot.levels.size(), 2u);
    EXPECT_FALSE(snapshot.levels[0].clipped);
    EXPECT_FALSE(snapshot.levels[1].clipped);
    // The clock has not moved, so a reading carried over from the first packet would still be at 0
    // dB instead of about -50.2.
    EXPECT_NEAR(snapshot.levels[0].peak, 20 * std::log10(101.0 / 32768), 1e-3);  // not fallen from 0 dB
    EXPECT_EQ(snapshot.clipCount, 8);
}

TEST_F(MeterFixture, BadPacketsChangeNothing) {
    engine.process(packet(squareWave({1000, 2000}, 100), 2));
    const auto before = store->value();

    auto shortData = packet(squareWave({1000, 2000}, 100), 2);
    // Copies the bytes before removing one, leaving 399 where 100 frames of two 16-bit channels
    // need 400.
    auto bytes = std::make_shared<std::vector<uint8_t>>(*shortData.data);
    bytes->pop_back();
    shortData.data = bytes;
    engine.process(shortData);

    auto noChannels = packet(squareWave({1000}, 100), 1);
    // Zeroed only after packet() has divided by the channel count.
    noChannels.format.channelCount = 0;
    engine.process(noChannels);
    auto noFrames = packet(squareWave({1000}, 100), 1, 0);
    engine.process(noFrames);
    auto noData = noFrames;
    // A plausible frame count makes the absent data the only thing wrong with this packet.
    noData.frameCount = 10;
    noData.data.reset();
    engine.process(noData);
    // 2^62 frames of 2 bytes come to 2^63, which overflows int64_t, so a plain product could wrap
    // negative and seem to fit the 200 bytes present.
    auto hugeClaim = packet(squareWave({1000}, 100), 1, int64_t(1) << 62);
    engine.process(hugeClaim);

    // Comparing with the earlier snapshot once at the end covers all five packets.
    EXPECT_EQ(store->value(), before);
}

TEST_F(MeterFixture, ResetPublishesSilentChannelsAndKeepsTheCount) {
    engine.process(packet(squareWave({32767, 32767}, 64), 2));
    const auto before = store->value();
    engine.reset(0);
    auto snapshot = store->value();
    EXPECT_TRUE(snapshot.levels.empty());
    // A reset publishes a snapshot of its own, even with zero channels, so the version rises by
    // one here and again after reset(3).
    EXPECT_EQ(snapshot.version, before.version + 1);
    EXPECT_EQ(snapshot.clipCount, 2);
    engine.reset(3);
    snapshot = store->value();
    EXPECT_EQ(snapshot.levels, std::vector<ChannelLevel>(3));
    EXPECT_EQ(snapshot.version, before.version + 2);
}
