#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "replay/SegmentFrameReader.h"
#include "replay/support/ReplayFixtures.h"
#include "support/MovieFixture.h"
#include "support/TestSupport.h"

using namespace velmorant;
using test::TemporaryFolder;

namespace {

// Frames 100…149 of a 25 fps series, with sound, in one segment file.
struct ReaderFixture {
    TemporaryFolder folder;
    CaptureFormat format = test::fixtureFormat();
    test::ProResFrames frames{FrameRate(1, 25)};
    RecordingSegment segment = test::writeSegment(folder.path(), 7, 100, 149, frames, format, AudioFormat{48000, 2, 16});
    SegmentAssetCache assets;
    SegmentFrameReader reader{segment, assets};
};

EncodedSample dummy() {
    EncodedSample s;
    s.data = std::make_shared<const std::vector<uint8_t>>(1, uint8_t(1));
    return s;
}

}  // namespace

TEST(SegmentFrameReader, ReadsPicturesStampedOnTheSeriesTimeline) {
    ReaderFixture f;
    for (int64_t n : {100, 101, 102, 125, 149}) {
        auto sample = f.reader.sample(n);
        ASSERT_TRUE(sample) << n;
        EXPECT_EQ(*sample->data, *f.frames.frame(n).data) << n;  // the stored bytes, untouched
        EXPECT_EQ(sample->pts, MediaTime::make(n, 25));
        EXPECT_EQ(sample->duration, MediaTime::make(1, 25));
        EXPECT_FALSE(sample->dts.isValid());
        EXPECT_TRUE(sample->keyFrame);
        ASSERT_TRUE(sample->description);
        EXPECT_EQ(sample->description->codecName, "prores");
    }
    EXPECT_FALSE(f.reader.sample(99));
    EXPECT_FALSE(f.reader.sample(150));
}

TEST(SegmentFrameReader, TheNextFrameContinuesTheRunningRead) {
    ReaderFixture f;
    ASSERT_TRUE(f.reader.sample(120));
    for (int64_t n = 121; n <= 130; ++n) ASSERT_TRUE(f.reader.sample(n));
    EXPECT_EQ(f.reader.readsStarted(), 1);
    EXPECT_EQ(f.reader.nextFrame(), 131);
    ASSERT_TRUE(f.reader.sample(128));  // cached: no new read
    ASSERT_TRUE(f.reader.sample(137));  // ahead of the read: a new one at 137
    EXPECT_EQ(f.reader.readsStarted(), 2);
    EXPECT_EQ(f.reader.nextFrame(), 138);
}

TEST(SegmentFrameReader, AStepBackReadsTheSixteenFramesEndingAtIt) {
    ReaderFixture f;
    ASSERT_TRUE(f.reader.sample(137));
    ASSERT_TRUE(f.reader.sample(135));  // three behind the next frame, not cached
    EXPECT_EQ(f.reader.readsStarted(), 2);
    EXPECT_EQ(f.reader.nextFrame(), 136);
    for (int64_t n = 120; n <= 135; ++n) EXPECT_TRUE(f.reader.isCached(n)) << n;
    EXPECT_FALSE(f.reader.isCached(119));
    for (int64_t n = 134; n >= 120; --n) ASSERT_TRUE(f.reader.sample(n));  // reverse play from the cache
    EXPECT_EQ(f.reader.readsStarted(), 2);

    f.reader.close();
    EXPECT_EQ(f.reader.cachedCount(), 0u);
    ASSERT_TRUE(f.reader.sample(103));
    ASSERT_TRUE(f.reader.sample(101));  // near the start the read begins at the segment's first frame
    EXPECT_TRUE(f.reader.isCached(100));
    EXPECT_EQ(f.reader.readsStarted(), 4);
}

TEST(SegmentFrameReader, AFrameMissingInsideTheFileYieldsNoneWithoutALogLine) {
    TemporaryFolder folder;
    test::ProResFrames frames{FrameRate(1, 25)};
    // Capture dropped frames 10 and 11.
    auto segment = test::writeSegment(folder.path(), 1, 0, 19, frames, test::fixtureFormat(), std::nullopt, Uuid(), {10, 11});
    SegmentAssetCache assets;
    SegmentFrameReader reader(segment, assets);
    test::LogCapture log;
    EXPECT_FALSE(reader.sample(10));
    EXPECT_FALSE(reader.sample(11));
    auto twelve = reader.sample(12);
    ASSERT_TRUE(twelve);
    EXPECT_EQ(*twelve->data, *frames.frame(12).data);
    EXPECT_TRUE(log.messages().empty());
}

// A file that offers no pictures says why once, not for every frame asked. A damaged one is
// refused as damaged before the demuxer parses it: the crafted segment's track numbered
// 4294967295 holds libavformat's header reading for seconds of CPU, consulting no deadline.
TEST(SegmentFrameReader, ASegmentWithoutPicturesSaysWhyOnce) {
    TemporaryFolder folder;
    test::MovieFixtureOptions soundOnly;
    soundOnly.frames = 0;
    soundOnly.audio = test::MovieFixtureOptions::Audio::pcm;
    struct Case { const char* what; std::function<void(const std::filesystem::path&)> make; const char* line; };
    const Case cases[] = {
        {"not a movie", [](auto& url) { std::ofstream(url) << "not a movie at all"; },
         "Reader failed for segment 3: the file is damaged (it does not begin with a file type box)"},
        {"slow to open",
         [](auto& url) { std::filesystem::copy_file(VELMORANT_REPLAY_FIXTURES "/slow-open-segment.mov", url); },
         "Reader failed for segment 3: the file is damaged (track 1 of 2 is numbered 4294967295)"},
        {"sound only", [&](auto& url) { test::writeMovieFixture(url, soundOnly); },
         "Reader failed for segment 3: the file has no video track"},
        {"missing", [](auto&) {}, "Reader failed for segment 3: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto segment = test::segmentRecord(folder.path() / c.what / "segment_000003.mov", 3, 0, 49, test::fixtureFormat());
        std::filesystem::create_directories(segment.url.parent_path());
        c.make(segment.url);
        SegmentAssetCache assets;
        SegmentFrameReader reader(segment, assets);
        test::LogCapture log;
        for (int64_t frame : {5, 6, 40, 2}) EXPECT_FALSE(reader.sample(frame));
        EXPECT_EQ(log.messages(), std::vector<std::string>{c.line});
    }
}

TEST(SegmentFrameReader, CacheDropsTheFrameFarthestFromTheOneStored) {
    ReaderFixture f;
    for (int64_t n = 0; n < 64; ++n) f.reader.store(n, dummy());
    EXPECT_EQ(f.reader.cachedCount(), 64u);
    f.reader.store(100, dummy());  // 65th: frame 0 is farthest from 100
    EXPECT_EQ(f.reader.cachedCount(), 64u);
    EXPECT_FALSE(f.reader.isCached(0));
    f.reader.store(-1, dummy());  // now 100 is farthest from -1
    EXPECT_FALSE(f.reader.isCached(100));
    EXPECT_TRUE(f.reader.isCached(1));
    EXPECT_TRUE(f.reader.isCached(63));
    f.reader.store(5, dummy());  // replacing a cached frame evicts nothing
    EXPECT_EQ(f.reader.cachedCount(), 64u);
}

TEST(SegmentFrameReader, NumbersPicturesByTimeRoundingHalfAwayFromZero) {
    ReaderFixture f;  // 25 fps
    struct Case {
        int64_t pts;
        int num, den;
        int64_t frame;
    } cases[] = {{7, 1, 25, 7},         {512, 1, 12800, 1},     {256, 1, 12800, 1},  {255, 1, 12800, 0},
                 {-256, 1, 12800, -1},  {-255, 1, 12800, 0},    {3600 * 25, 1, 25, 90000},
                 {1001, 1, 30000, 1} /* 0.834 frames */};
    for (const auto& c : cases) EXPECT_EQ(f.reader.frameAt(c.pts, c.num, c.den), c.frame) << c.pts << "/" << c.den;
}
