/*
 * Reads frame ranges through SegmentSampleCursor from a series split into segment files and checks
 * the samples it hands out. FixtureSeries writes the files, a cursor is built from a segment list,
 * an inclusive range and a frame rate, and next() is called until it returns nothing. Frame
 * numbers and times count along the whole series, not from the start of a file. The opened
 * segments and missing frames are looked at after reading, since they depend on what was found in
 * the files. Some tests edit the segment list and leave the files alone, so that the two disagree.
 */
#include <gtest/gtest.h>

#include "clips/ClipExportError.h"
#include "clips/SegmentSampleCursor.h"
#include "clips/support/ClipFixtures.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using Kind = SegmentSampleCursor::Kind;

// Goes on from where the cursor stands, so a caller that has already taken a sample gets the rest.
std::vector<SegmentSampleCursor::Sample> drain(SegmentSampleCursor& cursor) {
    std::vector<SegmentSampleCursor::Sample> out;
    while (auto s = cursor.next()) out.push_back(std::move(*s));
    return out;
}

TEST(SegmentSampleCursor, ARangeInsideOneSegmentOpensOnlyThatSegment) {
    test::TemporaryFolder folder;
    const FrameRate rate(1001, 60000);
    test::FixtureSeries fx(folder.path(), rate, {{0, 29}, {30, 59}, {60, 89}});
    SegmentSampleCursor cursor(Kind::video, fx.segments, 35, 44, rate);
    auto first = cursor.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame, 35);
    ASSERT_TRUE(cursor.timeRange());
    EXPECT_EQ(cursor.timeRange()->first, rate.time(35));
    // The range of times ends where frame 44 ends, which is the start of frame 45.
    EXPECT_EQ(cursor.timeRange()->second, rate.time(45));
    auto rest = drain(cursor);
    // Frame 35 was taken above, which leaves 36 to 44.
    ASSERT_EQ(rest.size(), 9u);
    EXPECT_EQ(rest.back().frame, 44);
    // Segments are numbered from 1, and frames 30 to 59 belong to the second.
    EXPECT_EQ(cursor.openedSegments(), std::vector<int64_t>{2});
    EXPECT_EQ(cursor.missingFrames(), 0);
}

TEST(SegmentSampleCursor, ARangeOverThreeSegmentsYieldsEveryFrameRestamped) {
    test::TemporaryFolder folder;
    const FrameRate rate(1001, 30000);
    test::FixtureSeries fx(folder.path(), rate, {{0, 29}, {30, 59}, {60, 89}});
    SegmentSampleCursor cursor(Kind::video, fx.segments, 20, 70, rate);
    auto samples = drain(cursor);
    // Both ends count: 70 - 20 + 1 = 51.
    ASSERT_EQ(samples.size(), 51u);
    for (size_t i = 0; i < samples.size(); ++i) {
        const int64_t frame = 20 + int64_t(i);
        EXPECT_EQ(samples[i].frame, frame);
        // Times stay on the series timeline across files: frame 20 is at 20020/30000 s, and frame
        // 30, the first of the second file, at 30030/30000 s.
        EXPECT_EQ(samples[i].pts, MediaTime::make(frame * 1001, 30000));
        EXPECT_EQ(samples[i].duration, MediaTime::make(1001, 30000));
        ASSERT_TRUE(samples[i].parameters);
        EXPECT_EQ(samples[i].parameters->codec_id, AV_CODEC_ID_PRORES);
        // The stored bytes, unchanged.
        auto stored = fx.frames.frame(frame);
        ASSERT_EQ(size_t(samples[i].packet->size), stored.size());
        EXPECT_TRUE(std::equal(stored.data->begin(), stored.data->end(), samples[i].packet->data));
    }
    EXPECT_EQ(cursor.openedSegments(), (std::vector<int64_t>{1, 2, 3}));
}

TEST(SegmentSampleCursor, DropsPicturesOutsideTheSegmentsPartOfTheRange) {
    test::TemporaryFolder folder;
    const FrameRate rate(1, 25);
    // The index claims less than the file holds: the file's extra pictures are not handed out.
    test::FixtureSeries fx(folder.path(), rate, {{0, 49}});
    auto narrowed = fx.segments;
    narrowed[0].firstFrame = 10;
    narrowed[0].lastFrame = 19;
    // The range asked for is far wider than the segment, so the limit of ten pictures comes from
    // the segment's own first and last frame.
    SegmentSampleCursor cursor(Kind::video, narrowed, 0, 100, rate);
    auto samples = drain(cursor);
    ASSERT_EQ(samples.size(), 10u);
    EXPECT_EQ(samples.front().frame, 10);
    EXPECT_EQ(samples.back().frame, 19);
}

TEST(SegmentSampleCursor, NumbersPicturesByTimeRoundingHalfAwayFromZero) {
    const FrameRate rate(1001, 60000);
    const AVRational base{1, 60000};
    // 2002 + 500 + 1 = 2503 ticks, just over 2.5 periods of 1001.
    EXPECT_EQ(SegmentSampleCursor::frameAt(2 * 1001 + 1001 / 2 + 1, base, rate), 3);  // 2.5 periods and a bit
    // 1001 is odd, so exactly 2.5 periods is not a whole number of 1/60000 ticks. In the finer
    // base of 1/120000 it is 5005.
    EXPECT_EQ(SegmentSampleCursor::frameAt(5005, AVRational{1, 120000}, rate), 3);  // exactly 2.5 periods
    EXPECT_EQ(SegmentSampleCursor::frameAt(2 * 1001 + 400, base, rate), 2);
    EXPECT_EQ(SegmentSampleCursor::frameAt(100 * 1001, base, rate), 100);
    // The negative half tells the rounding apart from half up, which would give -2.
    EXPECT_EQ(SegmentSampleCursor::frameAt(-5005, AVRational{1, 120000}, rate), -3);
}

TEST(SegmentSampleCursor, SoundKeepsItsSeriesTimeWithOneSampleFrameDuration) {
    test::TemporaryFolder folder;
    const FrameRate rate(1, 25);
    const AudioFormat audio{48000, 2, 32};
    test::FixtureSeries fx(folder.path(), rate, {{0, 24}, {25, 49}}, audio);
    SegmentSampleCursor cursor(Kind::audio, fx.segments, 30, 34, rate);
    auto samples = drain(cursor);
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(cursor.openedSegments(), std::vector<int64_t>{2});
    // The second segment's sound starts at its first frame on the series timeline (1 s).
    EXPECT_LE(samples.front().pts, MediaTime::make(30 * 1920, 48000));
    EXPECT_GE(samples.front().pts, MediaTime::make(25 * 1920, 48000));
    int64_t covered = 0;
    for (const auto& s : samples) {
        // The duration is that of one sample frame, not of the packet; the packet's length is in
        // sampleFrames.
        EXPECT_EQ(s.duration, MediaTime::make(1, 48000));
        EXPECT_EQ(s.pts.timescale, 48000);
        // Two channels of 32 bits make 8 bytes a sample frame.
        EXPECT_EQ(s.sampleFrames * 8, s.packet->size);
        covered = s.pts.value + s.sampleFrames;
    }
    // Frame 34 is included, so the sound has to reach the start of frame 35, at 35 * 1920 = 67200.
    EXPECT_GE(covered, 35 * 1920);  // reaches the end of the range
}

TEST(SegmentSampleCursor, SkipsAMiddleSegmentWithoutVideoAndCountsItsFrames) {
    test::TemporaryFolder folder;
    const FrameRate rate(1001, 60000);
    test::FixtureSeries fx(folder.path(), rate, {{0, 29}, {30, 59}, {60, 89}});
    // The middle segment's file holds only sound.
    test::MovieFixtureOptions options;
    options.frames = 0;
    options.audio = test::MovieFixtureOptions::Audio::pcm;
    options.audioSeconds = 0.5;
    // The replacement takes the same path, so the segment list still promises frames 30 to 59.
    std::filesystem::remove(fx.segments[1].url);
    test::writeMovieFixture(fx.segments[1].url, options);

    test::LogCapture log;
    SegmentSampleCursor cursor(Kind::video, fx.segments, 0, 89, rate);
    auto samples = drain(cursor);
    ASSERT_EQ(samples.size(), 60u);
    EXPECT_EQ(samples[29].frame, 29);
    // The numbers are not closed up: frame 60 follows 29 directly, and the 30 frames between them
    // count as missing.
    EXPECT_EQ(samples[30].frame, 60);
    EXPECT_TRUE(log.contains("segment 2 has no video track; skipped"));
    EXPECT_EQ(cursor.missingFrames(), 30);
    EXPECT_TRUE(log.contains("segment 1: reading video frames 0-29"));
}

// Frames the recording never had (listed as missing in the segment's record) are no loss of
// the range, wherever its end falls.
TEST(SegmentSampleCursor, FramesTheRecordListsAsMissingAreNotCountedAsLost) {
    test::TemporaryFolder folder;
    const FrameRate rate(1, 25);
    // No segments here: the series only supplies the pictures, format and id for the segment
    // written by hand below.
    test::FixtureSeries fx(folder.path(), rate, {});
    RecordingSegment gapped = test::writeSegment(folder.path(), 1, 0, 99, fx.frames, fx.format, std::nullopt,
                                                 fx.series.id, {50, 51, 52, 53, 54, 55, 56, 57, 58, 59});
    // The file lacks these ten pictures, and this entry is what marks them as known gaps instead
    // of losses.
    gapped.missingFrames = {FrameRange{50, 59}};
    struct Case {
        int64_t in, out;
        size_t pictures;
    };
    // Range 0-55 ends inside the gap and yields pictures 0 to 49. Range 40-59 yields 40 to 49, and
    // 52-57 lies wholly in the gap and yields nothing.
    for (const Case& c : {Case{0, 55, 50}, Case{40, 59, 10}, Case{0, 99, 90}, Case{52, 57, 0}}) {
        SegmentSampleCursor cursor(Kind::video, {gapped}, c.in, c.out, rate);
        EXPECT_EQ(drain(cursor).size(), c.pictures) << c.in << "-" << c.out;
        EXPECT_EQ(cursor.missingFrames(), 0) << c.in << "-" << c.out;
    }
}

TEST(SegmentSampleCursor, AShortFileCountsItsMissingTailAndAMissingFileFails) {
    test::TemporaryFolder folder;
    const FrameRate rate(1, 25);
    test::FixtureSeries fx(folder.path(), rate, {{0, 49}, {50, 99}});
    auto claimed = fx.segments;
    claimed[0].lastFrame = 59;  // ten pictures more than the file holds
    // Moved up so that the two claimed ranges meet at 59 and 60 without overlapping.
    claimed[1].firstFrame = 60;
    {
        SegmentSampleCursor cursor(Kind::video, claimed, 0, 99, rate);
        // 50 pictures from the first file and 40 from the second; frames 50 to 59 are claimed but
        // found in neither part, which makes the ten missing.
        EXPECT_EQ(drain(cursor).size(), 90u);
        EXPECT_EQ(cursor.missingFrames(), 10);
    }
    std::filesystem::remove(fx.segments[1].url);
    SegmentSampleCursor cursor(Kind::video, fx.segments, 40, 60, rate);
    // Frames 40 to 49 come from the first file, so the missing second file shows itself at the
    // eleventh call, not at construction.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(cursor.next());
    // Caught by hand, because the error's kind and the segment number in its message are checked
    // too.
    try {
        cursor.next();
        FAIL() << "a missing segment file must fail the cursor";
    } catch (const ClipExportError& e) {
        EXPECT_EQ(e.kind(), ClipExportError::Kind::writerFailed);
        EXPECT_NE(e.message().find("segment 2"), std::string::npos) << e.message();
    }
}

}  // namespace
}  // namespace velmorant
