// The replay rules on their own: the shuttle ladders, clip ranges, timeline framing, frame
// dates and the footage amount text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/ReplayRules.h"

namespace velmorant {
namespace {

using S = ReplaySpeed;
// The two ends of the 64-bit range feed the rows and calls below in which a plain sum or
// difference of frame numbers would overflow.
constexpr int64_t int64Max = std::numeric_limits<int64_t>::max(), int64Min = std::numeric_limits<int64_t>::min();
const double nanRule = std::numeric_limits<double>::quiet_NaN(), infRule = std::numeric_limits<double>::infinity();

TEST(ReplayRules, ShuttleLaddersStepOneRungAndStopAtTheirEnds) {
    struct Row {
        S current;
        // An empty value means the ladder has no further rung in that direction, as for reverse
        // from reverse4x or forward from octuple.
        std::optional<S> reverse, forward;
    };
    // Changing direction doesn't retrace the rungs. Forward from any reverse speed goes straight
    // to normal, and reverse from any forward speed goes straight to reverse1x. The slow speeds
    // are not rungs either: half goes forward to normal, and reverseHalf goes back to reverse1x.
    const Row table[] = {
        {S::reverse4x, std::nullopt, S::normal}, {S::reverse2x, S::reverse4x, S::normal},
        {S::reverse1x, S::reverse2x, S::normal}, {S::reverseHalf, S::reverse1x, S::normal},
        {S::quarter, S::reverse1x, S::normal},   {S::half, S::reverse1x, S::normal},
        {S::normal, S::reverse1x, S::double_},   {S::double_, S::reverse1x, S::quadruple},
        {S::quadruple, S::reverse1x, S::octuple}, {S::octuple, S::reverse1x, std::nullopt},
    };
    for (const Row& row : table) {
        EXPECT_EQ(ReplayRules::shuttleReverse(row.current), row.reverse) << title(row.current);
        EXPECT_EQ(ReplayRules::shuttleForward(row.current), row.forward) << title(row.current);
    }
    // The review ladders have two rungs each and go back on a third press.
    for (S speed : ReplaySpeeds::allCases) {
        // Any speed other than reverse1x enters the review ladder at its first rung, so octuple
        // goes to reverse1x, then reverse2x, then reverse1x again.
        EXPECT_EQ(ReplayRules::reviewShuttleReverse(speed), speed == S::reverse1x ? S::reverse2x : S::reverse1x);
        EXPECT_EQ(ReplayRules::reviewShuttleForward(speed), speed == S::normal ? S::double_ : S::normal);
    }
}

TEST(ReplayRules, ClipRangeChoosesPointsOrRollsAndKeepsWithinTheAvailableFrames) {
    struct Row {
        const char* name;
        std::optional<int64_t> in, out, head;
        // Both ends belong to the range, so {300, 300} holds one frame. A first frame after the
        // last, as in {900, 300}, means there are no frames.
        FrameRange available;
        int64_t pre, post;
        std::optional<FrameRange> expected;
    };
    // Limiting is not the same as rejecting. With the head at 20, the rolls give 20 - 250 = -230
    // and 20 + 125 = 145, which becomes 0 to 145. With the head at 5000 they give 4750 to 5125,
    // wholly past 1000, so there is no clip. An In alone beyond the newest frame still gives that
    // one frame, 900 to 900. In the 64-bit rows, adding or subtracting the roll would overflow, so
    // the result has to stop at the available ends.
    const Row table[] = {
        {"In and Out", 200, 500, 9, {0, 1000}, 250, 125, FrameRange{200, 500}},
        {"reversed points are swapped", 500, 200, 9, {0, 1000}, 250, 125, FrameRange{200, 500}},
        {"In = Out is one frame", 300, 300, std::nullopt, {0, 1000}, 250, 125, FrameRange{300, 300}},
        {"points outside are limited", -50, 5000, std::nullopt, {0, 1000}, 0, 0, FrameRange{0, 1000}},
        {"points wholly before the frames", 10, 20, std::nullopt, {300, 900}, 0, 0, std::nullopt},
        {"only In, before the frames", 100, std::nullopt, std::nullopt, {300, 900}, 0, 0, FrameRange{300, 900}},
        {"only In, inside", 400, std::nullopt, 9, {300, 900}, 0, 0, FrameRange{400, 900}},
        {"only In beyond the newest frame", 2000, std::nullopt, std::nullopt, {300, 900}, 0, 0, FrameRange{900, 900}},
        {"only In, no frames", 400, std::nullopt, std::nullopt, {900, 300}, 0, 0, std::nullopt},
        {"rolls around the head, limited", std::nullopt, std::nullopt, 20, {0, 1000}, 250, 125, FrameRange{0, 145}},
        {"rolls around the head", std::nullopt, std::nullopt, 500, {0, 1000}, 250, 125, FrameRange{250, 625}},
        {"an Out alone is not used", std::nullopt, 900, 500, {0, 1000}, 250, 125, FrameRange{250, 625}},
        {"no In and no head", std::nullopt, 900, std::nullopt, {0, 1000}, 250, 125, std::nullopt},
        {"head far past the frames", std::nullopt, std::nullopt, 5000, {0, 1000}, 250, 125, std::nullopt},
        {"rolls at the ends of 64 bits", std::nullopt, std::nullopt, int64Max - 3, {int64Max - 10, int64Max}, int64_t(1) << 62,
         int64_t(1) << 62, FrameRange{int64Max - 10, int64Max}},
        {"rolls at the low end", std::nullopt, std::nullopt, int64Min + 3, {int64Min, int64Min + 10}, int64_t(1) << 62,
         int64_t(1) << 62, FrameRange{int64Min, int64Min + 10}},
    };
    for (const Row& row : table) {
        ReplayRules::ClipRangeInputs inputs;
        inputs.inPoint = row.in;
        inputs.outPoint = row.out;
        inputs.head = row.head;
        inputs.available = row.available;
        inputs.preRollFrames = row.pre;
        inputs.postRollFrames = row.post;
        EXPECT_EQ(ReplayRules::clipRange(inputs), row.expected) << row.name;
    }
}

TEST(ReplayRules, TimelineZoomStaysWithinItsLimitsAndIgnoresUnusableFactors) {
    struct Row {
        double current, factor;
        std::optional<double> expected;
    };
    // The new zoom is current / factor, held between 2 and 1800: 60 / 2 = 30, 3 / 2 = 1.5 is
    // raised to 2, and 1000 / 0.5 = 2000 is lowered to 1800. A zero, negative, infinite or NaN
    // factor gives no value at all, not a limited one.
    const Row table[] = {
        {60, 2, 30.0},   {3, 2, 2.0},          {1000, 0.5, 1800.0}, {60, 1, 60.0},
        {60, 0, std::nullopt}, {60, -2, std::nullopt}, {60, nanRule, std::nullopt}, {60, infRule, std::nullopt},
        {60, -infRule, std::nullopt},
    };
    for (const Row& row : table)
        EXPECT_EQ(ReplayRules::zoomedTimeline(row.current, row.factor), row.expected) << row.current << " / " << row.factor;

    struct Fit {
        double seconds, zoom;
    };
    // The rows inside the limits agree with seconds × 1.06 + 1: 600 gives 637 and 1 gives 2.06.
    // The others land on a limit, with NaN at 1800 and minus infinity at 2. The comparison allows
    // for rounding because 1.06 has no exact binary form.
    for (const Fit& fit : {Fit{600, 637}, Fit{1, 2.06}, Fit{3000, 1800}, Fit{0, 2}, Fit{nanRule, 1800}, Fit{-infRule, 2}})
        EXPECT_DOUBLE_EQ(ReplayRules::fittedTimelineZoom(fit.seconds), fit.zoom) << fit.seconds;
}

TEST(ReplayRules, PanningKeepsTheEdgeBetweenOldestAndLiveAndFollowsLiveOnReachingIt) {
    using Pan = ReplayRules::TimelinePan;
    // Live 10 000, oldest 4 000, starting while following live.
    Pan pan = ReplayRules::pannedTimeline(10'000, 4'000, true, 0, -500);
    // While following live, the passed edge of 0 is ignored and the pan counts from the live
    // frame: 10 000 - 500 = 9 500.
    EXPECT_EQ(pan, (Pan{9'500, false}));
    pan = ReplayRules::pannedTimeline(10'000, 4'000, pan.followsLive, pan.rightEdge, 600);
    // 9 500 + 600 = 10 100 is limited to the live frame, and reaching it turns following back on.
    EXPECT_EQ(pan, (Pan{10'000, true}));
    pan = ReplayRules::pannedTimeline(10'000, 4'000, pan.followsLive, pan.rightEdge, -20'000);
    EXPECT_EQ(pan, (Pan{4'000, false}));
    // Without a live frame every pan lands on 0, following.
    EXPECT_EQ(ReplayRules::pannedTimeline(std::nullopt, std::nullopt, false, 700, -300), (Pan{0, true}));
    EXPECT_EQ(ReplayRules::pannedTimeline(std::nullopt, 4'000, false, 700, 300), (Pan{0, true}));
    // Near the ends of 64 bits the sum holds instead of wrapping.
    EXPECT_EQ(ReplayRules::pannedTimeline(int64Max, int64Min, false, int64Max - 1, int64Max), (Pan{int64Max, true}));
    // Limiting after a wrapped sum would not be enough. Here the sum would wrap to 1, and in the
    // call above to -3, both of which lie between oldest and live.
    EXPECT_EQ(ReplayRules::pannedTimeline(int64Max, int64Min, false, int64Min + 1, int64Min), (Pan{int64Min, false}));
}

TEST(ReplayRules, FrameDatesCountFromTheSeriesStartAndRefuseADamagedRate) {
    const Date start = *Json::parseDate("2025-03-14T18:00:00Z");
    // At 1/25 s a frame, 4512 frames are 180.48 s. The next case shows that negative frame numbers
    // count back from the start.
    EXPECT_EQ(ReplayRules::frameDate(start, 4512, FrameRate{1, 25}), start + std::chrono::milliseconds(180'480));
    EXPECT_EQ(ReplayRules::frameDate(start, -25, FrameRate{1, 25}), start - std::chrono::seconds(1));
    FrameRate damaged;
    damaged.timescale = 0;
    EXPECT_FALSE(ReplayRules::frameDate(start, 4512, damaged));
    // The same damaged rate is treated in two ways: frameDate gives no date, while usableRate
    // falls back to one frame a second.
    EXPECT_EQ(ReplayRules::usableRate(damaged), (FrameRate{1, 1}));
    // The whole rate is set again so that only the duration is damaged in this half.
    damaged = FrameRate{1, 25};
    damaged.duration = 0;
    EXPECT_FALSE(ReplayRules::frameDate(start, 4512, damaged));
    EXPECT_EQ(ReplayRules::usableRate(damaged), (FrameRate{1, 1}));
    EXPECT_EQ(ReplayRules::usableRate(FrameRate{1001, 30000}), (FrameRate{1001, 30000}));
    // A frame number from a file far out of any real time still gives a date.
    EXPECT_TRUE(ReplayRules::frameDate(start, int64Max, FrameRate{1001, 1}));
}

TEST(ReplayRules, FootageAmountIsWholeSecondsThenHoursAndMinutes) {
    struct Row {
        double seconds;
        const char* text;
    };
    // Fractions are dropped, not rounded, so 59.9 is 59 s, but the text never goes below 1 s, even
    // for -5. From a minute up, leftover seconds are dropped too (3599 is 59 min), and whole hours
    // leave out the minutes.
    const Row table[] = {{0, "1 s"},     {0.2, "1 s"},   {-5, "1 s"},        {45, "45 s"},
                         {59.9, "59 s"}, {60, "1 min"},  {3599, "59 min"},   {3600, "1 h"},
                         {5400, "1 h 30 min"}, {7200, "2 h"}};
    for (const Row& row : table) EXPECT_EQ(ReplayRules::footageAmount(row.seconds), row.text) << row.seconds;
}

}  // namespace
}  // namespace velmorant
