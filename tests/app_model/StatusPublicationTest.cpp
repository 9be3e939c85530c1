/*
 * Checks when a status record is written to its ModelProperty and when it is held back, with time
 * passed in as plain seconds so that no test has to wait. The publish functions let a change that
 * the interface shows through at once and make counters wait for a PublishThrottle, whose stamp
 * carries over from call to call. Positions that move on each tick take another path: the put
 * functions copy them into a ClocksSnapshot, which Clocks then applies. The order of calls inside
 * a test matters, since model, throttle and snapshot keep what earlier calls left in them.
 */
#include "app/StatusPublication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "app/RecordingState.h"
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
    // Counting starts after the first publish, so the two expected writes are the ones the
    // throttle lets through at 0.5 and 1.0 seconds, ticks 10 and 20.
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
    // The last write was at 1.0, so at 1.01 a throttled field would still have to wait. The speed
    // is a shown choice and does not.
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
        // The returned bool adds 1 for each call that wrote the model.
        writes += pub::publishDelay(model, status, tick * 0.05, throttle);
    }
    EXPECT_EQ(writes, 2);
    status.canUndo = true;
    EXPECT_TRUE(pub::publishDelay(model, status, 1.01, throttle));
    // Almost four seconds after the last write the throttle is open, yet a moved programFrame
    // alone is no reason to write. The two writes in the loop were therefore owed to
    // decodeMilliseconds and missingFrames.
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
    // Fallback values, chosen to differ from all the computed results below, so that a kept value
    // can be told from a calculated one.
    clocks.replayDate = start - hours(1);
    clocks.replayOffsetFromLiveSeconds = -7;

    ReplayEngineStatus engine;
    engine.isPlaying = true;
    // With no matching ReplaySpeed the previous record's speed is kept, here half.
    engine.speed = 0.7;  // not one of the listed speeds
    engine.currentFrame = 600;
    engine.lateFrames = 3;

    // Live recording at 59.94: the offset from this tick's live frame.
    const StatusPublication::Footage live{start, FrameRate(1001, 60000), 1200};
    // Frame 600 lies 600 × 1001 / 60000 = 10.01 seconds after the start. Against live frame 1200
    // it is 600 frames behind, which gives an offset of -10.01 seconds.
    ReplayStatus next = StatusPublication::replayStatusFromEngine(previous, engine, clocks, live);
    EXPECT_EQ(next.speed, ReplaySpeed::half);
    EXPECT_TRUE(next.isPlaying);
    EXPECT_EQ(next.lateFrames, 3);
    EXPECT_EQ(next.currentDate, start + duration_cast<Date::duration>(duration<double>(600.0 * 1001 / 60000)));
    EXPECT_NEAR(next.offsetFromLiveSeconds, -600.0 * 1001 / 60000, 1e-9);

    // An open archive at 29.97: measured from its last frame.
    engine.speed = 2.0;
    const StatusPublication::Footage archive{start, FrameRate(1001, 30000), 900};
    // Now 600 - 900 = -300 frames, each twice as long as before, so the offset is again -10.01
    // seconds. The speed 2.0 is a listed one and replaces the previous half.
    next = StatusPublication::replayStatusFromEngine(previous, engine, clocks, archive);
    EXPECT_EQ(next.speed, ReplaySpeed::double_);
    EXPECT_NEAR(next.offsetFromLiveSeconds, -300.0 * 1001 / 30000, 1e-9);

    // Without a series start both keep the previous tick's values; without a reference the offset.
    next = StatusPublication::replayStatusFromEngine(previous, engine, clocks, {std::nullopt, FrameRate(1, 50), 900});
    // Reference frame 900 was given here, yet the offset stays at -7 too: without a start date
    // neither value is calculated.
    EXPECT_EQ(next.currentDate, clocks.replayDate);
    EXPECT_EQ(next.offsetFromLiveSeconds, -7);
    next = StatusPublication::replayStatusFromEngine(previous, engine, clocks, {start, FrameRate(1, 50), std::nullopt});
    EXPECT_EQ(next.offsetFromLiveSeconds, -7);
    // The date needs no reference frame: 600 frames at 50 a second are 12 seconds.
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
    // 300 × 1001 / 30000 is 10.01 seconds, hence 10010 milliseconds.
    EXPECT_EQ(clocks.programDate, start + milliseconds(10010));

    status.frameRate.timescale = 0;  // a damaged rate gives no date rather than a bad one
    // The snapshot still holds the date from the call above, so the absent date proves that it was
    // cleared and not merely left alone.
    StatusPublication::putProgramPositions(clocks, delay, status);
    EXPECT_EQ(clocks.programDate, std::nullopt);
    // The largest frame number at one frame a second lies too far out to be dated, and the answer
    // is an absent date rather than an overflowed one.
    EXPECT_EQ(StatusPublication::dateOfFrame(start, std::numeric_limits<int64_t>::max(), FrameRate(1, 1)),
              std::nullopt);
}

TEST(PublishEngine, OnlyTheLiveFrameMovingWritesNothingWhileClocksFollow) {
    ModelProperty<EngineStatus> model;
    RecordingThrottles throttles;
    EngineStatus status;
    status.isRecording = true;
    status.oldestFrame = 0;
    ASSERT_TRUE(pub::publishEngine(model, status, 10.0, throttles));
    Writes writes(model);
    Clocks clocks;
    for (int tick = 0; tick < 10; ++tick) {
        status.liveFrame = 100 + tick;
        // The calls are 10.05 seconds apart, far beyond the counters' half second. They return
        // false because nothing but liveFrame differs, not because a throttle holds them.
        EXPECT_FALSE(pub::publishEngine(model, status, 10.05 * (tick + 1), throttles));
        ClocksSnapshot next = clocks.snapshot();
        pub::putLivePositions(next, status);
        clocks.apply(next);
        EXPECT_EQ(clocks.liveFrame(), 100 + tick);
        // Both end frames count: live frame 100 with oldest frame 0 makes 101 frames, about 1.685
        // seconds at the default rate.
        EXPECT_NEAR(clocks.bufferHeldSeconds(), (101.0 + tick) * 1001 / 60000, 1e-9);
        EXPECT_NEAR(clocks.recordedSeconds(), (101.0 + tick) * 1001 / 60000, 1e-9);
    }
    EXPECT_EQ(writes.count, 0);
}

TEST(PublishEngine, CountersWaitForTheirThrottleWhileShownChangesGoAtOnce) {
    ModelProperty<EngineStatus> model;
    RecordingThrottles throttles;
    EngineStatus status;
    status.segmentCount = 1;
    EXPECT_TRUE(pub::publishEngine(model, status, 100.0, throttles));  // fresh throttle: at once
    status.segmentCount = 2;
    EXPECT_FALSE(pub::publishEngine(model, status, 100.2, throttles));
    // A refused call must not move the stamp. Measured from the write at 100.0, 0.45 seconds is
    // too soon and 100.5 is exactly enough; measured from a refused call, 100.5 would fail as
    // well.
    EXPECT_FALSE(pub::publishEngine(model, status, 100.45, throttles));
    EXPECT_TRUE(pub::publishEngine(model, status, 100.5, throttles));
    EXPECT_EQ(model().segmentCount, 2);

    // A shown change goes on its own tick, counters included, and stamps the counter throttle.
    status.segmentCount = 3;
    status.isRecording = true;
    EXPECT_TRUE(pub::publishEngine(model, status, 100.55, throttles));
    EXPECT_EQ(model(), status);
    status.segmentCount = 4;
    EXPECT_FALSE(pub::publishEngine(model, status, 100.65, throttles));
}

TEST(PublishEngine, TheDriveDisplayChangesOncePerSecondAndFinerChangesNever) {
    ModelProperty<EngineStatus> model;
    RecordingThrottles throttles;
    EngineStatus status;
    status.disk.freeBytes = 512'340'000;
    EXPECT_TRUE(pub::publishEngine(model, status, 50.0, throttles));
    status.disk.freeBytes = 512'300'000;  // the same tenth of a unit
    status.disk.writeBytesPerSecond = 4e6;
    // Two seconds have passed, but neither the write rate nor the 40,000 bytes alter what is
    // shown. The refusal also has to leave the stamp at 50.0, because the next two calls are timed
    // from there.
    EXPECT_FALSE(pub::publishEngine(model, status, 52.0, throttles));
    status.disk.freeBytes = 511'400'000;
    // 511.4 against 512.3 million bytes does change the shown tenth, so now time decides: half a
    // second after 50.0 is refused, a full second passes.
    EXPECT_FALSE(pub::publishEngine(model, status, 50.5, throttles));
    EXPECT_TRUE(pub::publishEngine(model, status, 51.0, throttles));
}

TEST(PublishEstimate, TheFirstGoesAtOnceAndLaterOnesOnlyForANewDisplayKey) {
    ModelProperty<std::optional<RecordingEstimate>> model;
    PublishThrottle throttle{1.0};
    RecordingEstimate estimate;
    estimate.inputs.freeBytes = 400'000'000'000;
    estimate.inputs.bytesPerSecond = 10e6;
    estimate.inputs.currentISOBytes = 1;
    EXPECT_TRUE(pub::publishEstimate(model, estimate, 10.0, throttle));
    Writes writes(model);
    for (int i = 0; i < 5; ++i) {  // the current recording grows: the key stays
        estimate.inputs.currentISOBytes += 1'000'000;
        // These calls begin ten seconds after the first publish, so it is the unchanged key that
        // stops them, not the one-second throttle.
        EXPECT_FALSE(pub::publishEstimate(model, estimate, 20.0 + i, throttle));
    }
    EXPECT_EQ(writes.count, 0);
    estimate.inputs.freeBytes = 300'000'000'000;
    // Stamped by hand so that the wait runs from 30.0: 30.5 is refused and 31.0 passes.
    throttle.stamp(30.0);
    EXPECT_FALSE(pub::publishEstimate(model, estimate, 30.5, throttle));
    EXPECT_TRUE(pub::publishEstimate(model, estimate, 31.0, throttle));
    EXPECT_TRUE(pub::publishEstimate(model, std::nullopt, 31.1, throttle));  // going: at once
}

TEST(PublishDiagnostics, ChangesAtMostTwiceASecond) {
    ModelProperty<DiagnosticsSnapshot> model;
    PublishThrottle throttle{0.5};
    DiagnosticsSnapshot next;
    int writes = 0;
    for (int tick = 1; tick <= 20; ++tick) {
        next.uptimeSeconds = tick * 0.05;
        // The fresh throttle passes tick 1 at 0.05 and opens again about half a second later. A
        // third write would fall due at about 1.05, after the loop has ended.
        writes += pub::publishDiagnostics(model, next, tick * 0.05, throttle);
    }
    EXPECT_EQ(writes, 2);
    // Handing back the model's own value leaves nothing to write, however long the wait was.
    EXPECT_FALSE(pub::publishDiagnostics(model, model(), 10.0, throttle));
}

TEST(LivePositions, WithoutALiveFrameTheyAreAbsentOrZero) {
    ClocksSnapshot clocks;
    // Stale values go in first, so the checks show that missing input clears them.
    clocks.liveDate = Date{};
    clocks.bufferHeldSeconds = 3;
    clocks.recordedSeconds = 4;
    EngineStatus status;
    status.oldestFrame = 5;
    pub::putLivePositions(clocks, status);
    EXPECT_EQ(clocks.liveFrame, std::nullopt);
    EXPECT_EQ(clocks.liveDate, std::nullopt);
    EXPECT_EQ(clocks.oldestFrame, 5);
    EXPECT_EQ(clocks.bufferHeldSeconds, 0);
    EXPECT_EQ(clocks.recordedSeconds, 0);

    status.liveFrame = 29;
    status.oldestFrame.reset();
    status.frameRate = FrameRate(1001, 30000);
    pub::putLivePositions(clocks, status);
    // The held span needs both ends, while the recorded time runs from frame 0: live frame 29
    // means 30 frames, 1.001 seconds.
    EXPECT_EQ(clocks.bufferHeldSeconds, 0);
    EXPECT_NEAR(clocks.recordedSeconds, 30.0 * 1001 / 30000, 1e-9);
}

}  // namespace
}  // namespace velmorant
