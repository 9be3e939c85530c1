// The delay in seconds as the operator sees it: figures from a small record of status, clocks,
// settings and edit list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "AllocationCounter.h"
#include "delay/DelayFigures.h"
#include "delay/ProgramTimeline.h"

namespace velmorant {
namespace {

const ProgramDelayState building = ProgramDelayState::hold(HoldReason::waitingForFrames);

void removeFrames(ProgramTimeline& timeline, int64_t from, int64_t to) {
    // The range is half open: `from` is removed and `to` is the first frame that stays.
    timeline.apply(EditDecision{Uuid::random(), from, to, EditAction::remove(), "Remove", Date{}, false});
}

// On air at 25 fps, 30 s configured, Program at frame 1000 with the live head 750 frames on.
DelayFigures onAir() {
    DelayFigures f;
    f.enabled = true;
    f.state = ProgramDelayState::onAir();
    f.configuredSeconds = 30;
    f.minimumSafetySeconds = 15;
    f.framesPerSecond = 25;
    // This agrees with the frames below, 1750 - 1000, and 750 / 25 gives 30 s, the same as the
    // configured delay. Tests that must tell the running delay from the setting change one of the
    // two.
    f.delayFrames = 750;
    f.programFrame = 1000;
    f.programLiveFrame = 1750;
    f.oldestFrame = 0;
    return f;
}

TEST(DelayFigures, WithTheDelaySwitchedOffOnlyTheConfiguredDelayShows) {
    ProgramTimeline timeline(FrameRate{1, 25});
    removeFrames(timeline, 1100, 1200);
    // Either the switch or the state alone is enough to count as off, so each is tried with the
    // other still on.
    for (bool switchedOff : {true, false}) {
        SCOPED_TRACE(switchedOff ? "switch off" : "state off");
        DelayFigures f = onAir();
        f.timeline = &timeline;
        // With a removal and a cut point ahead of Program, the figures below would have values if
        // the delay were on; their absence comes from the switch or the state.
        f.editIn = 1500;
        if (switchedOff) f.enabled = false;
        else f.state = ProgramDelayState::off();
        EXPECT_FALSE(f.runningDelaySeconds());
        EXPECT_FALSE(f.delayAfterCutsSeconds());
        EXPECT_FALSE(f.pendingCutAirsInSeconds());
        EXPECT_FALSE(f.delayBuild());
        EXPECT_EQ(f.removedAheadOfProgramFrames(), 0);
        EXPECT_EQ(f.viewerDelaySeconds(), 30);
    }
}

TEST(DelayFigures, RemovedFramesAheadOfProgramShortenWhatViewersWaitButNeverBelowZero) {
    ProgramTimeline timeline(FrameRate{1, 25});
    removeFrames(timeline, 1000, 1100);  // frame 1000 is Program's own and does not count
    removeFrames(timeline, 1700, 1800);  // only 1700…1750 lie ahead
    DelayFigures f = onAir();
    f.timeline = &timeline;
    // Frames 1001 to 1099 make 99, and 1700 to 1750 make 51 with the live frame included. Together
    // 150 frames, or 6 s, come off the 30 s.
    EXPECT_EQ(f.removedAheadOfProgramFrames(), 99 + 51);
    // The running delay is the plain distance to the live head; cuts do not change it.
    EXPECT_DOUBLE_EQ(*f.runningDelaySeconds(), 30);
    EXPECT_DOUBLE_EQ(*f.delayAfterCutsSeconds(), 30 - 150 / 25.0);
    EXPECT_DOUBLE_EQ(f.viewerDelaySeconds(), 24);

    ProgramTimeline all(FrameRate{1, 25});
    // All 750 frames from 1001 to 1750 are removed, which takes 30 s off each figure. The build
    // has 10 s of its 20 s target recorded, so plain subtraction would give -20 s and -10 s; the
    // results stop at zero.
    removeFrames(all, 900, 2000);
    f.timeline = &all;
    EXPECT_EQ(*f.delayAfterCutsSeconds(), 0);
    EXPECT_EQ(f.viewerDelaySeconds(), 0);
    EXPECT_EQ(f.delayAfterBuildSeconds(DelayBuild{10, 20}), 0);
    EXPECT_EQ(f.startNowDelaySeconds(DelayBuild{10, 20}), 0);

    // Without a Program frame or with Program at the live frame nothing is ahead.
    f.programLiveFrame = 1000;
    EXPECT_EQ(f.removedAheadOfProgramFrames(), 0);
    f.programLiveFrame.reset();
    EXPECT_EQ(f.removedAheadOfProgramFrames(), 0);
}

TEST(DelayFigures, ViewerDelayPicksTheRunningDelayThenTheBuildThenTheSetting) {
    struct Case {
        const char* name;
        ProgramDelayState state;
        int64_t delayFrames;
        bool hasProgramFrame;
        double configured;
        double viewer;
    };
    // The setting differs from the running delay in each row, so the result tells which was
    // picked. In the last row the operator's pause is a hold but not a build, so the 500 / 25 = 20
    // s running count, not the 40 s set.
    const Case cases[] = {
        {"running", ProgramDelayState::onAir(), 750, true, 40, 30},
        {"a running 0.4 s is not used", ProgramDelayState::onAir(), 10, true, 40, 40},
        {"no Program frame yet", ProgramDelayState::onAir(), 750, false, 40, 40},
        // Building: the target in whole seconds, whatever is running.
        {"building", building, 250, true, 30.7, 30},
        {"held", ProgramDelayState::hold(HoldReason::operatorPause), 500, true, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelayFigures f = onAir();
        f.configuredSeconds = c.configured;
        f.state = c.state;
        f.delayFrames = c.delayFrames;
        if (!c.hasProgramFrame) f.programFrame.reset();
        EXPECT_DOUBLE_EQ(f.viewerDelaySeconds(), c.viewer);
    }
}

TEST(DelayFigures, BuildAndStartNowFigures) {
    DelayFigures f = onAir();
    f.state = building;
    f.delayFrames = 310;  // 12.4 s
    ASSERT_TRUE(f.delayBuild());
    EXPECT_EQ(*f.delayBuild(), (DelayBuild{12.4, 30}));
    // Present while building as soon as Program shows a frame.
    EXPECT_DOUBLE_EQ(*f.runningDelaySeconds(), 12.4);
    // While building, the figure after cuts starts from the 30 s target and not from the 12.4 s
    // recorded so far.
    EXPECT_DOUBLE_EQ(*f.delayAfterCutsSeconds(), 30);
    // A delay set at or under Minimum Delay (15 s) builds to the minimum and the half second a
    // safety hold waits for: the engine waits that long before it offers Go To Program.
    for (const auto [configured, target] : {std::pair{10.0, 15.5}, std::pair{15.0, 15.5}, std::pair{15.5, 15.5}}) {
        f.configuredSeconds = configured;
        EXPECT_EQ(*f.delayBuild(), (DelayBuild{12.4, target})) << configured;
        // The result is in whole seconds, rounded down: a target of 15.5 s gives 15.
        EXPECT_EQ(f.delayAfterBuildSeconds(*f.delayBuild()), 15) << configured;
    }
    f.configuredSeconds = 30;

    // Rounded down to whole seconds, but less than one second built still gives 1. Only cuts take
    // this figure to zero, as in the test of removed frames above.
    EXPECT_EQ(f.startNowDelaySeconds(DelayBuild{0.6, 30}), 1);
    EXPECT_EQ(f.startNowDelaySeconds(DelayBuild{12.9, 30}), 12);
    EXPECT_EQ(f.delayAfterBuildSeconds(DelayBuild{0, 30.9}), 30);

    struct Case {
        double built;
        bool removed;
        std::optional<std::string> reason;
    };
    const std::string recorded = "Start Now works once Minimum Delay (15 s) has recorded.";
    const std::string afterCuts = "Start Now works once more than Minimum Delay (15 s) remains after your cuts.";
    // The comparison works on whole seconds, so 15.99 counts as 15 and is refused, while 16
    // passes. With the 2 s cut, 16 leaves 14 and is refused for the cuts, and 18 leaves 16 and
    // passes.
    const Case cases[] = {
        {14.9, false, recorded},
        {15, false, recorded},  // exactly Minimum Delay is refused
        {15.99, false, recorded},
        {16, false, std::nullopt},
        {16, true, afterCuts},
        {18, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.built);
        ProgramTimeline timeline(FrameRate{1, 25});
        if (c.removed) removeFrames(timeline, 1200, 1250);  // 2 s ahead
        f.timeline = &timeline;
        EXPECT_EQ(f.startNowUnavailableReason(DelayBuild{c.built, 30}), c.reason);
    }
}

TEST(DelayFigures, BuildResumesMidShowOnlyWithMoreThanASecondAired) {
    struct Case {
        double fps;
        int64_t programFrame;
        bool midShow;
    };
    // The limit is a whole number of frames. At 59.94 fps, 60 frames last slightly over a second
    // and still do not count; 61 do. At 0.5 fps the limit is one frame, so the second frame passes
    // it.
    const Case cases[] = {
        {25, 25, false}, {25, 26, true}, {59.94, 60, false}, {59.94, 61, true},
        {29.97, 31, true}, {0.5, 1, false}, {0.5, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        DelayFigures f = onAir();
        f.state = building;
        f.framesPerSecond = c.fps;
        // With the oldest frame at 0, Program's frame number is also the number of frames that lie
        // behind it.
        f.oldestFrame = 0;
        f.programFrame = c.programFrame;
        EXPECT_EQ(f.delayBuildResumesMidShow(), c.midShow) << c.programFrame;
    }
    DelayFigures f = onAir();
    f.programFrame = 1000;
    EXPECT_FALSE(f.delayBuildResumesMidShow());  // not building
}

TEST(DelayFigures, ABuildReachesASetDelayNoEarlierThanMinimumDelayAndItsMargin) {
    // Minimum Delay 15 s: a set delay under 15.5 s is built up to 15.5 s.
    struct Case {
        double fps;
        int64_t builtFrames;
        double set;
        bool reaches;
    };
    // Neighbouring rows differ by one frame around a limit: 464 and 465 around 15.5 s, 1198 and
    // 1199 around 20 s. The last two rows both have 20 s built and differ only in the delay that
    // is set.
    const Case cases[] = {
        {29.97, 360, 10, false},  // 12 s built: past the set delay, short of the minimum
        {29.97, 449, 15, false},  // 14.98 s
        {29.97, 464, 15, false},  // 15.48 s
        {29.97, 465, 15, true},   // 15.52 s
        {59.94, 1198, 20, false}, // 19.99 s
        {59.94, 1199, 20, true},  // 20.003 s
        {25, 500, 16, true},
        {25, 500, 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.builtFrames << " frames, set " << c.set);
        DelayFigures f = onAir();
        f.state = building;
        f.framesPerSecond = c.fps;
        f.delayFrames = c.builtFrames;
        EXPECT_EQ(f.buildReaches(c.set), c.reaches);
    }
    DelayFigures f = onAir();
    // This is 4000 s at 25 fps, far beyond the 20 s asked about, so only the state can make the
    // answer false.
    f.delayFrames = 100000;
    EXPECT_FALSE(f.buildReaches(20));  // on air: nothing is being built
}

TEST(DelayFigures, PendingCutCountsOnlyFramesThatAir) {
    ProgramTimeline timeline(FrameRate{1, 25});
    removeFrames(timeline, 1100, 1150);
    struct Case {
        const char* name;
        int64_t editIn;
        bool useTimeline;
        std::optional<double> seconds;
    };
    // From frame 1000, a cut at 1250 is 250 frames away, or 10 s. The removal of 1100 to 1149
    // takes out 50 of them and leaves 200, or 8 s. A cut point inside the removal never airs and
    // so has no time, and neither has one at or behind Program.
    const Case cases[] = {
        {"ahead, no edits", 1250, false, 10},
        {"ahead, past a removal", 1250, true, 8},
        {"inside a removal", 1120, true, std::nullopt},
        {"right after Program", 1001, true, 0.04},
        {"at Program", 1000, true, std::nullopt},
        {"behind Program", 900, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelayFigures f = onAir();
        f.editIn = c.editIn;
        if (c.useTimeline) f.timeline = &timeline;
        const auto seconds = f.pendingCutAirsInSeconds();
        // The test stops here on a mismatch, so the comparison below never reads an empty
        // optional.
        ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
        if (seconds) EXPECT_DOUBLE_EQ(*seconds, *c.seconds);
    }
}

TEST(DelayFigures, AFrameRateBelowOneDividesByOne) {
    // NaN makes the order of a clamp matter: std::max(1.0, fps) gives 1, but std::max(fps, 1.0)
    // gives NaN, because each comparison with NaN is false.
    for (double fps : {0.0, 0.5, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(fps);
        DelayFigures f = onAir();
        f.framesPerSecond = fps;
        f.delayFrames = 12;
        EXPECT_EQ(*f.runningDelaySeconds(), 12);
    }
}

TEST(DelayFigures, ReadingFiguresAllocatesNothing) {
    ProgramTimeline timeline(FrameRate{1, 25});
    removeFrames(timeline, 1200, 1250);
    DelayFigures f = onAir();
    f.timeline = &timeline;
    f.editIn = 1500;
    double sum = 0;
    // The timeline and its removal are set up before counting starts, so only the reads are
    // measured. With 20 s built and 2 s cut, 18 s remain, above the 15 s minimum, so no reason
    // text is built; a text of that length would need heap memory.
    const int64_t allocations = test::allocationsDuring([&] {
        sum += f.viewerDelaySeconds() + *f.delayAfterCutsSeconds() + *f.pendingCutAirsInSeconds() +
               f.startNowDelaySeconds(DelayBuild{20, 30}) + double(f.delayBuildResumesMidShow());
        sum += f.startNowUnavailableReason(DelayBuild{20, 30}) ? 1 : 0;
    });
    EXPECT_EQ(allocations, 0);
    // Checking the sum gives the figures a use and shows that they were not all zero.
    EXPECT_GT(sum, 0);
}

TEST(DelayFigures, TimelineFramingKeepsItsTexts) {
    // The texts are matched exactly, with case: "UpNext" is not accepted for "upNext", and an
    // unknown text gives no value instead of a default.
    EXPECT_EQ(toString(TimelineFraming::upNext), "upNext");
    EXPECT_EQ(timelineFramingFromString("live"), TimelineFraming::live);
    EXPECT_EQ(timelineFramingFromString("upNext"), TimelineFraming::upNext);
    EXPECT_FALSE(timelineFramingFromString("UpNext"));
    EXPECT_FALSE(timelineFramingFromString(""));
}

}  // namespace
}  // namespace velmorant
