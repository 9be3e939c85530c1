#include "engine/StatusPublication.h"

#include <gtest/gtest.h>

#include "support/PropertyWrites.h"

namespace velmorant {
namespace {

namespace pub = StatusPublication;

TEST(PublishEngine, OnlyTheLiveFrameMovingWritesNothingWhileClocksFollow) {
    ModelProperty<EngineStatus> model;
    PublishThrottles throttles;
    EngineStatus status;
    status.isRecording = true;
    status.oldestFrame = 0;
    ASSERT_TRUE(pub::publishEngine(model, status, 10.0, throttles));
    Writes writes(model);
    Clocks clocks;
    for (int tick = 0; tick < 10; ++tick) {
        status.liveFrame = 100 + tick;
        EXPECT_FALSE(pub::publishEngine(model, status, 10.05 * (tick + 1), throttles));
        ClocksSnapshot next = clocks.snapshot();
        pub::putLivePositions(next, status);
        clocks.apply(next);
        EXPECT_EQ(clocks.liveFrame(), 100 + tick);
        EXPECT_NEAR(clocks.bufferHeldSeconds(), (101.0 + tick) * 1001 / 60000, 1e-9);
        EXPECT_NEAR(clocks.recordedSeconds(), (101.0 + tick) * 1001 / 60000, 1e-9);
    }
    EXPECT_EQ(writes.count, 0);
}

TEST(PublishEngine, CountersWaitForTheirThrottleWhileShownChangesGoAtOnce) {
    ModelProperty<EngineStatus> model;
    PublishThrottles throttles;
    EngineStatus status;
    status.segmentCount = 1;
    EXPECT_TRUE(pub::publishEngine(model, status, 100.0, throttles));  // fresh throttle: at once
    status.segmentCount = 2;
    EXPECT_FALSE(pub::publishEngine(model, status, 100.2, throttles));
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
    PublishThrottles throttles;
    EngineStatus status;
    status.disk.freeBytes = 512'340'000;
    EXPECT_TRUE(pub::publishEngine(model, status, 50.0, throttles));
    status.disk.freeBytes = 512'300'000;  // the same tenth of a unit
    status.disk.writeBytesPerSecond = 4e6;
    EXPECT_FALSE(pub::publishEngine(model, status, 52.0, throttles));
    status.disk.freeBytes = 511'400'000;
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
        EXPECT_FALSE(pub::publishEstimate(model, estimate, 20.0 + i, throttle));
    }
    EXPECT_EQ(writes.count, 0);
    estimate.inputs.freeBytes = 300'000'000'000;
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
        writes += pub::publishDiagnostics(model, next, tick * 0.05, throttle);
    }
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(pub::publishDiagnostics(model, model(), 10.0, throttle));
}

TEST(LivePositions, WithoutALiveFrameTheyAreAbsentOrZero) {
    ClocksSnapshot clocks;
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
    EXPECT_EQ(clocks.bufferHeldSeconds, 0);
    EXPECT_NEAR(clocks.recordedSeconds, 30.0 * 1001 / 30000, 1e-9);
}

TEST(EverySecond, TheReaderFloorIsTheSmallestShownFrame) {
    EXPECT_EQ(StatusPublication::readerFloor(std::nullopt, std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(StatusPublication::readerFloor(500, 300, std::nullopt), 300);
    EXPECT_EQ(StatusPublication::readerFloor(std::nullopt, 700, 650), 650);
    EXPECT_EQ(StatusPublication::readerFloor(-1, 0, 5), -1);
}

TEST(EverySecond, OnlyCachedFilesDirectlyInTheSessionFolderAndNotIndexedAreDropped) {
    const std::filesystem::path session = "/rec/Session 2026-03-01 10.00.00";
    RecordingSegment kept;
    kept.url = session / "segment_000002.mov";
    const SegmentIndex index(RecordingSeries{}, {kept});
    struct Case {
        std::filesystem::path file;
        bool dropped;
    } cases[] = {
        {session / "segment_000001.mov", true},
        {session / "segment_000002.mov", false},
        {"/rec/Session 2026-03-01 10.00.00/./segment_000002.mov", false},
        {"/rec/x/../Session 2026-03-01 10.00.00/segment_000001.mov", true},
        {session / "Inputs" / "segment_000001.mov", false},
        {"/rec/Other Session/segment_000001.mov", false},
    };
    for (const Case& c : cases) EXPECT_EQ(StatusPublication::isDroppedSegment(c.file, session, index), c.dropped) << c.file;
    EXPECT_TRUE(StatusPublication::isDroppedSegment(session / "segment_000001.mov", session.string() + "/", index));
}

}  // namespace
}  // namespace velmorant
