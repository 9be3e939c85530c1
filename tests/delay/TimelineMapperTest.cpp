/*
 * Checks the arithmetic behind the delay's timeline view and its safety limits. TimelineMapper
 * gets a closed source range, removed ranges and cut points and must return segments that carry
 * both source and program positions. SafetyBuffer turns seconds and a frame rate into a minimum, a
 * ceiling, a steady length and a level. Both are plain values, so tables of inputs and expected
 * results cover them without an engine.
 */
#include <gtest/gtest.h>

#include "delay/SafetyBuffer.h"
#include "delay/TimelineMapper.h"

using namespace velmorant;

namespace {
TimelineMapper map(FrameRange range, std::vector<HalfOpenFrameRange> removed, std::vector<int64_t> cuts) {
    return TimelineMapper(range, removed, cuts);
}
}  // namespace

TEST(TimelineMapper, SplitsAtRemovedBordersAndCutPoints) {
    struct Case {
        const char* name;
        FrameRange range;
        std::vector<HalfOpenFrameRange> removed;
        std::vector<int64_t> cuts;
        std::vector<TimelineSegment> segments;
    };
    // Each segment holds its source start and end, its program start and end, and whether it is
    // kept. Program positions count from 0 at the start of the range, and a removed segment has no
    // program length: after 100 to 200 is taken out, source 200 continues at program 100. A cut
    // splits a segment even inside a removal.
    const Case cases[] = {
        {"removal and cut", {0, 999}, {{100, 200}}, {500},
         {{0, 100, 0, 100, true}, {100, 200, 100, 100, false}, {200, 500, 100, 400, true}, {500, 1000, 400, 900, true}}},
        {"range starts inside a removal", {150, 999}, {{100, 200}}, {},
         {{150, 200, 0, 0, false}, {200, 1000, 0, 800, true}}},
        {"nothing to split", {10, 19}, {}, {}, {{10, 20, 0, 10, true}}},
        {"cut at the first frame or outside adds no border", {10, 19}, {}, {10, 5, 20, 30},
         {{10, 20, 0, 10, true}}},
        {"cut at the last frame", {10, 19}, {}, {19}, {{10, 19, 0, 9, true}, {19, 20, 9, 10, true}}},
        {"removal outside the range", {10, 19}, {{0, 5}, {30, 40}}, {}, {{10, 20, 0, 10, true}}},
        {"removal covers everything", {10, 19}, {{0, 100}}, {15},
         {{10, 15, 0, 0, false}, {15, 20, 0, 0, false}}},
        {"removal ends at the range end", {0, 9}, {{5, 10}}, {}, {{0, 5, 0, 5, true}, {5, 10, 5, 5, false}}},
        {"single frame", {7, 7}, {}, {}, {{7, 8, 0, 1, true}}},
        {"reversed range maps nothing", {9, 0}, {{1, 2}}, {5}, {}},
    };
    for (const auto& c : cases) {
        auto mapper = map(c.range, c.removed, c.cuts);
        // The range is handed back as given, even a reversed one that yields no segments.
        EXPECT_EQ(mapper.isoRange, c.range) << c.name;
        EXPECT_EQ(mapper.segments, c.segments) << c.name;
    }
}

TEST(SafetyBuffer, MinimumCeilingAndLevels) {
    SafetyBuffer buffer{15, FrameRate(1, 30), 0};
    EXPECT_EQ(buffer.minimumFrames(), 450);
    // The newest frame that may go out is live less the minimum: 1000 - 450.
    EXPECT_EQ(buffer.ceiling(1000), 550);
    struct Case { double warningSeconds; int64_t delay; SafetyLevel level; };
    // At or below the minimum of 450 frames the level is critical. With 0 warning seconds the
    // warning band ends at 675, one and a half times the minimum; with 20 it ends at 600. A 10 s
    // line would be 300 frames, below the minimum, so there is no band and 451 is already safe.
    const Case cases[] = {
        {0, 0, SafetyLevel::critical},   {0, 450, SafetyLevel::critical}, {0, 451, SafetyLevel::warning},
        {0, 674, SafetyLevel::warning},  {0, 675, SafetyLevel::safe},     {20, 451, SafetyLevel::warning},
        {20, 599, SafetyLevel::warning}, {20, 600, SafetyLevel::safe},    {10, 300, SafetyLevel::critical},
        {10, 451, SafetyLevel::safe},
    };
    for (const auto& c : cases) {
        buffer.warningSeconds = c.warningSeconds;
        EXPECT_EQ(buffer.level(c.delay), c.level) << c.warningSeconds << " s, " << c.delay << " frames";
    }
}

TEST(SafetyBuffer, TheSteadyLineIsTheMinimumAndTheMarginAHoldWaitsFor) {
    // 30 fps, minimum 15 s: a hold plays on 15 frames inside the limit, so 465 frames run steady.
    EXPECT_EQ((SafetyBuffer{15, FrameRate(1, 30), 0}).steadyFrames(), 465);
    // 15 s is 899.1 frames, rounded to 899, and the half-second margin is 29.97, rounded to 30.
    // The two are rounded separately.
    EXPECT_EQ((SafetyBuffer{15, FrameRate(1001, 60000), 0}).steadyFrames(), 899 + 30);
    // The margin is at least a frame, however slow the rate.
    EXPECT_EQ(SafetyBuffer::resumeMarginFrames(FrameRate(1, 1)), 1);
    struct Case { double set, minimum, steady; bool governs; };
    // Steady is the larger of the set length and the minimum plus half a second. The minimum
    // governs only while the set length is below that sum, so 15.5 over 15 does not count. A
    // minimum that is not a number leaves the set length in charge.
    const Case cases[] = {
        {10, 15, 15.5, true}, {15, 15, 15.5, true}, {15.5, 15, 15.5, false}, {20, 15, 20, false},
        {30, 0, 30, false},   {0, 0, 0.5, true},    {10, std::numeric_limits<double>::quiet_NaN(), 10, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafetyBuffer::steadySeconds(c.set, c.minimum), c.steady) << c.set << " over " << c.minimum;
        EXPECT_EQ(SafetyBuffer::minimumGoverns(c.set, c.minimum), c.governs) << c.set << " over " << c.minimum;
    }
}

TEST(SafetyBuffer, RoundsHalfAwayAndHandlesAZeroMinimum) {
    EXPECT_EQ((SafetyBuffer{15, FrameRate(1001, 30000), 0}).minimumFrames(), 450);  // 449.55
    EXPECT_EQ((SafetyBuffer{0.5, FrameRate(1, 25), 0}).minimumFrames(), 13);       // 12.5
    EXPECT_EQ((SafetyBuffer{std::numeric_limits<double>::quiet_NaN(), FrameRate(1, 25), 0}).minimumFrames(), 0);
    // With a zero minimum there is no warning band, but a delay of 0 frames stays critical.
    SafetyBuffer none{0, FrameRate(1, 30), 0};
    EXPECT_EQ(none.level(0), SafetyLevel::critical);
    EXPECT_EQ(none.level(1), SafetyLevel::safe);
    EXPECT_EQ(SafetyBuffer::presets, (std::array<double, 6>{5, 10, 15, 20, 30, 60}));
    // The same seconds at another rate are another buffer.
    EXPECT_NE((SafetyBuffer{15, FrameRate(1, 30), 0}), (SafetyBuffer{15, FrameRate(1, 25), 0}));
}
