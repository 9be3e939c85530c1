/*
 * Checks where a frame lookup finds its picture: first in the source's ring, then in the files of
 * finished segments, read through a small set of open readers. Each test feeds a fake source with
 * ring samples and an index, then queries a locator built on it. The source is shared and changed
 * between queries, so the tests also show that the locator follows the current ring and index.
 * Readers open only when a sample needs a file, and their least recently used order decides which
 * one closes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "replay/FrameLocator.h"
#include "replay/support/ReplayFixtures.h"
#include "support/TestSupport.h"

using namespace velmorant;
using test::TemporaryFolder;

namespace {

EncodedSample taggedSample(uint8_t tag) {
    EncodedSample s;
    // Four equal bytes, so checking the first one is enough to tell a ring sample from a picture
    // read out of a file.
    s.data = std::make_shared<const std::vector<uint8_t>>(4, tag);
    return s;
}

RecordingSegment segmentCovering(int64_t first, int64_t last, RecordingSegment::State state) {
    // The path need not exist: the range test that uses this asks only for ranges and newest
    // frames, never for a sample.
    auto s = test::segmentRecord("/nonexistent/segment.mov", 1, first, last, test::fixtureFormat());
    s.state = state;
    return s;
}

}  // namespace

TEST(FrameLocator, AvailableRangeCoversTheRingAndTheSegments) {
    auto source = std::make_shared<test::FakeFrameSource>();
    FrameLocator locator(source);
    EXPECT_EQ(locator.availableRange(), std::nullopt);
    EXPECT_EQ(locator.newestFrame(), std::nullopt);

    for (int64_t n = 900; n <= 1000; ++n) source->putInRing(n, taggedSample(1));
    EXPECT_EQ(locator.availableRange(), (FrameRange{900, 1000}));  // no index yet
    EXPECT_EQ(locator.newestFrame(), 1000);

    auto format = test::fixtureFormat();
    source->setIndex(test::fixtureIndex({segmentCovering(0, 499, RecordingSegment::State::complete),
                                         segmentCovering(500, 950, RecordingSegment::State::writing)},
                                        format));
    // The ring (900 to 1000) and the segments (0 to 950) overlap and merge into one range. The
    // segment still being written counts here.
    EXPECT_EQ(locator.availableRange(), (FrameRange{0, 1000}));
    EXPECT_EQ(locator.newestFrame(), 1000);

    source->clearRing();
    // With the ring empty, the newest frame is the last one of the unfinished segment, although
    // sample() does not read from such a segment.
    EXPECT_EQ(locator.availableRange(), (FrameRange{0, 950}));
    EXPECT_EQ(locator.newestFrame(), 950);

    source->setIndex(test::fixtureIndex({segmentCovering(0, 499, RecordingSegment::State::failed)}, format));
    // A failed segment adds nothing, so an index holding only that one gives no range at all.
    EXPECT_EQ(locator.availableRange(), std::nullopt);
    EXPECT_EQ(locator.newestFrame(), std::nullopt);
}

struct LocatorFixture {
    TemporaryFolder folder;
    CaptureFormat format = test::fixtureFormat();
    // Both the content of the segment files and the reference that samples read back are compared
    // with.
    test::ProResFrames frames{FrameRate(1, 25)};
    std::shared_ptr<test::FakeFrameSource> source = std::make_shared<test::FakeFrameSource>();
    SegmentAssetCache assets;
    std::vector<RecordingSegment> segments;

    // `count` complete segments of 10 frames each from frame 0.
    explicit LocatorFixture(int count) {
        for (int i = 0; i < count; ++i)
            segments.push_back(test::writeSegment(folder.path(), i + 1, i * 10, i * 10 + 9, frames, format));
        source->setIndex(test::fixtureIndex(segments, format));
    }
};

TEST(FrameLocator, TheRingWinsOverAFinishedSegment) {
    LocatorFixture f(1);
    f.source->putInRing(5, taggedSample(0xAB));
    FrameLocator locator(f.source, f.assets);
    auto fromRing = locator.sample(5);
    ASSERT_TRUE(fromRing);
    EXPECT_EQ(fromRing->data->front(), 0xAB);
    EXPECT_EQ(locator.openReaderCount(), 0u);  // no file was touched
    auto fromFile = locator.sample(6);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(*fromFile->data, *f.frames.frame(6).data);
    EXPECT_EQ(locator.openReaderCount(), 1u);
}

TEST(FrameLocator, OnlyCompleteSegmentsAreRead) {
    LocatorFixture f(3);
    f.segments[1].state = RecordingSegment::State::writing;
    f.segments[2].state = RecordingSegment::State::failed;
    f.source->setIndex(test::fixtureIndex(f.segments, f.format));
    FrameLocator locator(f.source, f.assets);
    EXPECT_TRUE(locator.sample(9));
    EXPECT_FALSE(locator.sample(15));  // still being written and gone from the ring
    EXPECT_FALSE(locator.sample(25));
    EXPECT_FALSE(locator.sample(31));  // beyond every segment
    f.source->putInRing(15, taggedSample(2));
    EXPECT_TRUE(locator.sample(15));
    // Frame 9 was readable above, but without an index it is no longer found, even though its
    // segment's reader had been opened.
    f.source->setIndex(std::nullopt);
    EXPECT_FALSE(locator.sample(9));
}

TEST(FrameLocator, KeepsTheFourMostRecentlyUsedReadersOpen) {
    LocatorFixture f(5);
    FrameLocator locator(f.source, f.assets);
    // Five segments in turn against four readers: round 0 leaves segments 2 to 5 open, so frame 1
    // in round 1 reopens segment 1 and pushes out segment 2, and so on. Each request therefore
    // misses.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(locator.sample(i * 10 + round));
            EXPECT_LE(locator.openReaderCount(), FrameLocator::maxReaders);
        }
        // The reader of segment 1 was the least recently used when segment 5 was asked for.
        EXPECT_EQ(locator.reader(f.segments[0].id), nullptr);
        EXPECT_NE(locator.reader(f.segments[4].id), nullptr);
    }
    // The order goes from segments 2, 3, 4, 5 to 2, 3, 5, 4.
    ASSERT_TRUE(locator.sample(31));  // a hit moves segment 4 to the end
    EXPECT_EQ(locator.lru().back(), f.segments[3].id);
    locator.closeAll();
    EXPECT_EQ(locator.openReaderCount(), 0u);
    EXPECT_TRUE(locator.lru().empty());
    EXPECT_TRUE(locator.sample(12));  // reopened on demand
}

// The rolling buffer deletes a segment while a reader has it open: the next lookup closes that
// reader, so no deleted file (and its drive) stays busy; the other readers stay.
TEST(FrameLocator, AReaderOfASegmentThatLeftTheIndexIsClosed) {
    LocatorFixture f(3);
    FrameLocator locator(f.source, f.assets);
    ASSERT_TRUE(locator.sample(5));
    ASSERT_TRUE(locator.sample(15));
    ASSERT_EQ(locator.openReaderCount(), 2u);
    f.source->setIndex(test::fixtureIndex({f.segments[1], f.segments[2]}, f.format));
    ASSERT_TRUE(locator.sample(25));
    EXPECT_EQ(locator.reader(f.segments[0].id), nullptr);
    EXPECT_NE(locator.reader(f.segments[1].id), nullptr);
    // Two were open, segment 1's closed and segment 3's opened for frame 25.
    EXPECT_EQ(locator.openReaderCount(), 2u);
    EXPECT_EQ(locator.lru(), (std::vector<Uuid>{f.segments[1].id, f.segments[2].id}));
}

TEST(FrameLocator, DecodingRunOfAnIntraFrameIsTheFrameAlone) {
    LocatorFixture f(1);
    FrameLocator locator(f.source, f.assets);
    auto run = locator.decodingRun(4);
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run.front().pts, MediaTime::make(4, 25));
    // Frame 40 lies outside the only segment (0 to 9) and the ring is empty, so there is no run.
    EXPECT_TRUE(locator.decodingRun(40).empty());
}
