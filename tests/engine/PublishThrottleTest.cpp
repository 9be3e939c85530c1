/*
 * Pins how figures that move constantly are kept from being published at each small change. Two
 * means work together: display buckets and keys turn figures into coarse values that stay equal
 * while the shown text would, and a throttle holds a change back until its interval has passed
 * since the last stamp. The domain states are then driven through their take calls to show that
 * they apply their own throttles. The tests pass in the time as a number, so none of them waits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/DisplayBucket.h"
#include "app/DisplayKeys.h"
#include "app/Clocks.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/ReplayState.h"
#include "app/StatusPublication.h"
#include "app/StreamingState.h"
#include "base/PublishThrottle.h"
#include "recording/EngineStatus.h"
#include "replay/ReplayEngineStatus.h"
#include "replayservice/ReplayTransportSnapshot.h"
#include "streamservice/StreamsSnapshot.h"

namespace velmorant {
namespace {

// A key is the unit times 1'000'000 plus ten times the rounded figure, so equal keys mean equal
// text. Units go up in steps of 1000 and the figure keeps one decimal only below ten:
// 1'234'567'890 is 1.2 in unit 3, giving 3'000'012, and 512'340'000 is 512 in unit 2, giving
// 2'005'120.
TEST(DisplayBucket, BytesGoToDecimalUnitsWithOneDecimalBelowTen) {
    struct Case {
        // Rounding can carry into the next form. 999'600 would round to 1000 of unit 1, so it
        // becomes 1.0 of unit 2; 9'940'000 stays at 9.9, while 9'960'000 becomes 10. Negative
        // counts are treated as zero. Unit 4 is the last, so its figure may grow past a million
        // without meeting another unit's keys.
        int64_t bytes, key;
    } cases[] = {
        {0, 0},
        {-5, 0},
        {5, 50},
        {999, 9990},
        {1000, 1'000'010},
        {999'600, 2'000'010},
        {1'234'567'890, 3'000'012},
        {9'940'000, 2'000'099},
        {9'960'000, 2'000'100},
        {512'340'000, 2'005'120},
        {512'300'000, 2'005'120},
        {511'400'000, 2'005'110},
        {std::numeric_limits<int64_t>::max(), 4'000'000 + 92'233'720},
    };
    for (const Case& c : cases) EXPECT_EQ(DisplayBucket::bytes(c.bytes), c.key) << c.bytes;
}

// An absent time stays absent, negative finite times count as zero, and whatever is not finite
// gives the largest value, negative infinity included. The limit has to be applied before
// converting, since casting a double that does not fit into an integer is undefined in C++. The
// last case is exactly 2^63 minutes, one more than the type holds.
TEST(DisplayBucket, MinutesRoundDownAndSaturate) {
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    struct Case {
        std::optional<double> seconds;
        std::optional<int64_t> minutes;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {59.9, 0},
        {60, 1},
        {3599, 59},
        {3600, 60},
        {-1, 0},
        {-std::numeric_limits<double>::infinity(), largest},
        {std::numeric_limits<double>::infinity(), largest},
        {std::numeric_limits<double>::quiet_NaN(), largest},
        // Free bytes over a tiny positive rate: finite, but far past 64 bits of minutes.
        {1e300, largest},
        {std::numeric_limits<double>::max(), largest},
        {60 * 9223372036854775808.0, largest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds ? std::to_string(*c.seconds) : "absent");
        EXPECT_EQ(DisplayBucket::minutes(c.seconds), c.minutes);
    }
}

TEST(PublishThrottle, IsDueOnceItsIntervalHasPassedSinceTheStamp) {
    PublishThrottle throttle{0.5};
    // A throttle that was never stamped is due at any time, even zero, so the first publication
    // does not wait.
    EXPECT_TRUE(throttle.isDue(0));
    throttle.stamp(100.0);
    EXPECT_FALSE(throttle.isDue(100.45));
    EXPECT_TRUE(throttle.isDue(100.5));
    // An immediate publication stamps too, so a counter change 0.1 s later waits.
    throttle.stamp(101.0);
    EXPECT_FALSE(throttle.isDue(101.1));
    // The second stamp moved the wait: counted from 100.0 the figure would have been due at 100.5,
    // now it is due from 101.5.
    EXPECT_TRUE(throttle.isDue(101.6));

    const RecordingThrottles recording;
    EXPECT_EQ(recording.disk.minimumInterval, 1.0);
    EXPECT_EQ(recording.estimate.minimumInterval, 1.0);
    EXPECT_EQ(recording.engineCounters.minimumInterval, 0.5);
}

// The domain states keep the throttles of what they take: a fresh state's first change of a
// throttled figure goes at once, the next one waits out the interval since it.
struct ThrottledTakes {
    ProgramState program;
    ReplayState replay;
    StreamingState streaming;
    ClocksSnapshot clocks;

    // The model is put in the mode that the replay take below reports, so that take brings new
    // late frames and not a change of mode as well.
    ThrottledTakes() { replay.replay.mutate([](ReplayStatus& status) { status.mode = ProgramMode::replay; }); }

    // Each of these three hands in an otherwise default snapshot with one figure set, and returns
    // what the state publishes afterwards, not what it was given. The difference between the two
    // is what shows a change being held back.
    int64_t delayLateFrames(double now, int64_t late) {
        ProgramDelayStatus status;
        status.lateFrames = late;
        program.takeDelayTick(status, EngineStatus{}, now, clocks);
        return program.programDelay().lateFrames;
    }
    int64_t replayLateFrames(double now, int64_t late) {
        ReplayTransportSnapshot transport;
        transport.activeStatus = ReplayEngineStatus{};
        transport.activeStatus->mode = ProgramMode::replay;
        transport.activeStatus->lateFrames = late;
        replay.take(transport, false, StatusPublication::Footage{}, StatusPublication::Footage{}, now, clocks);
        return replay.replay().lateFrames;
    }
    int64_t streamBitrate(double now, int64_t bitrate) {
        StreamsSnapshot streams;
        streams.holdsMain = true;
        streams.mainHealth.measuredBitrate = double(bitrate);
        streaming.take(streams, now);
        return int64_t(streaming.streamHealth().measuredBitrate);
    }
};

TEST(PublishThrottle, ADomainStatesFirstThrottledChangeGoesAtOnceAndTheNextWaitsItsInterval) {
    struct Case {
        const char* name;
        int64_t (ThrottledTakes::*take)(double now, int64_t value);
    } cases[] = {
        {"the delay's late frames", &ThrottledTakes::delayLateFrames},
        {"the replay's late frames", &ThrottledTakes::replayLateFrames},
        {"the main stream's measured bit rate", &ThrottledTakes::streamBitrate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThrottledTakes takes;
        // At 100.45 the 4 is taken but 3 is still published. The state is offered 4 again at 100.5
        // and only then shows it, 0.5 s after the first change.
        EXPECT_EQ((takes.*c.take)(100.0, 3), 3);
        EXPECT_EQ((takes.*c.take)(100.45, 4), 3);
        EXPECT_EQ((takes.*c.take)(100.5, 4), 4);
    }
}

TEST(DisplayKeys, LeaveOutFiguresBelowWhatTheInterfaceShows) {
    // Both sizes of free space show as 512, and 3601 s and 3659 s are both 60 whole minutes, so
    // the keys match. The write rate doubles without effect, since the key leaves it out. At
    // 511'400'000 the shown figure becomes 511 and the keys part.
    DiskStatus disk;
    disk.freeBytes = 512'340'000;
    disk.writeBytesPerSecond = 1e6;
    disk.estimatedRemainingSeconds = 3601;
    DiskStatus moved = disk;
    moved.freeBytes = 512'300'000;
    moved.writeBytesPerSecond = 2e6;
    moved.estimatedRemainingSeconds = 3659;
    EXPECT_EQ(DiskDisplayKey::of(disk), DiskDisplayKey::of(moved));
    moved.freeBytes = 511'400'000;
    EXPECT_NE(DiskDisplayKey::of(disk), DiskDisplayKey::of(moved));
    DiskStatus warned = disk;
    warned.warnings = {StorageWarning::slowWrites};
    EXPECT_NE(DiskDisplayKey::of(disk), DiskDisplayKey::of(warned));

    // The bytes of the current ISO files do not count towards the key, and neither does the step
    // from 10 to 11 s held. Whether there is a held time at all does count, so clearing it changes
    // the key.
    RecordingEstimate estimate;
    estimate.inputs.freeBytes = 500'000'000'000;
    estimate.inputs.bytesPerSecond = 20e6;
    estimate.inputs.currentISOBytes = 1000;
    estimate.inputs.bufferHeldSeconds = 10;
    RecordingEstimate later = estimate;
    later.inputs.currentISOBytes = 5000;
    later.inputs.bufferHeldSeconds = 11;
    EXPECT_EQ(EstimateDisplayKey::of(estimate), EstimateDisplayKey::of(later));
    later.inputs.bufferHeldSeconds.reset();
    EXPECT_NE(EstimateDisplayKey::of(estimate), EstimateDisplayKey::of(later));
}

}  // namespace
}  // namespace velmorant
