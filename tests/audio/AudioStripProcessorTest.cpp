/*
 * Feeds synthetic stereo blocks through AudioStripProcessor and checks the samples, the meters and
 * the state left behind. Blocks hold interleaved left and right floats at 48 kHz and process
 * changes them in place, so tests copy the input first when they need it afterwards. Numbered
 * frames show which past frame a delay returned; constants and sines exercise gain, gate,
 * compressor and equaliser. Delay history, envelopes and filter state carry over from one call to
 * the next, so blocks must be fed in order, and a new strip is built where earlier sound would
 * disturb the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "audio/AudioStripProcessor.h"
#include "base/HostTime.h"

using namespace velmorant;

namespace {

constexpr int64_t second = 1'000'000'000;

/// Frames numbered from `first` on: left = n, right = −n (exact in single precision).
std::vector<float> numbered(int64_t first, int64_t frames) {
    std::vector<float> block(size_t(frames) * 2);
    for (int64_t k = 0; k < frames; ++k) {
        // A float holds whole numbers exactly up to 16,777,216. The highest frame number used in
        // these tests is 119,999, so delayed frames can be compared with ==.
        block[2 * k] = float(first + k);
        block[2 * k + 1] = -float(first + k);
    }
    return block;
}

std::vector<float> constant(int64_t frames, float left, float right) {
    std::vector<float> block(size_t(frames) * 2);
    for (int64_t k = 0; k < frames; ++k) {
        block[2 * k] = left;
        block[2 * k + 1] = right;
    }
    return block;
}

/// A stereo sine of `hertz` at 48 kHz; `start` counts frames so consecutive blocks join.
std::vector<float> sine(double hertz, float amplitude, int64_t start, int64_t frames) {
    std::vector<float> block(size_t(frames) * 2);
    for (int64_t k = 0; k < frames; ++k) {
        // The phase is worked out in double from the absolute frame number, so no rounding error
        // builds up from block to block.
        float v = amplitude * float(std::sin(2 * std::numbers::pi * hertz * double(start + k) / 48000.0));
        block[2 * k] = v;
        block[2 * k + 1] = v;
    }
    return block;
}

/// Loud from its first frame on (so a gate at −80 dB never starts to close) and below full scale.
std::vector<float> loudSignal(int64_t frames) {
    auto block = sine(997, 0.5f, 0, frames);
    // A sine starts at 0, which a gate would see as silence. The offset makes the first sample 0.3
    // and keeps the peak at 0.8 or below, under full scale.
    for (float& v : block) v += 0.3f;
    return block;
}

// Takes the mean over both sides together. An empty block would give 0/0, which is NaN, so callers
// must pass at least one sample.
double rms(const std::vector<float>& block) {
    double sum = 0;
    for (float v : block) sum += double(v) * double(v);
    return std::sqrt(sum / double(block.size()));
}

/// Not plain, yet every stage leaves a loud signal as it is: the gate stays open at −80 dB and
/// the compressor's threshold is never reached below full scale.
SwitcherAudioSetting neutralButNotPlain() {
    SwitcherAudioSetting s;
    s.gate = {true, -80};
    s.compressor = {4, 0};
    // The default bands are all 0 dB, so the equaliser is on but has no filter to run.
    s.eq.isOn = true;
    return s;
}

// The clock is declared before the strip because members are built in that order and the strip is
// constructed from it. now() converts to seconds, the unit in which the meters are read.
struct StripFixture : testing::Test {
    TestHostClock clock{100 * second};
    AudioStripProcessor strip{clock};
    double now() const { return HostTime::toSeconds(clock.now()); }
};

}  // namespace

TEST(AudioStripConstants, AreTheSinglePrecisionTimeConstants) {
    // A time constant of n frames becomes 1 − e^(−1/n), the share of the remaining distance
    // covered per frame; after n frames about 37% of the distance is left. Opening takes 1 ms (48
    // frames), closing 100 ms (4,800), attack 5 ms (240) and release 120 ms (5,760).
    // gateEnvelopeFall is the factor itself, for 2,400 frames or 50 ms. The comparison is exact,
    // so computing the constants in double could fail it.
    EXPECT_EQ(AudioStripProcessor::gateEnvelopeFall, std::exp(-1.0f / 2400.0f));
    EXPECT_EQ(AudioStripProcessor::gateOpening, 1.0f - std::exp(-1.0f / (0.001f * 48000.0f)));
    EXPECT_EQ(AudioStripProcessor::gateClosing, 1.0f - std::exp(-1.0f / (0.1f * 48000.0f)));
    EXPECT_EQ(AudioStripProcessor::compressorAttack, 1.0f - std::exp(-1.0f / (0.005f * 48000.0f)));
    EXPECT_EQ(AudioStripProcessor::compressorRelease, 1.0f - std::exp(-1.0f / (0.12f * 48000.0f)));
}

TEST_F(StripFixture, BlocksWithoutAWholeFrameAndOddLastSamplesAreLeftAlone) {
    SwitcherAudioSetting loud;
    loud.trimDB = 24;
    loud.delayMs = 10;
    // Neither an empty block nor a single sample holds a left and right pair. With 24 dB of trim,
    // any processing of the 0.5 would show.
    for (std::vector<float> block : {std::vector<float>{}, std::vector<float>{0.5f}}) {
        auto before = block;
        strip.process(block, loud);
        EXPECT_EQ(block, before);
    }
    EXPECT_EQ(strip.meters()->pre.reading(now()), StereoMeter::Reading{});
    EXPECT_EQ(strip.meters()->post.reading(now()), StereoMeter::Reading{});

    // Two whole frames and a loud odd sample: the odd one is neither changed nor metered.
    SwitcherAudioSetting trim;
    trim.trimDB = 6;
    std::vector<float> block{0.1f, 0.2f, 0.1f, 0.2f, 0.9f};
    strip.process(block, trim);
    const float t = std::pow(10.0f, 6.0f / 20.0f);
    EXPECT_EQ(block, (std::vector<float>{0.1f * t, 0.2f * t, 0.1f * t, 0.2f * t, 0.9f}));
    // The pre meter reads the level ahead of the trim: 0.1, not 0.1 × t. A peak of 0.9 on the left
    // would mean that the odd sample had been metered.
    auto pre = strip.meters()->pre.reading(now());
    EXPECT_EQ(pre.peakLeft, 0.1f);
    EXPECT_EQ(pre.peakRight, 0.2f);
}

TEST_F(StripFixture, NoDelayPassesTheInputAndAChangePlaysFromThePastWithACrossfade) {
    SwitcherAudioSetting setting;
    int64_t frame = 0;
    // These blocks pass through unchanged but must still be recorded. The 250 ms delay set below
    // reaches back 12,000 frames at once, into sound that was played without any delay.
    for (int i = 0; i < 30; ++i) {  // 24,000 frames without delay
        auto block = numbered(frame, 800);
        auto input = block;
        strip.process(block, setting);
        ASSERT_EQ(block, input);
        frame += 800;
    }
    setting.delayMs = 250;
    auto block = numbered(frame, 800);
    strip.process(block, setting);
    for (int64_t k = 0; k < 800; ++k) {
        const float now = float(frame + k), past = float(frame + k - 12000);
        float expected = past;
        // The fade lasts 480 frames, or 10 ms, and x runs from 1/480 to exactly 1. Halfway, at k =
        // 239, x is 0.5: frame 24,239 mixes with frame 12,239 and gives 18,239.
        if (k < 480) {
            const float x = float(k + 1) / 480.0f;
            expected = (1 - x) * now + x * past;
        }
        ASSERT_EQ(block[2 * k], expected) << "frame " << k;
        ASSERT_EQ(block[2 * k + 1], -expected) << "frame " << k;
    }
    EXPECT_EQ(block[2 * 479], float(frame + 479 - 12000));  // the last faded frame is the new tap alone
    EXPECT_EQ(strip.delayFrames(), 12000);
}

TEST(AudioStripDelay, TargetsAreRoundedAndCapped) {
    struct Case {
        double ms;
        int64_t frames;
    };
    // A delay is ms × 48 rounded to the nearest frame, then held to 0 to 48,000. So 0.0104 ms is
    // 0.4992 frames and gives 0, 0.0105 ms is 0.504 and gives 1, and 20.8 ms is 998.4 and gives
    // 998. NaN counts as no delay.
    const Case cases[] = {{1000, 48000}, {1500, 48000}, {-5, 0},   {0.01, 0},
                          {0.0104, 0},   {0.0105, 1},   {20.8, 998}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        TestHostClock clock;
        AudioStripProcessor strip(clock);
        SwitcherAudioSetting setting;
        int64_t frame = 0;
        for (int i = 0; i < 61; ++i, frame += 800) {  // more history than the longest delay
            auto block = numbered(frame, 800);
            strip.process(block, setting);
        }
        setting.delayMs = c.ms;
        for (int i = 0; i < 2; ++i, frame += 800) {
            auto block = numbered(frame, 800);
            strip.process(block, setting);
            EXPECT_EQ(strip.delayFrames(), c.frames);
            // Only the first block after the change fades. The second must show the new tap from
            // its first frame, which also proves that an unchanged delay does not start another
            // fade.
            const int64_t from = i == 0 ? 480 : 0;  // after the crossfade
            for (int64_t k = from; k < 800; ++k) ASSERT_EQ(block[2 * k], float(frame + k - c.frames)) << k;
        }
    }
}

TEST_F(StripFixture, AShortBlockAfterAChangeCrossfadesOverItsWholeLength) {
    SwitcherAudioSetting setting;
    int64_t frame = 0;
    for (; frame < 4800; frame += 200) {
        auto block = numbered(frame, 200);
        strip.process(block, setting);
    }
    setting.delayMs = 50;  // 2,400 frames
    auto block = numbered(frame, 200);
    strip.process(block, setting);
    for (int64_t k = 0; k < 200; ++k) {
        // The fade takes the shorter of 480 frames and the block, so here x reaches 1 at frame
        // 199. A fade cut off at 200/480 would leave a jump at the start of the next block.
        const float x = float(k + 1) / 200.0f;
        ASSERT_EQ(block[2 * k], (1 - x) * float(frame + k) + x * float(frame + k - 2400)) << k;
    }
    EXPECT_EQ(block[2 * 199], float(frame + 199 - 2400));
    // Going back to no delay fades the other way.
    frame += 200;
    setting.delayMs = 0;
    block = numbered(frame, 800);
    strip.process(block, setting);
    // With 800 frames there is room for the full 480-frame fade again. Its first frame is still
    // almost wholly the old tap, 2,400 frames back; by frame 600 only the live input is left.
    EXPECT_EQ(block[0], (1 - 1.0f / 480) * float(frame - 2400) + (1.0f / 480) * float(frame));
    EXPECT_EQ(block[2 * 600], float(frame + 600));
}

TEST_F(StripFixture, LongBlocksDelayExactly) {
    // Longer than the spare room of the ring, so chunked copying must not read what it wrote.
    SwitcherAudioSetting setting;
    setting.delayMs = 1000;
    int64_t frame = 0;
    for (int i = 0; i < 6; ++i, frame += 20000) {
        auto block = numbered(frame, 20000);
        strip.process(block, setting);
        // Block 2 starts at frame 40,000, and 48,000 frames before that nothing had been recorded.
        // From block 3 on, the tap starts at 60,000 − 48,000 = 12,000 and falls on recorded
        // frames.
        if (i < 3) continue;
        for (int64_t k = 480; k < 20000; ++k) ASSERT_EQ(block[2 * k], float(frame + k - 48000)) << i << " " << k;
    }
}

TEST_F(StripFixture, TrimAndBalanceScaleEachSide) {
    struct Case {
        double balance;
        double trimDB;
        float left;
        float right;
    };
    const float t24 = std::pow(10.0f, 24.0f / 20.0f);
    const float t6 = std::pow(10.0f, 6.0f / 20.0f);
    // Balance only turns down the side it moves away from: 0.5 leaves the right at 1 and scales
    // the left by 1 − 0.5, and −0.25 scales the right by 0.75. It is held to ±1, so −3 acts as −1.
    // Trim is capped at 24 dB, so 30 gives the same gain as 24.
    const Case cases[] = {
        {0.5, 0, 0.5f, 1},   {1, 0, 0, 1},       {-1, 0, 1, 0},       {-0.25, 0, 1, 0.75f},
        {-3, 0, 1, 0},       {0, 30, t24, t24},  {0, 24, t24, t24},   {0.5, 6, 0.5f * t6, t6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balance << " " << c.trimDB);
        AudioStripProcessor fresh(clock);
        SwitcherAudioSetting setting;
        setting.balance = c.balance;
        setting.trimDB = c.trimDB;
        auto block = constant(64, 0.25f, -0.125f);
        fresh.process(block, setting);
        EXPECT_FLOAT_EQ(block[0], 0.25f * c.left);
        EXPECT_FLOAT_EQ(block[1], -0.125f * c.right);
        // Index 126 is the left sample of the last of 64 frames. It has the same gain as the
        // first, so trim and balance apply at once without a ramp.
        EXPECT_FLOAT_EQ(block[126], 0.25f * c.left);
    }
}

TEST_F(StripFixture, StagesThatChangeNothingLeaveTheSamplesBitIdentical) {
    auto setting = neutralButNotPlain();
    // Holds the helper to its purpose: if the setting were plain, identical samples would say
    // nothing about the stages.
    ASSERT_FALSE(setting.isPlain());
    auto block = loudSignal(1000);
    auto input = block;
    strip.process(block, setting);
    EXPECT_EQ(block, input);
    EXPECT_EQ(strip.meters()->gainReduction(), 0.0f);
}

TEST_F(StripFixture, CompressorAtRatioOneIsBypassedAndResetsItsEnvelope) {
    SwitcherAudioSetting setting;
    setting.compressor = {4, -20};
    auto loud = constant(800, 1, -1);
    strip.process(loud, setting);
    // −120 is the envelope's resting value. These two checks make sure there is something to reset
    // before the bypass is tried.
    ASSERT_GT(strip.compEnvelopeDB(), -120);
    ASSERT_GT(strip.meters()->gainReduction(), 0);

    setting = neutralButNotPlain();
    // A ratio this close to 1 counts as 1. If the compressor ran, it would take about 0.02 dB off
    // a signal 20 dB over the threshold, enough to break the exact comparison below.
    setting.compressor = {1.001, -20};
    loud = constant(800, 1, -1);
    auto input = loud;
    strip.process(loud, setting);
    EXPECT_EQ(loud, input);
    EXPECT_EQ(strip.compEnvelopeDB(), -120);
    EXPECT_EQ(strip.meters()->gainReduction(), 0);
}

TEST_F(StripFixture, CompressorSettlesAtTheRatiosShareOfTheExcess) {
    SwitcherAudioSetting setting;
    setting.compressor = {4, -20};
    std::vector<float> block;
    for (int i = 0; i < 60; ++i) {
        block = constant(800, 1, -1);
        strip.process(block, setting);
    }
    // 0 dBFS is 20 dB over the threshold; a ratio of 4 takes three quarters of it away.
    EXPECT_NEAR(strip.meters()->gainReduction(), 15.0f, 1e-3);
    const float expected = std::pow(10.0f, -15.0f / 20.0f);
    // 1598 and 1599 are the two sides of the last frame, after one second of sound. A reduction of
    // 15 dB leaves a factor of about 0.178, and each side keeps its sign.
    EXPECT_NEAR(block[1598], expected, 1e-4);
    EXPECT_NEAR(block[1599], -expected, 1e-4);
    // The attack is 5 ms: the first block of a fresh strip ends far below the final reduction.
    AudioStripProcessor fresh(clock);
    // 48 frames are 1 ms, a fifth of the attack time, so the reduction must still be under 7.5 dB.
    block = constant(48, 1, -1);
    fresh.process(block, setting);
    EXPECT_LT(fresh.meters()->gainReduction(), 15.0f * 0.5f);
}

TEST_F(StripFixture, FlatEqualiserAndIgnoredEleventhBandLeaveTheBlockAlone) {
    auto setting = neutralButNotPlain();
    setting.eq.bandsDB.push_back(12);  // an eleventh gain: no band of its own
    auto block = loudSignal(800);
    auto input = block;
    strip.process(block, setting);
    EXPECT_EQ(block, input);
    // A band at 0 dB gets no filter at all, so the samples are not even touched by rounding.
    EXPECT_TRUE(strip.eqFilters().empty());
}

TEST(AudioStripEqualiser, BandNineLiftsSixteenKilohertzOnly) {
    // 16 kHz has three samples per period, so the RMS of whole periods does not depend on phase.
    struct Case {
        double hertz;
        double expectedDB;
    };
    // 1 kHz has 48 samples per period, so a block of 1,200 frames holds 25 whole periods of it and
    // 400 of 16 kHz.
    for (const Case c : {Case{16000, 6.0}, Case{1000, 0.0}}) {
        SCOPED_TRACE(c.hertz);
        TestHostClock clock;
        AudioStripProcessor strip(clock);
        SwitcherAudioSetting setting;
        setting.eq.isOn = true;
        setting.eq.bandsDB[9] = 6;
        std::vector<float> in, out;
        for (int i = 0; i < 20; ++i) {
            in = sine(c.hertz, 0.25f, int64_t(i) * 1200, 1200);
            out = in;
            strip.process(out, setting);
        }
        // Only the last block is measured; the 19 before it let the filter's start-up transient
        // die away.
        EXPECT_NEAR(20 * std::log10(rms(out) / rms(in)), c.expectedDB, 0.1);
    }
}

TEST_F(StripFixture, FilterStateSurvivesAGainChangeAndGoesWithItsBand) {
    SwitcherAudioSetting setting;
    setting.eq.isOn = true;
    setting.eq.bandsDB[9] = 6;
    for (int i = 0; i < 4; ++i) {
        auto block = sine(15000, 0.5f, int64_t(i) * 800, 800);
        strip.process(block, setting);
    }
    ASSERT_EQ(strip.eqFilters().size(), 1u);
    const Biquad before = strip.eqFilters()[0];
    // With a state of 0 the checks below would pass even if the state had been thrown away.
    ASSERT_NE(before.z1L, 0.0f);

    // A new gain: the filter's first output on silence is the state it carried over.
    setting.eq.bandsDB[9] = 3;
    std::vector<float> silence(2, 0.0f);
    strip.process(silence, setting);
    // On zero input the b0 term vanishes whatever the new gain, which leaves the stored z1 as the
    // output. The check of b0 then shows that the coefficients did change around the kept state.
    EXPECT_EQ(silence[0], before.z1L);
    EXPECT_EQ(silence[1], before.z1R);
    EXPECT_EQ(strip.eqFilters()[0].b0, Biquad::peaking(16000, 3).b0);

    // Switched off, the filters wait with their state.
    setting.eq.isOn = false;
    setting.gate.isOn = true;
    auto block = sine(15000, 0.5f, 0, 800);
    strip.process(block, setting);
    EXPECT_EQ(strip.eqFilters().size(), 1u);

    // Back to 0 dB while another band is on: the band's filter and its state are gone.
    setting.eq.isOn = true;
    setting.eq.bandsDB[9] = 0;
    // One filter before and one after, but not the same one: the frequency of 125 shows that the
    // remaining filter belongs to band 2.
    setting.eq.bandsDB[2] = -4;
    strip.process(block, setting);
    ASSERT_EQ(strip.eqFilters().size(), 1u);
    EXPECT_EQ(strip.eqFilters()[0].frequency, 125);
    setting.eq.bandsDB[2] = 0;
    // Band 9 returns at its old gain of 6 dB. Had its state been kept, the silent frame would come
    // out non-zero.
    setting.eq.bandsDB[9] = 6;
    silence.assign(2, 0.0f);
    strip.process(silence, setting);
    EXPECT_EQ(silence[0], 0.0f);  // a fresh filter rings with nothing
}

TEST_F(StripFixture, GateClosesOnQuietSoundAndReopensWithinMilliseconds) {
    SwitcherAudioSetting setting;
    setting.gate = {true, -40};
    auto quiet = constant(4800, 0.001f, -0.001f);  // −60 dBFS peaks
    strip.process(quiet, setting);
    float gain = 1;
    for (int64_t k = 0; k < 4800; ++k) {
        // Repeats the gate's own recurrence, with gateClosing in single precision as the literal.
        // The gain moves before it is applied, so even the first sample is slightly reduced.
        gain += (0 - gain) * 0.00020831823f;
        ASSERT_FLOAT_EQ(quiet[2 * k], 0.001f * gain) << k;
        ASSERT_FLOAT_EQ(quiet[2 * k + 1], -0.001f * gain) << k;
    }
    EXPECT_NEAR(strip.gateGain(), std::exp(-1.0), 0.01);  // one 100 ms time constant

    // 240 frames are five opening time constants of 48 frames. From about 0.37, the gain gets to
    // roughly 1 − 0.63 × e^(−5) = 0.996, above the 0.99 asked for.
    auto loud = constant(240, 0.1f, 0.1f);  // −20 dBFS: 5 ms of it
    strip.process(loud, setting);
    const float closedGain = gain;
    gain += (1 - gain) * 0.020617843f;
    EXPECT_FLOAT_EQ(loud[0], 0.1f * gain);
    EXPECT_LT(closedGain, 0.5f);
    EXPECT_GT(strip.gateGain(), 0.99f);

    // Switched off on a non-plain strip, the gate forgets its state.
    setting.gate.isOn = false;
    setting.trimDB = 1;
    strip.process(quiet, setting);
    EXPECT_EQ(strip.gateGain(), 1.0f);
}

TEST_F(StripFixture, LongSilenceLeavesNoDenormalState) {
    SwitcherAudioSetting setting;
    setting.gate = {true, -40};
    setting.eq.isOn = true;
    setting.eq.bandsDB = std::vector<double>(10, 6.0);
    auto block = sine(500, 0.5f, 0, 800);
    strip.process(block, setting);
    for (int i = 0; i < 2000; ++i) {  // about 33 s of silence
        std::vector<float> silence(1600, 0.0f);
        strip.process(silence, setting);
    }
    // State that decays by a constant factor would drift into denormal numbers, which many
    // processors handle far more slowly. It has to end at exactly 0 or stay normal; NaN and
    // infinity fail the test too.
    auto normalOrZero = [](float x) { return x == 0 || std::fpclassify(x) == FP_NORMAL; };
    EXPECT_TRUE(normalOrZero(strip.gateGain()));
    for (const Biquad& f : strip.eqFilters()) {
        EXPECT_TRUE(normalOrZero(f.z1L) && normalOrZero(f.z2L) && normalOrZero(f.z1R) && normalOrZero(f.z2R))
            << f.frequency;
    }
}

TEST_F(StripFixture, PostMeterShowsTheFaderThatTheSamplesDoNotCarry) {
    SwitcherAudioSetting setting;
    // −60 dB counts as fully down. The plain factor of 0.001 would leave 0.0005 on the left, yet
    // the post meter has to read zero.
    setting.gainDB = -60;
    auto block = constant(800, 0.5f, 0.25f);
    auto input = block;
    strip.process(block, setting);
    EXPECT_EQ(block, input);
    EXPECT_EQ(strip.meters()->post.reading(now()), StereoMeter::Reading{});
    EXPECT_EQ(strip.meters()->pre.reading(now()), (StereoMeter::Reading{0.5f, 0.25f, 0.5f, 0.25f}));

    setting.gainDB = -6;
    setting.muted = true;  // the meter shows the fader, not the mute
    strip.process(block, setting);
    // −6 dB is a factor of about 0.501, so the post meter shows about 0.25 for the 0.5 on the
    // left, while the samples stay as they were.
    const float f = std::pow(10.0f, -6.0f / 20.0f);
    auto post = strip.meters()->post.reading(now());
    EXPECT_FLOAT_EQ(post.left, 0.5f * f);
    EXPECT_FLOAT_EQ(post.peakRight, 0.25f * f);
}

TEST_F(StripFixture, ChannelChoiceFeedsBothSidesAndBothMeters) {
    SwitcherAudioSetting setting;
    setting.channel = AudioChannelMode::left;
    // Choosing left copies the silent left over both sides, so the sound on the right vanishes.
    // The pre meter reads zero as well, which places it after the channel choice.
    auto block = constant(800, 0, 0.5f);  // sound on the right only
    strip.process(block, setting);
    EXPECT_EQ(block, constant(800, 0, 0));
    EXPECT_EQ(strip.meters()->pre.reading(now()), StereoMeter::Reading{});
    EXPECT_EQ(strip.meters()->post.reading(now()), StereoMeter::Reading{});

    setting.channel = AudioChannelMode::right;
    block = constant(800, 0.1f, 0.5f);
    strip.process(block, setting);
    EXPECT_EQ(block, constant(800, 0.5f, 0.5f));
}

TEST_F(StripFixture, MetersFallTwentyDecibelsPerSecondAndHoldPeaksForTwoSeconds) {
    SwitcherAudioSetting setting;
    auto block = constant(800, 0.5f, -0.25f);
    strip.process(block, setting);
    const double last = now();
    // The fall is worked out when the meter is read; no new block is needed. After one second, 20
    // dB is a factor of 0.1, and 0.5 becomes 0.05.
    auto later = strip.meters()->pre.reading(last + 1.0);
    EXPECT_FLOAT_EQ(later.left, 0.05f);
    EXPECT_FLOAT_EQ(later.right, 0.025f);
    EXPECT_EQ(later.peakLeft, 0.5f);
    EXPECT_EQ(later.peakRight, 0.25f);
    auto gone = strip.meters()->pre.reading(last + 2.5);
    EXPECT_EQ(gone.peakLeft, 0.0f);
    EXPECT_EQ(gone.peakRight, 0.0f);
    // Asked for a moment before the last block, the level is shown as recorded.
    EXPECT_EQ(strip.meters()->pre.reading(last - 1).left, 0.5f);

    // A quieter block half a second later: the decayed level is still above it.
    clock.advance(second / 2);
    block = constant(800, 0.1f, 0.1f);
    strip.process(block, setting);
    auto r = strip.meters()->pre.reading(now());
    // Half a second costs 10 dB, so 0.5 has fallen to about 0.158. That is above the new 0.1, so
    // the quieter block must not pull the level down. The peak is still within its two-second
    // hold.
    EXPECT_NEAR(r.left, 0.5f * std::pow(10.0f, -0.5f), 1e-6);
    EXPECT_EQ(r.peakLeft, 0.5f);
}

TEST(AudioStripEqualiser, TheCascadeFiltersExactlyLikeEachFilterInTurn) {
    for (size_t count : {size_t(1), size_t(3), size_t(10)}) {
        SCOPED_TRACE(count);
        std::vector<Biquad> cascade, reference;
        for (size_t i = 0; i < count; ++i) {
            // Gains alternate between boost and cut: 3, −4, 5 and so on to −12 for the tenth
            // filter.
            cascade.push_back(Biquad::peaking(AudioEQ::frequencies[i], (i % 2 ? -1.0 : 1.0) * double(3 + i)));
            reference.push_back(cascade.back());
        }
        for (int b = 0; b < 3; ++b) {  // the state carries from block to block
            auto block = sine(440, 0.4f, b * 333, 333);
            for (size_t i = 0; i < block.size(); i += 7) block[i] += 0.05f;  // left and right differ
            auto expected = block;
            AudioStripProcessor::runCascade(cascade, block);
            for (Biquad& f : reference) f.process(expected);
            // Equality is exact, so runCascade may change the order in which it visits samples and
            // filters, but not the arithmetic done on any one sample.
            ASSERT_EQ(block, expected) << "block " << b;
        }
        EXPECT_EQ(cascade.back().z1R, reference.back().z1R);
        EXPECT_EQ(cascade.front().z2L, reference.front().z2L);
    }
}

TEST(AudioStripPeaks, FindTheLargestMagnitudePerSideAtAnyLength) {
    // 4 and 800 are multiples of four while 1, 3 and 9 are not, so a loop that works in groups is
    // tried with and without a remainder.
    for (size_t frames : {size_t(1), size_t(3), size_t(4), size_t(9), size_t(800)}) {
        SCOPED_TRACE(frames);
        std::vector<float> block(frames * 2 + 1, 0.125f);
        // The largest left value is negative, so a search for the plain maximum would return 0.125
        // or miss it.
        block[2 * (frames - 1)] = -0.75f;  // last left
        block[1] = 0.5f;                   // first right
        block.back() = 5.0f;               // an odd sample is not a frame
        auto [left, right] = AudioStripProcessor::peaks(block);
        EXPECT_EQ(left, 0.75f);
        EXPECT_EQ(right, 0.5f);
    }
}
