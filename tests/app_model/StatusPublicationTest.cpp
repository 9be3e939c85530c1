#include "app/StatusPublication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "support/PropertyWrites.h"

namespace velmorant {
namespace {

namespace pub = StatusPublication;

TEST(PublishPlayback, PositionsNeverLateFramesTwiceASecondAndModeAtOnce) {
    ModelProperty<ReplayStatus> model;
    PublishThrottle throttle{0.5};
    ReplayStatus status;
    status.mode = ProgramMode::replay;
    status.isPlaying = true;
    EXPECT_TRUE(pub::publishPlayback(model, status, 0.0, throttle));
    Writes writes(model);
    double now = 0;
    for (int tick = 1; tick <= 20; ++tick) {  // one second at 20 ticks a second
        now = tick * 0.05;
        status.currentFrame = tick;
        status.offsetFromLiveSeconds = -tick;
        status.lateFrames = tick;
        pub::publishPlayback(model, status, now, throttle);
    }
    EXPECT_EQ(writes.count, 2);
    status.speed = ReplaySpeed::half;
    EXPECT_TRUE(pub::publishPlayback(model, status, now + 0.01, throttle));
}

TEST(PublishDelay, CountsAtMostTwiceASecondAndAStateChangeAtOnce) {
    ModelProperty<ProgramDelayStatus> model;
    PublishThrottle throttle{0.5};
    ProgramDelayStatus status;
    status.programFrame = 10;
    EXPECT_TRUE(pub::publishDelay(model, status, 0.0, throttle));
    int writes = 0;
    for (int tick = 1; tick <= 20; ++tick) {
        status.programFrame = 10 + tick;  // positions alone
        status.decodeMilliseconds = tick;
        status.missingFrames = tick;
        writes += pub::publishDelay(model, status, tick * 0.05, throttle);
    }
    EXPECT_EQ(writes, 2);
    status.canUndo = true;
    EXPECT_TRUE(pub::publishDelay(model, status, 1.01, throttle));
    status.programFrame = 99;
    EXPECT_FALSE(pub::publishDelay(model, status, 5.0, throttle));
}

TEST(ReplayFromEngine, SpeedDateAndOffsetFollowTheEngineAndTheFootage) {
    using namespace std::chrono;
    const Date start = sys_days{year{2026} / 3 / 1};
    ReplayStatus previous;
    previous.mode = ProgramMode::replay;
    previous.speed = ReplaySpeed::half;
    ClocksSnapshot clocks;
    clocks.replayDate = start - hours(1);
    clocks.replayOffsetFromLiveSeconds = -7;

    ReplayEngineStatus engine;
    engine.isPlaying = true;
    engine.speed = 0.7;  // not one of the listed speeds
    engine.currentFrame = 600;
    engine.lateFrames = 3;

    // Live recording at 59.94: the offset from this tick's live frame.
    const StatusPublication::Footage live{start, FrameRate(1001, 60000), 1200};
    ReplayStatus next = StatusPublication::replayStatusFromEngine(previous, engine, clocks, live);
    EXPECT_EQ(next.speed, ReplaySpeed::half);
    EXPECT_TRUE(next.isPlaying);
    EXPECT_EQ(next.lateFrames, 3);
    EXPECT_EQ(next.currentDate, start + duration_cast<Date::duration>(duration<double>(600.0 * 1001 / 60000)));
    EXPECT_NEAR(next.offsetFromLiveSeconds, -600.0 * 1001 / 60000, 1e-9);

    // An open archive at 29.97: measured from its last frame.
    engine.speed = 2.0;
    const StatusPublication::Footage archive{start, FrameRate(1001, 30000), 900};
    next = StatusPublication::replayStatusFromEngine(previous, engine, clocks, archive);
    EXPECT_EQ(next.speed, ReplaySpeed::double_);
    EXPECT_NEAR(next.offsetFromLiveSeconds, -300.0 * 1001 / 30000, 1e-9);

    // Without a series start both keep the previous tick's values; without a reference the offset.
    next = StatusPublication::replayStatusFromEngine(previous, engine, clocks, {std::nullopt, FrameRate(1, 50), 900});
    EXPECT_EQ(next.currentDate, clocks.replayDate);
    EXPECT_EQ(next.offsetFromLiveSeconds, -7);
    next = StatusPublication::replayStatusFromEngine(previous, engine, clocks, {start, FrameRate(1, 50), std::nullopt});
    EXPECT_EQ(next.offsetFromLiveSeconds, -7);
    EXPECT_EQ(next.currentDate, start + seconds(12));

    StatusPublication::putReplayPositions(clocks, &next);
    EXPECT_EQ(clocks.replayFrame, 600);
    StatusPublication::putReplayPositions(clocks, nullptr);  // back to live, on the same tick
    EXPECT_EQ(clocks.replayFrame, std::nullopt);
    EXPECT_EQ(clocks.replayDate, std::nullopt);
    EXPECT_EQ(clocks.replayOffsetFromLiveSeconds, 0);
}

TEST(ProgramPositions, AreDatedFromTheSeriesStartWhenTheRateAllows) {
    using namespace std::chrono;
    const Date start = sys_days{year{2026} / 3 / 1};
    ProgramDelayStatus delay;
    delay.programFrame = 300;
    delay.liveFrame = 1200;
    delay.delayFrames = 900;
    EngineStatus status;
    status.seriesStartDate = start;
    status.frameRate = FrameRate(1001, 30000);
    ClocksSnapshot clocks;
    StatusPublication::putProgramPositions(clocks, delay, status);
    EXPECT_EQ(clocks.programLiveFrame, 1200);
    EXPECT_EQ(clocks.delayFrames, 900);
    EXPECT_EQ(clocks.programDate, start + milliseconds(10010));

    status.frameRate.timescale = 0;  // a damaged rate gives no date rather than a bad one
    StatusPublication::putProgramPositions(clocks, delay, status);
    EXPECT_EQ(clocks.programDate, std::nullopt);
    EXPECT_EQ(StatusPublication::dateOfFrame(start, std::numeric_limits<int64_t>::max(), FrameRate(1, 1)),
              std::nullopt);
}

}  // namespace
}  // namespace velmorant
