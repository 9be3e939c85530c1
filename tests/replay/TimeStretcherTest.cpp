#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "program/PictureKernels.h"
#include "replay/TimeStretcher.h"
#include "replay/TimeStretcherKernels.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

/// Interleaved stereo: left a sine of `hz`, right the same at 0.8, starting at frame `first`.
std::vector<float> tone(int64_t frames, double hz = 1000, int64_t first = 0) {
    std::vector<float> out(size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        float s = float(0.5 * std::sin(2 * std::numbers::pi * hz * double(first + i) / 48000.0));
        out[size_t(i) * 2] = s;
        out[size_t(i) * 2 + 1] = 0.8f * s;
    }
    return out;
}

/// Feeds `total` frames of a 1 kHz tone in packets of `packet` frames; returns all output.
std::vector<float> stretchTone(double ratio, int64_t total, int64_t packet, std::vector<size_t>* perPacket = nullptr) {
    TimeStretcher stretcher;
    stretcher.ratio = ratio;
    std::vector<float> out;
    for (int64_t at = 0; at < total; at += packet) {
        auto piece = stretcher.process(tone(packet, 1000, at));
        if (perPacket) perPacket->push_back(piece.size() / 2);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

std::vector<float> left(const std::vector<float>& stereo, size_t skipFrames = 0) {
    std::vector<float> l;
    for (size_t i = skipFrames; i < stereo.size() / 2; ++i) l.push_back(stereo[i * 2]);
    return l;
}

double zeroCrossingHz(const std::vector<float>& x) {
    int64_t first = -1, last = -1, count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (first < 0) first = int64_t(i);
            last = int64_t(i);
            ++count;
        }
    return count < 2 ? 0 : double(count - 1) * 48000.0 / double(last - first);
}

/// Frequency between 500 and 2000 Hz with the largest spectral magnitude, to 1 Hz.
double spectralPeakHz(const std::vector<float>& x) {
    double bestHz = 0, best = -1;
    for (double hz = 500; hz <= 2000; hz += 1) {
        double re = 0, im = 0, w = 2 * std::numbers::pi * hz / 48000.0;
        for (size_t n = 0; n < x.size(); ++n) {
            double hann = 0.5 * (1 - std::cos(2 * std::numbers::pi * double(n) / double(x.size())));
            re += x[n] * hann * std::cos(w * double(n));
            im -= x[n] * hann * std::sin(w * double(n));
        }
        double m = re * re + im * im;
        if (m > best) best = m, bestHz = hz;
    }
    return bestHz;
}

size_t longestSilence(const std::vector<float>& x) {
    size_t run = 0, longest = 0;
    for (float v : x) {
        run = std::abs(v) < 1e-6f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

/// Output frames per packet as the grain arithmetic gives them: 480 frames once 960 have
/// arrived, then one 480-frame grain whenever the input reaches the rounded ideal position
/// plus 1200 frames, the ideal position advancing by ratio × 480.
std::vector<size_t> expectedPerPacket(double ratio, int64_t total, int64_t packet) {
    std::vector<size_t> counts;
    int64_t received = 0;
    bool first = true;
    double nominal = 0;
    for (int64_t at = 0; at < total; at += packet) {
        received += packet;
        size_t made = 0;
        if (first && received >= 960) {
            made += 480;
            nominal = ratio * 480;
            first = false;
        }
        while (!first && received >= std::llround(nominal) + 1200) {
            made += 480;
            nominal += ratio * 480;
        }
        counts.push_back(made);
    }
    return counts;
}

}  // namespace

TEST(TimeStretcherTest, NormalSpeedPassesEveryPacketThroughUntouchedAndLogsNothing) {
    test::LogCapture log;
    TimeStretcher stretcher;
    for (int64_t at = 0; at < 4000; at += 400) {
        auto in = tone(400, 1000, at);
        EXPECT_EQ(stretcher.process(in), in);
    }
    stretcher.ratio = 1.0004;  // within tolerance
    auto in = tone(400);
    EXPECT_EQ(stretcher.process(in), in);
    EXPECT_FALSE(stretcher.stretching());
    EXPECT_TRUE(log.messages().empty());
}

TEST(TimeStretcherTest, FasterSpeedPrimesThenReturnsTheFirstHopUnchangedAndLogsOnce) {
    test::LogCapture log;
    TimeStretcher stretcher;
    stretcher.ratio = 1.5;
    auto all = tone(1200);
    auto packet = [&](int i) { return std::span<const float>(all).subspan(size_t(i) * 800, 800); };
    EXPECT_TRUE(stretcher.process(packet(0)).empty());
    EXPECT_TRUE(stretcher.process(packet(1)).empty());
    auto third = stretcher.process(packet(2));
    ASSERT_EQ(third.size(), 960u);
    EXPECT_TRUE(std::equal(third.begin(), third.end(), all.begin()));
    auto messages = log.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Sound now plays at 150 % speed, pitch kept"), 1);
}

TEST(TimeStretcherTest, OutputPerPacketFollowsTheGrainArithmetic) {
    for (double ratio : {0.5, 0.75, 1.5, 2.0}) {
        for (int64_t packet : {400, 800, 1024}) {
            std::vector<size_t> counts;
            stretchTone(ratio, 48000, packet, &counts);
            EXPECT_EQ(counts, expectedPerPacket(ratio, 48000, packet)) << "ratio " << ratio << " packet " << packet;
        }
    }
}

TEST(TimeStretcherTest, OutputLengthFollowsTheRatioOnceThePipelineIsFull) {
    struct Case {
        double ratio;
        double expected;
    };
    for (Case c : {Case{2.0, 2400}, Case{0.5, 9600}}) {
        TimeStretcher stretcher;
        stretcher.ratio = c.ratio;
        for (int64_t at = 0; at < 24000; at += 480) stretcher.process(tone(480, 1000, at));  // fill
        size_t out = 0;
        for (int64_t at = 24000; at < 28800; at += 480) out += stretcher.process(tone(480, 1000, at)).size() / 2;
        EXPECT_NEAR(double(out), c.expected, 480) << c.ratio;
    }
}

TEST(TimeStretcherTest, ToneKeepsItsPitchWithoutGaps) {
    for (double ratio : {0.5, 1.5, 2.0}) {
        auto out = stretchTone(ratio, 96000, 800);
        auto l = left(out, 960);  // past the first grain
        ASSERT_GT(l.size(), 9600u);
        EXPECT_NEAR(zeroCrossingHz(l), 1000, 20) << ratio;
        std::vector<float> window(l.begin(), l.begin() + 9600);
        EXPECT_NEAR(spectralPeakHz(window), 1000, 10) << ratio;
        EXPECT_LE(longestSilence(l), 4u) << ratio;
    }
}

TEST(TimeStretcherTest, ReturningToNormalSpeedHandsBackAfterTheNextGrainWithoutAClick) {
    test::LogCapture log;
    TimeStretcher stretcher;
    stretcher.ratio = 1.5;
    int64_t at = 0;
    for (; at < 9600; at += 400) stretcher.process(tone(400, 1000, at));
    stretcher.ratio = 1.0;
    std::vector<float> handBack;
    int calls = 0;
    while (stretcher.stretching() && calls < 20) {
        handBack = stretcher.process(tone(400, 1000, at));
        at += 400;
        ++calls;
    }
    ASSERT_FALSE(stretcher.stretching());
    // The grain's 480 frames plus everything held from the continuation on.
    EXPECT_GT(handBack.size(), 960u);
    EXPECT_TRUE(log.contains("Sound back to normal speed"));
    // The cross-faded hand-back joins the tone without a jump larger than its own slope.
    float maxStep = 0;
    for (size_t i = 2; i < handBack.size(); i += 2) maxStep = std::max(maxStep, std::abs(handBack[i] - handBack[i - 2]));
    EXPECT_LT(maxStep, 0.5f * 2 * float(std::numbers::pi) * 1000 / 48000 * 1.5f);
    EXPECT_LE(longestSilence(left(handBack)), 4u);
    // The last frame handed back is the last frame received: pass-through continues from it.
    EXPECT_FLOAT_EQ(handBack[handBack.size() - 2], tone(1, 1000, at - 1)[0]);
    auto next = tone(400, 1000, at);
    EXPECT_EQ(stretcher.process(next), next);
}

TEST(TimeStretcherTest, SilenceTakesTheFirstLag) {
    TimeStretcher stretcher;
    stretcher.ratio = 1.5;
    std::vector<float> silence(4000 * 2, 0.0f);
    auto out = stretcher.process(silence);
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(stretcher.bestOffset(1000), 1000 - 240);
}

TEST(TimeStretcherTest, SearchOutsideTheHeldInputGivesTheUnshiftedPosition) {
    TimeStretcher stretcher;
    stretcher.ratio = 2.0;
    for (int64_t at = 0; at < 48000; at += 960) stretcher.process(tone(960, 1000, at));
    ASSERT_GT(stretcher.inputBase(), 0);
    // A position whose search window lies before the input held cannot be searched.
    EXPECT_EQ(stretcher.bestOffset(stretcher.inputBase()), stretcher.inputBase());
}

// Every form of the similarity search picks the lags the plain one picks, so the sound is the
// same sample for sample: a tone, two tones beating, noise and a run-in from silence, through
// speed changes, in uneven packets.
TEST(TimeStretcherTest, EveryKernelSetStretchesToTheSameSamples) {
    using kernels::KernelSet;
    if (!kernels::isAvailable(KernelSet::avx2)) GTEST_SKIP() << "this processor has no AVX2";
    std::vector<float> input(size_t(48000) * 2 * 6);
    uint32_t noise = 12345;
    for (size_t i = 0; i < input.size() / 2; ++i) {
        double t = double(i) / 48000.0;
        noise = noise * 1664525u + 1013904223u;
        float hiss = float(int32_t(noise >> 8) - (1 << 23)) / float(1 << 23);
        float sound = 0;
        if (t >= 0.5 && t < 2) sound = float(0.5 * std::sin(2 * std::numbers::pi * 440 * t));
        else if (t >= 2 && t < 4) sound = float(0.3 * std::sin(2 * std::numbers::pi * 300 * t) + 0.3 * std::sin(2 * std::numbers::pi * 307 * t));
        else if (t >= 4) sound = 0.4f * hiss;
        input[i * 2] = sound;
        input[i * 2 + 1] = 0.7f * sound + 0.01f * hiss;
    }
    const double ratios[] = {1.5, 0.5, 2.0, 0.75, 1.0, 1.25};
    auto run = [&](KernelSet set) {
        TimeStretcher stretcher(set);
        std::vector<float> out;
        size_t at = 0;
        for (int n = 0; at < input.size() / 2; ++n) {
            stretcher.ratio = ratios[(at / 24000) % std::size(ratios)];
            size_t frames = std::min<size_t>(size_t(300 + (n * 137) % 900), input.size() / 2 - at);
            auto piece = stretcher.process(std::span<const float>(input).subspan(at * 2, frames * 2));
            out.insert(out.end(), piece.begin(), piece.end());
            at += frames;
        }
        return out;
    };
    auto plain = run(KernelSet::plain);
    auto avx2 = run(KernelSet::avx2);
    ASSERT_GT(plain.size(), size_t(48000) * 2);
    ASSERT_EQ(avx2.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), avx2.begin(), [](float a, float b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }));
}

// The AVX2 search adds each lag's products in the plain order, without fused multiply-adds:
// every correlation value is the same float.
TEST(TimeStretcherTest, TheAvx2SearchGivesThePlainCorrelationsBitForBit) {
    if (!kernels::isAvailable(kernels::KernelSet::avx2)) GTEST_SKIP() << "this processor has no AVX2";
    std::vector<float> cand(TimeStretcher::grainFrames), ref(TimeStretcher::referenceFrames);
    uint32_t state = 99;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return float(int32_t(state >> 8) - (1 << 23)) / float(1 << 22);
    };
    for (int trial = 0; trial < 20; ++trial) {
        for (auto& v : cand) v = next();
        for (auto& v : ref) v = next();
        std::vector<float> plain(stretch::lags), avx2(stretch::lags, -1.0f);
        stretch::correlatePlain(cand.data(), ref.data(), plain.data());
        stretch::avx2::correlate(cand.data(), ref.data(), avx2.data());
        ASSERT_EQ(std::memcmp(plain.data(), avx2.data(), plain.size() * sizeof(float)), 0) << trial;
    }
}
