#include <gtest/gtest.h>

#include <cstring>

#include "replay/ReplayAudioFeeder.h"
#include "replay/SegmentAssetCache.h"
#include "replay/support/ReplayFixtures.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

using namespace velmorant;
using velmorant::test::FakeFrameSource;

namespace {

const FrameRate rate25(1, 25);  // 1920 sample frames per picture at 48 kHz
const AudioFormat stereo16{48000, 2, 16};

MediaTime sampleTime(int64_t sample) { return MediaTime::make(sample, 48000); }
int64_t windowStart(int64_t frame) { return frame * 1920; }

/// A ring packet of `frames` stereo frames, every sample `value`, in `format`.
TimedAudioPacket ringPacket(MediaTime at, int64_t frames, int32_t value = 1000, AudioFormat format = stereo16) {
    int64_t width = format.bitDepth / 8;
    auto data = std::make_shared<std::vector<uint8_t>>(size_t(frames * format.channelCount * width));
    for (size_t i = 0; i < data->size(); i += size_t(width)) std::memcpy(data->data() + i, &value, size_t(width));
    TimedAudioPacket p;
    p.packet.data = data;
    p.packet.frameCount = frames;
    p.packet.format = format;
    p.packet.streamTime = at;
    p.timelineTime = at;
    return p;
}

/// Ring sound covering frames first…last in packets of `packet` sample frames.
void fillRing(FakeFrameSource& source, int64_t first, int64_t last, int64_t packet) {
    for (int64_t s = windowStart(first); s < windowStart(last + 1); s += packet) source.putAudio(ringPacket(sampleTime(s), packet));
}

struct Feeder {
    std::shared_ptr<FakeFrameSource> source = std::make_shared<FakeFrameSource>();
    std::vector<CaptureAudioPacket> delivered;
    int discontinuities = 0;
    ReplayAudioFeeder feeder{source};
    Connection output = feeder.connectOutput([this](const CaptureAudioPacket& p) { delivered.push_back(p); });
    Connection discontinuity = feeder.connectDiscontinuity([this] { ++discontinuities; });

    /// Left channel of the 16-bit stereo delivered since the last call.
    std::vector<int16_t> takeLeft() {
        std::vector<int16_t> left;
        for (auto& p : delivered)
            for (int64_t i = 0; i < p.frameCount; ++i) {
                int16_t v;
                std::memcpy(&v, p.data->data() + i * 4, 2);
                left.push_back(v);
            }
        delivered.clear();
        return left;
    }
};

}  // namespace

TEST(ReplayAudioFeederTest, ConsecutiveFramesPlayAtFullLevelWithoutDiscontinuity) {
    Feeder f;
    fillRing(*f.source, 99, 103, 1000);
    for (int64_t frame : {100, 101, 102}) f.feeder.feed(frame, rate25, stereo16);
    auto left = f.takeLeft();
    EXPECT_EQ(left.size(), 3u * 1920);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](int16_t v) { return v == 1000; }));
    EXPECT_EQ(f.discontinuities, 0);
}

TEST(ReplayAudioFeederTest, JumpsFadeInAcrossPacketsAndResetsDoNotCountAsJumps) {
    struct Case {
        const char* name;
        int64_t second;
        bool requestReset;
        int discontinuities;
    };
    for (Case c : {Case{"jump", 250, false, 1}, Case{"same frame again", 100, false, 1},
                   Case{"requested reset", 101, true, 0}}) {
        Feeder f;
        fillRing(*f.source, 99, 252, 100);  // 100-frame packets: the fade spans three of them
        f.feeder.feed(100, rate25, stereo16);
        f.takeLeft();
        if (c.requestReset) f.feeder.requestReset();
        f.feeder.feed(c.second, rate25, stereo16);
        EXPECT_EQ(f.discontinuities, c.discontinuities) << c.name;
        auto left = f.takeLeft();
        ASSERT_EQ(left.size(), 1920u) << c.name;
        for (int k = 0; k < 240; ++k) ASSERT_EQ(left[size_t(k)], int16_t(1000 * (k + 1) / 240)) << c.name << " " << k;
        EXPECT_EQ(left[240], 1000) << c.name;
    }
}

TEST(ReplayAudioFeederTest, TheFadeAfterAJumpTakesTheLengthSetBeforeTheJump) {
    struct Case {
        int64_t set;
        int64_t length;  // 0: no fade
    };
    for (Case c : {Case{600, 600}, Case{0, 0}, Case{-5, 0}, Case{12000, 12000}}) {
        Feeder f;
        fillRing(*f.source, 99, 260, 100);
        f.feeder.setFadeInSamples(c.set);
        f.feeder.feed(100, rate25, stereo16);
        f.takeLeft();
        f.feeder.feed(250, rate25, stereo16);
        // A fade longer than one picture goes on into the next.
        f.feeder.feed(251, rate25, stereo16);
        f.feeder.feed(252, rate25, stereo16);
        f.feeder.feed(253, rate25, stereo16);
        f.feeder.feed(254, rate25, stereo16);
        f.feeder.feed(255, rate25, stereo16);
        f.feeder.feed(256, rate25, stereo16);
        auto left = f.takeLeft();
        ASSERT_EQ(left.size(), 7u * 1920) << c.set;
        for (int64_t k = 0; k < c.length; ++k)
            ASSERT_EQ(left[size_t(k)], int16_t(1000 * (k + 1) / c.length)) << c.set << " " << k;
        EXPECT_EQ(left[size_t(c.length)], 1000) << c.set;
        EXPECT_EQ(f.feeder.fadeInSamples(), c.length);
    }
}

TEST(ReplayAudioFeederTest, RingPacketsAreCutExactlyToTheWindow) {
    Feeder f;
    auto overhanging = ringPacket(sampleTime(windowStart(100) - 10), 1920 + 15);
    f.source->putAudio(overhanging);
    f.feeder.feed(100, rate25, stereo16);
    ASSERT_EQ(f.delivered.size(), 1u);
    EXPECT_EQ(f.delivered[0].frameCount, 1920);
    EXPECT_EQ(f.delivered[0].streamTime, sampleTime(windowStart(100)));
    EXPECT_EQ(f.delivered[0].data->size(), 1920u * 4);

    // A packet inside the next window passes unchanged, bytes shared.
    auto inside = ringPacket(sampleTime(windowStart(101) + 100), 500);
    inside.packet.mediaTime = 1.5;
    f.source->putAudio(inside);
    f.delivered.clear();
    f.feeder.feed(101, rate25, stereo16);
    ASSERT_EQ(f.delivered.size(), 2u);  // the overhang's last 5 frames belong to frame 100 only
    const auto& passed = f.delivered.back();
    EXPECT_EQ(passed.data, inside.packet.data);
    EXPECT_EQ(passed.mediaTime, 1.5);
}

TEST(ReplayAudioFeederTest, RingPacketsThatTrimToNothingGiveNoSoundAndNoFileRead) {
    Feeder f;
    test::TemporaryFolder folder;
    RecordingSegment segment;
    segment.id = Uuid::random();
    segment.url = folder.path() / "segment_000001.mov";
    segment.format = test::fixtureFormat();
    segment.firstFrame = 0;
    segment.lastFrame = 1000;
    segment.state = RecordingSegment::State::complete;
    f.source->setIndex(test::fixtureIndex({segment}, segment.format));
    // Reaches 0.4 of a sample frame into the window: rounds to nothing.
    auto sliver = ringPacket(MediaTime::make(windowStart(100) * 10 - 100 * 10 + 4, 480000), 100);
    f.source->putAudio(sliver);
    f.feeder.feed(100, rate25, stereo16);
    EXPECT_TRUE(f.delivered.empty());
    EXPECT_EQ(f.feeder.readersOpened(), 0);
}

TEST(ReplayAudioFeederTest, MalformedRingPacketsAreDroppedInsteadOfReadPastTheirBytes) {
    Feeder f;
    auto shortData = ringPacket(sampleTime(windowStart(100)), 1000);
    shortData.packet.frameCount = 1500;  // claims more than its bytes hold
    f.source->putAudio(shortData);
    auto odd = ringPacket(sampleTime(windowStart(100) + 1000), 100, 1000, AudioFormat{48000, 2, 8});
    f.source->putAudio(odd);
    f.feeder.feed(100, rate25, stereo16);
    EXPECT_TRUE(f.delivered.empty());
}

TEST(ReplayAudioFeederTest, TwentyFourBitSoundFadesAtItsOwnWidth) {
    Feeder f;
    const AudioFormat stereo24{48000, 2, 24};
    fillRing(*f.source, 0, 0, 1920);  // 16-bit frame 0, fed first to arm a later fade
    f.source->putAudio(ringPacket(sampleTime(windowStart(50)), 1920, -480000, stereo24));
    f.feeder.feed(0, rate25, stereo16);
    f.delivered.clear();
    f.feeder.feed(50, rate25, stereo24);
    ASSERT_EQ(f.delivered.size(), 1u);
    const auto& p = *f.delivered[0].data;
    ASSERT_EQ(p.size(), 1920u * 6);
    auto read24 = [&](size_t sample) {
        const uint8_t* s = p.data() + sample * 3;
        return int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8;
    };
    EXPECT_EQ(read24(0), -480000 / 240);
    EXPECT_EQ(read24(1), -480000 / 240);
    EXPECT_EQ(read24(2 * 119), int32_t(-480000.0 * 120 / 240));
    EXPECT_EQ(read24(2 * 240), -480000);
    EXPECT_EQ(read24(2 * 1919 + 1), -480000);
}

TEST(ReplayAudioFeederTest, SegmentFileSoundIsReadOnceAcrossFrames) {
    test::TemporaryFolder folder;
    test::ProResFrames frames(rate25);
    auto format = test::fixtureFormat();
    auto complete = test::writeSegment(folder.path(), 1, 0, 9, frames, format, stereo16);
    // The fixture writes one packet of pattern bytes (i × 7) per picture.
    std::vector<uint8_t> pattern(1920 * 4);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t(i * 7);

    Feeder f;
    f.source->setIndex(test::fixtureIndex({complete}, format));
    const size_t probed = SegmentAssetCache::shared().count();
    // At 50 frames a second each stored packet spans two windows.
    const FrameRate rate50(1, 50);
    f.feeder.feed(0, rate50, stereo16);
    EXPECT_TRUE(f.feeder.hasPendingSample());
    for (int64_t frame = 1; frame < 6; ++frame) f.feeder.feed(frame, rate50, stereo16);
    EXPECT_EQ(f.feeder.readersOpened(), 1);
    // Read without a probe of the file's streams, which the asset cache would keep.
    EXPECT_EQ(SegmentAssetCache::shared().count(), probed);
    EXPECT_EQ(f.discontinuities, 0);
    std::vector<uint8_t> got;
    for (auto& p : f.delivered) {
        EXPECT_EQ(p.format, stereo16);
        got.insert(got.end(), p.data->begin(), p.data->end());
    }
    ASSERT_EQ(got.size(), 6u * 960 * 4);
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], pattern[i % pattern.size()]) << i;
    EXPECT_EQ(f.delivered[0].streamTime, sampleTime(0));
    // Closing the file (a stopped delay) lets it go; the next frame opens it again.
    EXPECT_TRUE(f.feeder.hasOpenFile());
    f.feeder.closeFile();
    EXPECT_FALSE(f.feeder.hasOpenFile());
    f.feeder.feed(6, rate50, stereo16);
    EXPECT_EQ(f.feeder.readersOpened(), 2);
    EXPECT_EQ(f.discontinuities, 0) << "a closed file is no jump";

    // The same file while still being written gives no sound.
    Feeder writing;
    auto stillWriting = complete;
    stillWriting.state = RecordingSegment::State::writing;
    writing.source->setIndex(test::fixtureIndex({stillWriting}, format));
    writing.feeder.feed(3, rate25, stereo16);
    EXPECT_TRUE(writing.delivered.empty());
    EXPECT_EQ(writing.feeder.readersOpened(), 0);
}

// Each trigger feeds a frame ten after the last: sound, after a discontinuity.
TEST(ReplayAudioFeederTest, EveryListenerKeepsTheConnectionContract) {
    Feeder f;
    fillRing(*f.source, 0, 200, 1000);
    f.feeder.feed(0, rate25, stereo16);
    int64_t next = 0;
    auto trigger = [&] { f.feeder.feed(next += 10, rate25, stereo16); };
    std::vector<test::ListenerSource> sources{
        {"output", [&](auto call) { return f.feeder.connectOutput([call](const CaptureAudioPacket&) { call(); }); },
         trigger},
        {"discontinuity", [&](auto call) { return f.feeder.connectDiscontinuity(call); }, trigger},
    };
    for (const auto& source : sources) {
        test::expectSelfDisconnectEndsCalls(source);
        test::expectDisconnectWaitsForTheRunningCall(source);
    }
}
