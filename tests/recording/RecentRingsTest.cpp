#include <thread>

#include <gtest/gtest.h>

#include "recording/RecentAudioRing.h"
#include "recording/RecentSampleRing.h"

using namespace velmorant;

namespace {

EncodedSample sampleOf(size_t bytes, uint8_t tag = 0) {
    EncodedSample s;
    s.data = std::make_shared<const std::vector<uint8_t>>(bytes, tag);
    return s;
}

std::vector<int64_t> heldFrames(const RecentSampleRing& ring) {
    std::vector<int64_t> out;
    if (auto r = ring.range())
        for (int64_t f = r->lowerBound; f <= r->upperBound; ++f)
            if (ring.sample(f)) out.push_back(f);
    return out;
}

TimedAudioPacket packetAt(MediaTime time, int64_t frameCount = 480, int64_t sampleRate = 48000) {
    TimedAudioPacket p;
    p.packet.frameCount = frameCount;
    p.packet.format = AudioFormat{sampleRate, 2, 32};
    p.packet.data = std::make_shared<const std::vector<uint8_t>>(size_t(frameCount * 8));
    p.timelineTime = time;
    return p;
}

std::vector<double> startsOf(const std::vector<TimedAudioPacket>& packets) {
    std::vector<double> out;
    for (const auto& p : packets) out.push_back(p.timelineTime.seconds());
    return out;
}

}  // namespace

TEST(RecentSampleRing, EmptyRingHoldsNothing) {
    RecentSampleRing ring(1 << 20, 4000);
    EXPECT_FALSE(ring.range());
    for (int64_t f : {-1, 0, 1, 4000}) EXPECT_FALSE(ring.sample(f));
    EXPECT_EQ(ring.totals().bytes, 0);
}

TEST(RecentSampleRing, OneSampleOverBudgetStaysAloneUntilTheNextPush) {
    RecentSampleRing ring(100, 4000);
    ring.push(sampleOf(500), 1);
    EXPECT_EQ(heldFrames(ring), (std::vector<int64_t>{1}));
    EXPECT_EQ(ring.totals().bytes, 500);
    ring.push(sampleOf(50), 2);
    EXPECT_EQ(heldFrames(ring), (std::vector<int64_t>{2}));
    EXPECT_EQ(ring.totals().bytes, 50);
    ring.push(sampleOf(50), 3);  // exactly the budget: both stay
    EXPECT_EQ(heldFrames(ring), (std::vector<int64_t>{2, 3}));

    ring.setMaxBytes(60);  // a smaller budget trims at the next push
    EXPECT_EQ(ring.totals().frames, 2);
    ring.push(sampleOf(10), 4);
    EXPECT_EQ(heldFrames(ring), (std::vector<int64_t>{3, 4}));
}

TEST(RecentSampleRing, CapAndOrder) {
    RecentSampleRing ring(int64_t(1) << 40, 4000);
    for (int64_t f = 0; f <= 4000; ++f) ring.push(sampleOf(1), f);
    EXPECT_EQ(ring.range(), (FrameRange{1, 4000}));
    EXPECT_EQ(ring.totals().frames, 4000);
    EXPECT_EQ(ring.totals().bytes, 4000);
    EXPECT_FALSE(ring.sample(0));  // evicted, although the range once covered it
    EXPECT_TRUE(ring.sample(4000));

    RecentSampleRing late(1 << 20, 4000);
    late.push(sampleOf(1, 10), 10);
    late.push(sampleOf(1, 12), 12);
    late.push(sampleOf(1, 11), 11);
    late.push(sampleOf(1, 99), 11);  // an equal index goes after the one held
    EXPECT_EQ(late.range(), (FrameRange{10, 12}));
    EXPECT_EQ(late.sample(11)->data->at(0), 11);
    EXPECT_EQ(late.sample(12)->data->at(0), 12);
    EXPECT_FALSE(late.sample(13));
}

TEST(RecentSampleRing, AHandedOutSampleOutlivesItsEviction) {
    RecentSampleRing ring(10, 4000);
    ring.push(sampleOf(10, 5), 5);
    auto held = ring.sample(5);
    ring.push(sampleOf(10, 6), 6);
    EXPECT_FALSE(ring.sample(5));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->data->at(0), 5);

    ring.removeAll();
    EXPECT_FALSE(ring.range());
    EXPECT_EQ(ring.totals().bytes, 0);
}

TEST(RecentSampleRing, ReadersRunWhileTheWriterPushes) {
    RecentSampleRing ring(1000, 100);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            if (auto r = ring.range()) {
                EXPECT_LE(r->lowerBound, r->upperBound);
                if (auto s = ring.sample(r->upperBound)) {
                    EXPECT_EQ(s->size(), 10u);
                }
            }
        }
    });
    for (int64_t f = 0; f < 20000; ++f) ring.push(sampleOf(10), f);
    done = true;
    reader.join();
    EXPECT_EQ(ring.range(), (FrameRange{19900, 19999}));
}

TEST(RecentAudioRing, KeepsMaxSecondsBehindTheNewestPacket) {
    RecentAudioRing ring(2 * 4.0 + 4);  // segments of 4 s
    for (int64_t s : {0, 5, 7, 8, 9, 19}) ring.push(packetAt(MediaTime::make(s * 48000, 48000)));
    EXPECT_EQ(ring.count(), 4u);  // 0 and 5 started more than 12 s before 19
    ring.push(packetAt(MediaTime::make(20 * 60000, 60000)));  // another time scale
    EXPECT_EQ(startsOf(ring.packets(MediaTime::zero(), MediaTime::make(100, 1))), (std::vector<double>{8, 9, 19, 20}));

    // A late packet is appended, not reordered.
    ring.push(packetAt(MediaTime::make(10, 1)));
    EXPECT_EQ(startsOf(ring.packets(MediaTime::zero(), MediaTime::make(100, 1))), (std::vector<double>{8, 9, 19, 20, 10}));
    ring.removeAll();
    EXPECT_TRUE(ring.packets(MediaTime::zero(), MediaTime::make(100, 1)).empty());
}

TEST(RecentAudioRing, PacketsOverlappingARange) {
    RecentAudioRing ring(12);
    ring.push(packetAt(MediaTime::make(9900, 10000), 960));        // 0.99 – 1.01 s
    ring.push(packetAt(MediaTime::make(1, 2), 24000));             // 0.5 – 1.0 s: ends at `from`
    ring.push(packetAt(MediaTime::make(2, 1), 480));               // starts at `to` of [1.5, 2]
    ring.push(packetAt(MediaTime::make(3, 1), 441, 44100));        // 3.0 – 3.01 s
    ring.push(packetAt(MediaTime::make(4, 1), 100, 0));            // a bad rate counts as 1
    auto at1 = ring.packets(MediaTime::make(1, 1), MediaTime::make(1, 1));
    EXPECT_EQ(startsOf(at1), (std::vector<double>{0.99}));
    EXPECT_TRUE(ring.packets(MediaTime::make(3, 2), MediaTime::make(2, 1)).empty());
    EXPECT_EQ(startsOf(ring.packets(MediaTime::make(3005, 1000), MediaTime::make(3006, 1000))), (std::vector<double>{3}));
    EXPECT_TRUE(ring.packets(MediaTime::make(301, 100), MediaTime::make(302, 100)).empty());
    EXPECT_EQ(startsOf(ring.packets(MediaTime::make(103, 1), MediaTime::make(104, 1))), (std::vector<double>{4}));
}
