#include <gtest/gtest.h>

#include "replay/ReplayClock.h"

using namespace velmorant;

namespace {

const MediaTime T = MediaTime::make(1'000'000'000'000, 1'000'000'000);  // host time 1000 s

MediaTime after(double seconds) { return T + MediaTime::fromSeconds(seconds, 1'000'000'000); }

ReplayClock clockAt(double position, double rate, FrameRate frameRate = FrameRate(1, 25)) {
    ReplayClock clock(frameRate, T);
    clock.anchorPosition = position;
    clock.rate = rate;
    return clock;
}

}  // namespace

TEST(ReplayClock, FrameAtHostTime) {
    struct Case {
        double rate;
        double anchor;
        double seconds;
        int64_t frame;
    } cases[] = {
        {1, 100, 0.04, 101},   {1, 100, 0.0399, 100}, {1, 100, 0, 100},     // forward
        {-1, 100, 0.04, 99},   {-1, 100, 0.01, 100},  {-1, 100, 0, 100},    // reverse: ceil
        {0, 100.4, 5, 100},    {0, 99.9999995, 5, 100}, {0, 7, 1000, 7},    // stopped: floor(p + 1e-6)
        {2, 0, 1, 50},         {0.5, 10, 0.08, 11},   {-4, 100, 0.1, 90},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clockAt(c.anchor, c.rate).frame(after(c.seconds)), c.frame)
            << "rate " << c.rate << " anchor " << c.anchor << " +" << c.seconds << " s";
}

TEST(ReplayClock, AnchoredOnAWholeFrameReportsItInEitherDirectionDespiteRounding) {
    EXPECT_EQ(clockAt(99.9999997, 1).frame(T), 100);
    EXPECT_EQ(clockAt(100.0000003, -1).frame(T), 100);
}

TEST(ReplayClock, ExactNtscFrameDurationGivesTheNextFrame) {
    ReplayClock clock(FrameRate(1001, 30000), MediaTime::make(0, 30000));
    clock.rate = 1;
    EXPECT_EQ(clock.frame(MediaTime::make(1001, 30000)), 1);
    EXPECT_EQ(clock.frame(MediaTime::make(1001 * 1000, 30000)), 1000);
}

TEST(ReplayClock, SetRateContinuesFromTheCurrentPosition) {
    auto clock = clockAt(0, 1);
    clock.setRate(2, after(1));
    EXPECT_DOUBLE_EQ(clock.anchorPosition, 25.0);
    EXPECT_EQ(clock.anchorHost, after(1));
    EXPECT_EQ(clock.frame(after(2)), 75);  // 50 frames per second from there

    auto stopped = clockAt(40.5, 0);
    stopped.setRate(-1, after(3));
    EXPECT_DOUBLE_EQ(stopped.anchorPosition, 40.5);  // no time arithmetic while stopped
    EXPECT_EQ(stopped.rate, -1);
}

TEST(ReplayClock, SkipKeepsThePhaseOnlyWhilePlayingForward) {
    struct Case {
        double rate;
        double positionAtSkip;
        double anchorAfter;
    } cases[] = {
        {1, 120.7, 500.7}, {1, 120.9995, 500.999}, {1, 120.0, 500.0}, {-1, 120.7, 500.0}, {0, 120.7, 500.0},
    };
    for (const auto& c : cases) {
        auto clock = clockAt(c.positionAtSkip, c.rate);
        clock.skip(500, T);
        EXPECT_NEAR(clock.anchorPosition, c.anchorAfter, 1e-9) << "rate " << c.rate << " at " << c.positionAtSkip;
        EXPECT_EQ(clock.rate, c.rate);
        EXPECT_EQ(clock.frame(T), 500);
    }
}
