#include <gtest/gtest.h>

#include <cstring>

#include "media/WaveformStore.h"

namespace velmorant {
namespace {

template <class Sample>
CaptureAudioPacket packet(const std::vector<Sample>& interleaved, int channels, int bitDepth = int(sizeof(Sample) * 8)) {
    auto data = std::make_shared<std::vector<uint8_t>>(interleaved.size() * sizeof(Sample));
    std::memcpy(data->data(), interleaved.data(), data->size());
    CaptureAudioPacket p;
    p.data = data;
    p.frameCount = int64_t(interleaved.size()) / channels;
    p.format.sampleRate = 48000;
    p.format.channelCount = channels;
    p.format.bitDepth = bitDepth;
    return p;
}

// A stereo 32-bit packet whose both channels peak at `level` (0…1).
CaptureAudioPacket level(float value) {
    const auto s = int32_t(double(value) * 2147483647.0);
    return packet<int32_t>({s, -s, 0, 0}, 2);
}

const FrameRate fps30(1, 30);

struct Store : ::testing::Test {
    WaveformStore store{fps30, 14400};
    void put(int64_t frame, float value) { store.ingest(level(value), fps30.time(frame)); }
    float at(int64_t frame) { return store.peaks(frame).value().first; }
};

TEST_F(Store, SixteenBitFullScaleIsExactlyOneAndMonoFeedsBothChannels) {
    store.ingest(packet<int16_t>({100, -32768, 5, 200}, 2), fps30.time(0));
    EXPECT_EQ(store.peaks(0)->first, 100.0f / 32768.0f);
    EXPECT_EQ(store.peaks(0)->second, 1.0f);
    store.ingest(packet<int16_t>({-16384, 10, 20}, 1), fps30.time(1));
    EXPECT_EQ(store.peaks(1), (std::pair{0.5f, 0.5f}));
    store.ingest(packet<int32_t>({INT32_MIN, 0}, 1), fps30.time(2));
    EXPECT_EQ(store.peaks(2), (std::pair{1.0f, 1.0f}));
    // Six channels: only the first two are read.
    store.ingest(packet<int16_t>({8192, 16384, 32767, 32767, 32767, 32767}, 6), fps30.time(3));
    EXPECT_EQ(store.peaks(3), (std::pair{0.25f, 0.5f}));
}

TEST_F(Store, GapsHoldZeroAndLatePacketsKeepTheLarger) {
    put(100, 0.5f);
    put(105, 0.25f);
    EXPECT_EQ(store.firstFrame(), 100);
    for (int64_t f = 101; f <= 104; ++f) EXPECT_EQ(at(f), 0.0f) << f;
    put(103, 0.125f);
    EXPECT_EQ(at(103), 0.125f);
    put(103, 0.0625f);
    EXPECT_EQ(at(103), 0.125f);
    put(99, 1.0f);  // before the stored range
    EXPECT_EQ(store.firstFrame(), 100);
    EXPECT_EQ(store.count(), 6);
}

TEST_F(Store, FirstPacketBeforeZeroStartsAtZeroAndIsIgnored) {
    put(-5, 0.5f);
    EXPECT_EQ(store.firstFrame(), 0);
    EXPECT_EQ(store.count(), 0);
    // Still empty: the next packet starts the store.
    put(2, 0.5f);
    EXPECT_EQ(store.firstFrame(), 2);
    EXPECT_EQ(store.count(), 1);
}

TEST_F(Store, FrameIsRoundedHalfAwayFromZeroAtBroadcastRates) {
    const FrameRate ntsc(1001, 30000), ntsc60(1001, 60000);
    for (FrameRate rate : {ntsc, ntsc60}) {
        WaveformStore s(rate, 60);
        s.ingest(level(0.5f), MediaTime::make(0, 48000));
        // Frame 10's time less a quarter frame rounds up to 10; plus 0.4 frame rounds down to 10.
        const double frame = 1.0 / rate.fps();
        s.ingest(level(0.25f), MediaTime::fromSeconds(10 * frame - 0.25 * frame, 1'000'000));
        s.ingest(level(0.75f), MediaTime::fromSeconds(10 * frame + 0.4 * frame, 1'000'000));
        EXPECT_EQ(s.peaks(10)->first, 0.75f) << rate.displayName();
        EXPECT_EQ(s.count(), 11) << rate.displayName();
    }
}

TEST(WaveformStore, CapacityAndTrim) {
    WaveformStore store(fps30, 14400);
    EXPECT_EQ(store.capacityFrames(), 432'000);
    EXPECT_EQ(store.trimSlackFrames(), 1'800);
    const auto p = level(0.5f);
    for (int64_t f = 0; f < 433'800; ++f) store.ingest(p, fps30.time(f));
    EXPECT_EQ(store.count(), 433'800);
    EXPECT_EQ(store.firstFrame(), 0);
    store.ingest(p, fps30.time(433'800));
    EXPECT_EQ(store.count(), 432'000);
    EXPECT_EQ(store.firstFrame(), 1'801);
    // A small store: the slack is at least one frame.
    WaveformStore tiny(fps30, 0.5);
    EXPECT_EQ(tiny.capacityFrames(), 15);
    EXPECT_EQ(tiny.trimSlackFrames(), 1);
    // At 59.94 the slack is capped by a minute of frames.
    WaveformStore fast(FrameRate(1001, 60000), 14400);
    EXPECT_EQ(fast.capacityFrames(), 863'136);
    EXPECT_EQ(fast.trimSlackFrames(), 3'596);
}

TEST_F(Store, BadPacketsAreIgnoredWithoutReadingPastTheirData) {
    // Exactly (b / 8) · c · n bytes of 24- and 8-bit data: the sizes a 32-bit read would overrun.
    struct Case {
        int depth;
        size_t bytes;
    };
    for (auto c : {Case{24, 3 * 2 * 4}, Case{8, 1 * 2 * 4}}) {
        auto data = std::make_shared<std::vector<uint8_t>>(c.bytes, uint8_t(0x7f));
        CaptureAudioPacket p;
        p.data = data;
        p.frameCount = 4;
        p.format.channelCount = 2;
        p.format.bitDepth = c.depth;
        store.ingest(p, fps30.time(0));
    }
    auto shortData = packet<int32_t>({1000, 1000, 1000, 1000}, 2);
    shortData.frameCount = 3;  // claims more frames than it holds
    store.ingest(shortData, fps30.time(0));
    auto noChannels = level(0.5f);
    noChannels.format.channelCount = 0;
    store.ingest(noChannels, fps30.time(0));
    auto noFrames = level(0.5f);
    noFrames.frameCount = 0;
    store.ingest(noFrames, fps30.time(0));
    auto huge = level(0.5f);
    huge.frameCount = INT64_MAX / 2;  // a size that overflows the byte count
    store.ingest(huge, fps30.time(0));
    EXPECT_EQ(store.count(), 0);
}

TEST_F(Store, APacketFarAheadStartsAfreshInsteadOfPadding) {
    put(10, 0.5f);
    put(1'000'000'010, 0.25f);
    // What padding and trimming would leave, without the gigabytes between.
    EXPECT_EQ(store.count(), 432'000);
    EXPECT_EQ(store.firstFrame(), 1'000'000'010 - 431'999);
    EXPECT_EQ(at(1'000'000'010), 0.25f);
    EXPECT_EQ(at(1'000'000'009), 0.0f);
    // The same result as padding and then trimming.
    WaveformStore near(fps30, 14400);
    near.ingest(level(0.5f), fps30.time(0));
    near.ingest(level(0.5f), fps30.time(1));
    near.ingest(level(0.25f), fps30.time(433'800));
    EXPECT_EQ(near.count(), 432'000);
    EXPECT_EQ(near.firstFrame(), 1'801);
}

TEST_F(Store, SamplesBucketsAndBounds) {
    for (int64_t f = 0; f < 10; ++f) put(f, float(f + 1) / 16.0f);
    auto [left, right] = store.samples({0, 9}, 4);
    // Groups 0-1, 2-4, 5-6, 7-9: each bucket's largest is its last frame.
    EXPECT_EQ(left, (std::vector<float>{2 / 16.f, 5 / 16.f, 7 / 16.f, 10 / 16.f}));
    EXPECT_EQ(right, left);
    auto [narrow, narrowRight] = store.samples({4, 5}, 4);
    EXPECT_EQ(narrow, (std::vector<float>{5 / 16.f, 5 / 16.f, 6 / 16.f, 6 / 16.f}));
    // Frames without data give zeros.
    auto [outside, o2] = store.samples({-4, 1}, 3);
    EXPECT_EQ(outside, (std::vector<float>{0, 0, 2 / 16.f}));
    auto [past, p2] = store.samples({8, 13}, 3);
    EXPECT_EQ(past, (std::vector<float>{10 / 16.f, 0, 0}));
    for (int buckets : {0, -3}) {
        auto [l, r] = store.samples({0, 9}, buckets);
        EXPECT_TRUE(l.empty() && r.empty());
    }
}

TEST_F(Store, SilencesLoudSpotsAndQuietFrames) {
    const float q = 0.01f, L = 0.5f;
    const float levels[] = {q, q, q, L, q, q};
    for (int64_t f = 0; f < 6; ++f) put(f, levels[f]);
    EXPECT_EQ(store.silences({0, 5}, 0.02f, 3), (std::vector<FrameRange>{{0, 2}}));
    EXPECT_EQ(store.silences({0, 5}, 0.02f, 2), (std::vector<FrameRange>{{0, 2}, {4, 5}}));
    // A run cut by the end of the range, and one cut by the end of the stored frames.
    EXPECT_EQ(store.silences({4, 4}, 0.02f, 1), (std::vector<FrameRange>{{4, 4}}));
    EXPECT_EQ(store.silences({4, 20}, 0.02f, 2), (std::vector<FrameRange>{{4, 5}}));
    EXPECT_EQ(store.silences({-10, 1}, 0.02f, 2), (std::vector<FrameRange>{{0, 1}}));

    WaveformStore loud(fps30, 60);
    for (int64_t f = 0; f <= 100; ++f) loud.ingest(level((f >= 10 && f <= 40) || f == 80 ? 0.95f : 0.1f), fps30.time(f));
    EXPECT_EQ(loud.loudSpots({0, 100}, 0.891f, 30), (std::vector<int64_t>{10, 80}));
    WaveformStore two(fps30, 60);
    for (int64_t f = 0; f <= 50; ++f) two.ingest(level(f == 10 || f == 35 ? 0.95f : 0.1f), fps30.time(f));
    EXPECT_EQ(two.loudSpots({0, 50}, 0.891f, 30), (std::vector<int64_t>{10}));
    EXPECT_TRUE(WaveformStore(fps30, 60).loudSpots({0, 10}, 0.5f, 1).empty());

    WaveformStore snap(fps30, 60);
    for (int64_t f = 90; f <= 110; ++f) snap.ingest(level(f == 104 ? 0.4f : 0.5f), fps30.time(f));
    EXPECT_EQ(snap.nearestQuietFrame(100, 5), 104);
    // Equal scores: the earlier frame.
    EXPECT_EQ(snap.nearestQuietFrame(100, 0), 100);
    EXPECT_EQ(snap.nearestQuietFrame(500, 5), 500);  // no data in the window
}

TEST_F(Store, ResetEmptiesAndKeepsCapacity) {
    put(50, 0.5f);
    store.reset(FrameRate(1001, 60000));
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(store.firstFrame(), 0);
    EXPECT_EQ(store.frameRate(), FrameRate(1001, 60000));
    EXPECT_EQ(store.capacityFrames(), 432'000);
}

}  // namespace
}  // namespace velmorant
