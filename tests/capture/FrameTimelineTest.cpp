#include <gtest/gtest.h>

#include <chrono>

#include "base/HostTime.h"
#include "capture/FrameTimeline.h"
#include "support/TestSupport.h"

using namespace velmorant;
using Kind = FrameTimeline::Placement::Kind;

namespace {
constexpr int64_t start = 7'000'000'000;
const FrameRate rate25(1, 25);

MediaTime hostFrames(int64_t frames) { return HostTime::toMediaTime(start + frames * 40'000'000); }
MediaTime stream(int64_t frames) { return rate25.time(frames); }
}  // namespace

TEST(FrameTimeline, PlacesPicturesInOrderAcrossGapsRepeatsJumpsAndHostClockAnchors) {
    struct Step {
        const char* what;
        bool clearAnchor;
        int64_t streamFrame;
        int64_t hostFrame;
        FrameTimeline::Placement expected;
        const char* logged;  // the warning this step logs, or null
    };
    const Step steps[] = {
        {"first picture, placed by the host clock", false, 100, 0, {0, Kind::next, 0}, nullptr},
        {"next frame", false, 101, 1, {1, Kind::next, 0}, nullptr},
        {"one frame missing", false, 103, 3, {3, Kind::gap, 1}, nullptr},
        {"two frames missing", false, 106, 6, {6, Kind::gap, 2}, nullptr},
        {"stream clock did not advance", false, 106, 7, {7, Kind::duplicate, 0}, nullptr},
        {"stream clock behind the repeats", false, 107, 8, {8, Kind::duplicate, 0}, nullptr},
        {"caught up again", false, 110, 10, {10, Kind::gap, 1}, nullptr},
        {"jump forward beyond an hour", false, 110 + 90'001, 11, {11, Kind::next, 0},
         "Stream clock jumped (frame 10 → 90011); re-anchoring at 11 from the host clock"},
        {"anchor cleared: host clock places it after a gap", true, 5, 20, {20, Kind::gap, 8}, nullptr},
        {"anchor cleared: host clock behind the last frame", true, 999, 15, {21, Kind::next, 0}, nullptr},
        {"stream clock from the new anchor", false, 1000, 16, {22, Kind::next, 0}, nullptr},
        {"exactly an hour ahead is no jump", false, 1000 + 90'000, 17, {90'022, Kind::gap, 89'999}, nullptr},
        {"jump backward beyond an hour", false, 0, 18, {90'023, Kind::next, 0},
         "Stream clock jumped (frame 90022 → -978); re-anchoring at 90023 from the host clock"},
    };

    test::LogCapture log;
    FrameTimeline timeline(rate25, hostFrames(0), Date{});
    size_t warnings = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.clearAnchor) timeline.anchorStreamTime.reset();
        auto placement = timeline.place(stream(step.streamFrame), hostFrames(step.hostFrame));
        EXPECT_EQ(placement, step.expected);
        EXPECT_EQ(timeline.lastFrame, step.expected.index);
        auto messages = log.messages();
        if (step.logged) {
            ++warnings;
            ASSERT_EQ(messages.size(), warnings);
            EXPECT_EQ(messages.back(), step.logged);
        } else {
            EXPECT_EQ(messages.size(), warnings);  // gaps and repeats are the session's to log
        }
    }
    // The last re-anchoring took the picture's own stream time and the host-clock index.
    EXPECT_EQ(timeline.anchorFrame, 90'023);
    EXPECT_EQ(timeline.anchorStreamTime, stream(0));
}

TEST(FrameTimeline, HostClockIndexRoundsHalfAwayAndIsExactForFractionalRates) {
    FrameTimeline pal(rate25, hostFrames(0), Date{});
    EXPECT_EQ(pal.hostClockIndex(HostTime::toMediaTime(start + 19'999'999)), 0);
    EXPECT_EQ(pal.hostClockIndex(HostTime::toMediaTime(start + 20'000'000)), 1);  // half a frame
    pal.lastFrame = 4;
    EXPECT_EQ(pal.hostClockIndex(hostFrames(2)), 5);  // never behind the last placed picture

    // 1001 s at 29.97 fps is exactly 30000 frames; a double product would land a hair off.
    FrameTimeline ntsc(FrameRate(1001, 30000), HostTime::toMediaTime(start), Date{});
    EXPECT_EQ(ntsc.hostClockIndex(HostTime::toMediaTime(start + 1001'000'000'000)), 30'000);

    // A new timeline: anchor frame 0, no anchor stream time, nothing placed.
    EXPECT_EQ(ntsc.anchorFrame, 0);
    EXPECT_FALSE(ntsc.anchorStreamTime);
    EXPECT_EQ(ntsc.lastFrame, -1);
}

TEST(FrameTimeline, DatesFramesFromTheSeriesStart) {
    Date startDate = std::chrono::system_clock::now();
    FrameTimeline timeline(FrameRate(1001, 30000), hostFrames(0), startDate);
    EXPECT_EQ(timeline.date(0), startDate);
    EXPECT_EQ(timeline.date(30'000), startDate + std::chrono::seconds(1001));
    EXPECT_EQ(timeline.date(-30'000), startDate - std::chrono::seconds(1001));
    EXPECT_EQ(timeline.time(3), MediaTime::make(3003, 30000));
}

TEST(FrameTimeline, PicturesWithoutAStreamClockArePlacedByTheHostClock) {
    FrameTimeline timeline(rate25, hostFrames(0), Date{});
    EXPECT_EQ(timeline.place(MediaTime::invalid(), hostFrames(0)).index, 0);
    EXPECT_FALSE(timeline.anchorStreamTime);
    auto next = timeline.place(MediaTime::invalid(), hostFrames(3));
    EXPECT_EQ(next, (FrameTimeline::Placement{3, Kind::gap, 2}));
}

TEST(FrameTimeline, FirstPictureIsPlacedByTheHostClockButNeverBelowFrameZero) {
    struct Case {
        int64_t offsetNanos;  // arrival after the series start
        int64_t frame;
    } cases[] = {{30'000'000, 1}, {10'000'000, 0}, {-10'000'000, 0}, {20'000'000, 1}, {19'999'999, 0}};
    for (const auto& c : cases) {
        FrameTimeline timeline(rate25, hostFrames(0), Date{});
        auto placement = timeline.place(stream(500), HostTime::toMediaTime(start + c.offsetNanos));
        EXPECT_EQ(placement.index, c.frame) << c.offsetNanos;
        EXPECT_EQ(placement.kind, c.frame == 0 ? Kind::next : Kind::gap) << c.offsetNanos;
        EXPECT_EQ(timeline.anchorFrame, c.frame);
        EXPECT_EQ(timeline.anchorStreamTime, stream(500));
    }
}

TEST(FrameTimeline, StreamClockTwoHoursAheadReanchorsOnTheHostClock) {
    test::LogCapture log;
    FrameTimeline timeline(rate25, hostFrames(0), Date{});
    timeline.place(stream(0), hostFrames(0));
    timeline.place(stream(1), hostFrames(1));
    auto jumped = timeline.place(stream(1 + 2 * 3600 * 25), hostFrames(2));
    EXPECT_EQ(jumped, (FrameTimeline::Placement{2, Kind::next, 0}));
    EXPECT_TRUE(log.contains("Stream clock jumped (frame 1 \u2192 180001); re-anchoring at 2 from the host clock"));
    // The following pictures count from the new anchor.
    EXPECT_EQ(timeline.place(stream(2 + 2 * 3600 * 25), hostFrames(9)), (FrameTimeline::Placement{3, Kind::next, 0}));
    EXPECT_EQ(timeline.place(stream(5 + 2 * 3600 * 25), hostFrames(9)), (FrameTimeline::Placement{6, Kind::gap, 2}));
}

// A device whose stream clock fell behind the host clock (one that delivered late for a while)
// leaves no jump when the host clock places the next picture, as after a move into the switcher:
// only the time since its last picture becomes a gap.
TEST(FrameTimeline, AStreamClockThatFellBehindIsNoJumpWhenTheHostClockTakesOver) {
    FrameTimeline timeline(rate25, hostFrames(0), Date{});
    for (int64_t f = 0; f < 100; ++f) ASSERT_EQ(timeline.place(stream(f), hostFrames(2 * f)).index, f);
    timeline.anchorStreamTime.reset();
    EXPECT_EQ(timeline.place(stream(500), hostFrames(199)), (FrameTimeline::Placement{100, Kind::next, 0}));
    EXPECT_EQ(timeline.place(stream(501), hostFrames(200)), (FrameTimeline::Placement{101, Kind::next, 0}));
    // After a real outage the gap is the outage.
    timeline.anchorStreamTime.reset();
    EXPECT_EQ(timeline.place(stream(9), hostFrames(250)), (FrameTimeline::Placement{151, Kind::gap, 49}));
}
