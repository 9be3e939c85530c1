// The delay's play-rate steering as one step over a test clock: toward the set delay with its
// hysteresis, toward live on a return that ends at a quiet moment or after the longest wait, and
// the few figures that go with it (what a stopped return keeps, raises by speed or by hold, the
// missing-frame warning).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "delaychannel/DelaySteering.h"
#include "format/UIFormat.h"

namespace velmorant {
namespace {

// A rate is written as the length of one frame in seconds, so 1001/30000 is 29.97 fps and 1/25 is
// 25 fps.
const FrameRate steering25{1, 25};
const FrameRate steering2997{1001, 30000};
const FrameRate steering5994{1001, 60000};

/// A delay on air on Program at `rate`, target `target` seconds, changed by speed at 5 %.
struct Steering {
    // Carried from one `at` call to the next, so the order and times of a test's calls matter; a
    // case that must start fresh needs its own `Steering`.
    DelaySteering::Memory memory;
    DelaySteering::Input input;
    bool quiet = false;
    // Shows whether a step looked for a quiet moment at all, which its outcome alone would not
    // tell.
    int quietAsks = 0;

    explicit Steering(FrameRate rate = steering25, double target = 10) {
        // These defaults meet the conditions for steering, so a test changes just the one it is
        // about. With a plain 10 s target, a delay over 10.25 s speeds up to 1.05.
        input.hasEngine = true;
        input.state = ProgramDelayState::onAir();
        input.programFrame = 1000;
        input.rate = rate;
        input.programOnDelay = true;
        input.delayEnabled = true;
        input.changesBySpeed = true;
        input.delaySeconds = target;
        input.speedPercent = 5;
        input.minimumSafetySeconds = 3;
    }
    /// One step at `now` with the delay at `seconds`.
    DelaySteering::Outcome at(double now, double seconds) {
        input.now = now;
        input.effectiveDelayFrames = input.rate.frames(seconds);
        // Reads `quiet` when the step asks, so a test may change it between steps; the frame it is
        // asked about is ignored.
        return DelaySteering::step(memory, input, [this](std::optional<int64_t>) {
            ++quietAsks;
            return quiet;
        });
    }
};

TEST(DelaySteering, StepsCloserThanAQuarterSecondDoNothing) {
    Steering s;
    EXPECT_TRUE(s.at(100, 10.3).ran);
    EXPECT_EQ(s.memory.speed, 1.05);
    // The delay is back on target, yet the speed stays: only 0.2 s have passed since the last step
    // that ran.
    s.at(100.2, 10.0);
    EXPECT_EQ(s.memory.speed, 1.05);
    // Exactly a quarter second is enough. It is counted from the step at 100, so the skipped call
    // at 100.2 must not have moved that time.
    EXPECT_TRUE(s.at(100.25, 10.0).ran);
    EXPECT_EQ(s.memory.speed, 1.0);

    Steering none;
    none.input.hasEngine = false;
    EXPECT_FALSE(none.at(100, 20).ran);
    // A step without an engine leaves no time behind, so it cannot hold off the first step after
    // an engine appears.
    EXPECT_FALSE(none.memory.lastSteer);
}

TEST(DelaySteering, SpeedsUpPastAQuarterSecondAndKeepsGoingToWithinFiveHundredths) {
    // The delay shrinks by the steps' own play; the thresholds are in frames at each rate.
    for (FrameRate rate : {steering25, steering2997, steering5994}) {
        // Two thresholds keep the rate from flickering: a change starts beyond 0.25 s and ends
        // within 0.05 s. With just one, a delay hovering around it would switch speed again and
        // again.
        SCOPED_TRACE(rate.displayName());
        Steering s(rate);
        auto step = s.at(0, 10.3);
        ASSERT_TRUE(step.newSpeed);
        EXPECT_DOUBLE_EQ(*step.newSpeed, 1.05);
        // Under the quarter second now, but the change runs on until within 0.05 s.
        EXPECT_FALSE(s.at(1, 10.2).newSpeed);
        // `newSpeed` is filled only when the rate changes, so an empty one here means 1.05 carries
        // on.
        EXPECT_FALSE(s.at(2, 10.1).newSpeed);
        EXPECT_EQ(s.memory.speed, 1.05);
        // At 25 fps this is frame 251 against a target of 250, one frame over and so inside the
        // 0.05 s.
        step = s.at(3, 10.04);
        ASSERT_TRUE(step.newSpeed);
        EXPECT_EQ(*step.newSpeed, 1.0);
    }
}

TEST(DelaySteering, TheRateFollowsTheCaseItIsIn) {
    struct Case {
        const char* name;
        double seconds;
        bool growing;
        double percent;
        // Null leaves the defaults as they are.
        std::function<void(DelaySteering::Input&)> change;
        double speed;
    };
    // The percentage is held between 1 and 25. The steering aims at the larger of the set delay
    // and `steadyFrames`: with 388 steady frames, 15.8 s is 395 frames, 7 over and past the
    // quarter second of 6.25, though the set delay is only 250.
    const Case cases[] = {
        {"a fifth of a second over stays", 10.2, false, 5, nullptr, 1.0},
        {"half a second under without growing stays", 9.5, false, 5, nullptr, 1.0},
        {"a raise being reached slows", 9.5, true, 5, nullptr, 0.95},
        {"forty percent steers at the most", 11, false, 40, nullptr, 1.25},
        {"half a percent steers at the least", 11, false, 0.5, nullptr, 1.01},
        {"not a number steers at the least", 11, false, std::nan(""), nullptr, 1.01},
        {"held for safety", 11, false, 5,
         [](DelaySteering::Input& in) { in.state = ProgramDelayState::hold(HoldReason::safety); }, 1.0},
        {"emergency", 11, false, 5, [](DelaySteering::Input& in) { in.emergency = true; }, 1.0},
        {"Program off the delay", 11, false, 5, [](DelaySteering::Input& in) { in.programOnDelay = false; }, 1.0},
        {"change by speed off", 11, false, 5, [](DelaySteering::Input& in) { in.changesBySpeed = false; }, 1.0},
        {"delay switched off", 11, false, 5, [](DelaySteering::Input& in) { in.delayEnabled = false; }, 1.0},
        {"an after-media return steers as usual", 11, false, 5,
         [](DelaySteering::Input& in) { in.returning = ReturnToLiveState::AfterMedia{}; }, 1.05},
        // A set delay under the minimum: the steering stops at the minimum and its margin
        // (15.5 s at 25 fps is 388 frames) instead of playing into the safety hold.
        {"at the minimum's steady line with a lower delay set stays", 15.5, false, 5,
         [](DelaySteering::Input& in) { in.steadyFrames = 388; }, 1.0},
        {"past the steady line by more than a quarter second speeds up", 15.8, false, 5,
         [](DelaySteering::Input& in) { in.steadyFrames = 388; }, 1.05},
        {"a steady line under the set delay changes nothing", 10.2, false, 5,
         [](DelaySteering::Input& in) { in.steadyFrames = 100; }, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steering s;
        // This flag alone separates the two 9.5 s cases: a delay that is short is slowed only
        // while a raise is being reached.
        s.memory.growing = c.growing;
        s.input.speedPercent = c.percent;
        if (c.change) c.change(s.input);
        s.at(0, c.seconds);
        // Read from the memory because cases that stay at normal speed report no `newSpeed`.
        EXPECT_DOUBLE_EQ(s.memory.speed, c.speed);
    }
}

TEST(DelaySteering, AGrowingDelaySlowsUntilReachedAndStopsGrowingWithinAQuarterSecond) {
    Steering s(steering2997);
    s.memory.growing = true;
    EXPECT_EQ(*s.at(0, 9.0).newSpeed, 0.95);
    // Within a quarter second the slow play continues down to 0.05 s.
    EXPECT_FALSE(s.at(1, 9.8).newSpeed);
    // 0.2 s short does not end the raise; the flag clears in the step that brings the rate back to
    // 1.0.
    EXPECT_TRUE(s.memory.growing);
    EXPECT_EQ(*s.at(2, 9.97).newSpeed, 1.0);
    EXPECT_FALSE(s.memory.growing);
}

TEST(DelaySteering, ALoweredMinimumIsReleasedOnceTheDelayIsHalfASecondPastTheSettings) {
    Steering s;
    s.input.overrideSet = true;
    // The minimum in the settings is 3 s, so the release comes at 3.5 s and not at 3.4 s.
    EXPECT_FALSE(s.at(0, 3.4).releaseOverride);
    EXPECT_TRUE(s.at(1, 3.5).releaseOverride);
    // Not while a return runs.
    Steering returning;
    returning.input.overrideSet = true;
    returning.input.returning = ReturnToLiveState::CatchUp{10};
    // 8 s is far past the 3.5 s line, so only the running return holds the release back.
    EXPECT_FALSE(returning.at(0, 8).releaseOverride);
}

TEST(DelaySteering, ACatchUpPlaysFasterUntilNearLiveThenCutsAtAQuietMomentOrAfterFourSeconds) {
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "loud");
        Steering s;
        s.input.returning = ReturnToLiveState::CatchUp{10};
        s.quiet = quiet;
        // The return's own 10 percent sets the rate, not the 5 percent of the settings.
        EXPECT_DOUBLE_EQ(*s.at(0, 6).newSpeed, 1.10);
        EXPECT_EQ(s.quietAsks, 0);
        auto step = s.at(1, 0.4);
        EXPECT_TRUE(step.beganFinishing);
        EXPECT_EQ(s.memory.finishingSince, 1.0);
        if (quiet) {
            EXPECT_TRUE(step.finishReturn);
            continue;
        }
        EXPECT_FALSE(step.finishReturn);
        // While it waits for quiet the delay plays at normal speed, so it does not shrink further.
        EXPECT_EQ(*step.newSpeed, 1.0);
        // The start is reported once, though the wait goes on.
        EXPECT_FALSE(s.at(3, 0.4).beganFinishing);
        // The wait began at 1, so this is exactly 4 s, which is not yet too long; 4.25 s is.
        EXPECT_FALSE(s.at(5, 0.4).finishReturn);
        EXPECT_TRUE(s.at(5.25, 0.4).finishReturn);
    }
}

TEST(DelaySteering, ACatchUpWaitsWhileHeldOrInAnEmergencyLeavingTheRateAlone) {
    for (int held = 0; held < 3; ++held) {
        SCOPED_TRACE(held);
        Steering s;
        s.input.returning = ReturnToLiveState::CatchUp{10};
        s.at(0, 6);
        ASSERT_DOUBLE_EQ(s.memory.speed, 1.10);
        if (held == 0) s.input.state = ProgramDelayState::hold(HoldReason::safety);
        if (held == 1) s.input.emergency = true;
        if (held == 2) s.input.programOnDelay = false;
        // 0.1 s is nearer live than the 0.4 s that begins the finish above, so only the hold, the
        // emergency or Program being off the delay keeps it from starting.
        const auto step = s.at(1, 0.1);
        EXPECT_TRUE(step.ran);
        EXPECT_FALSE(step.newSpeed);
        EXPECT_FALSE(step.finishReturn);
        EXPECT_FALSE(s.memory.finishingSince);
        EXPECT_DOUBLE_EQ(s.memory.speed, 1.10);
    }
}

TEST(DelaySteering, AStoppedReturnKeepsTheWholeSecondsReached) {
    struct Case {
        double current, minimum;
        DelaySteering::Kept kept;
    };
    // The seconds are rounded down but never below 1. An override is kept when half a second under
    // the current delay is below the minimum: 3.4 gives 2.9, while 6.4 gives 5.9 and needs none.
    // 0.3 would go negative and gets 0.2.
    const Case cases[] = {
        {2.7, 3, {2, 2.2}},
        {6.4, 3, {6, std::nullopt}},
        {3.4, 3, {3, 2.9}},
        {0.3, 3, {1, 0.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        const auto kept = DelaySteering::keptAfterCancel(c.current, c.minimum);
        EXPECT_EQ(kept.delaySeconds, c.kept.delaySeconds);
        // Stops the test if only one side has a value, since the next line reads both.
        ASSERT_EQ(kept.safetyOverride.has_value(), c.kept.safetyOverride.has_value());
        if (kept.safetyOverride) EXPECT_NEAR(*kept.safetyOverride, *c.kept.safetyOverride, 1e-9);
    }
}

TEST(DelaySteering, ARaiseOfAMinuteAtMostIsReachedBySpeedALargerOneByHolding) {
    struct Case {
        const char* name;
        double from, to;
        bool bySpeed, onAir;
        bool expected;
    };
    const Case cases[] = {
        {"10 to 40 s", 10, 40, true, true, true},
        {"10 to 80 s", 10, 80, true, true, false},
        {"lowered", 40, 10, true, true, false},
        {"change by speed off", 10, 40, false, true, false},
        {"not on air", 10, 40, true, false, false},
    };
    for (FrameRate rate : {steering2997, steering5994}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + rate.displayName());
            // The new delay comes before the current one. The limit is in seconds, hence the rate:
            // a 70 s raise is about 2098 frames at 29.97 fps, but that many frames last only 35 s
            // at 59.94.
            EXPECT_EQ(DelaySteering::raisesBySpeed(rate.frames(c.to), rate.frames(c.from), rate.fps(), c.bySpeed, c.onAir),
                      c.expected);
        }
    }
}

TEST(DelaySteering, TheLiveNoticeSaysWhatViewersSkipped) {
    EXPECT_EQ(DelaySteering::liveDetail(true, 8),
              "Viewers skipped " + UIFormat::duration(8) + " on the way. Recording carries on; Program Delay is off.");
    const std::string asItHappens =
        "Viewers get the input as it happens. Recording carries on; Program Delay is off.";
    // A skip this small gets the plain wording, as does any return whose first argument is false,
    // whatever the seconds.
    EXPECT_EQ(DelaySteering::liveDetail(true, 0.05), asItHappens);
    EXPECT_EQ(DelaySteering::liveDetail(false, 8), asItHappens);
}

TEST(DelaySteering, MoreThanHalfASecondOfMissingFramesInOneWatchWarns) {
    // The growth between the two counts is what matters, and it must exceed half a second: 16
    // frames against 15 at 30 fps, 30 against 29.97 at 59.94. Exactly half does not warn.
    EXPECT_TRUE(DelaySteering::missingTooFast(100, 116, 30));
    EXPECT_FALSE(DelaySteering::missingTooFast(100, 115, 30));
    EXPECT_TRUE(DelaySteering::missingTooFast(0, 30, 59.94));
    EXPECT_FALSE(DelaySteering::missingTooFast(0, 29, 59.94));
}

}  // namespace
}  // namespace velmorant
