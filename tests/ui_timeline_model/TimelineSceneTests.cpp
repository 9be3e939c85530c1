/*
 * Pins down how timeline inputs become a drawable scene and what is derived from it. Most tests
 * fill a TimelineSceneInputs, pass it through sceneOf with a frame window, and check the scale,
 * heads and ranges that come back; others set fields on a bare TimelineScene or call the lane
 * layout and expiringFrames directly. The last two tests start from a fake AppState instead, so
 * they also cover reading the model. Tables of cases keep neighbouring boundary values side by
 * side, and no state is shared between tests beyond the constants.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ModelTestSupport.h"
#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "ui/timeline/model/TimelineScene.h"

namespace velmorant {
namespace {

// Stands in for a width, height, scale or buffer length that is not a number; each use expects a
// finite fallback or no result, so NaN must not spread into the output.
constexpr double nanSeconds = std::numeric_limits<double>::quiet_NaN();
// Frame duration as a fraction of a second, 1001/60000, so one second is about 59.94 frames.
const FrameRate ntsc60{1001, 60000};

// The defaults make the arithmetic easy: a width of 1000 less the 28 point label column leaves 972
// points, so a window of 972 frames gets exactly one point per frame.
TimelineScene sceneOf(const TimelineSceneInputs& in, FrameRange window, double width = 1000, double height = 200) {
    return makeScene(in, window, QSizeF(width, height), TimelineLaneLayout(height, {false, false}));
}

TEST(TimelineScene, scaleCountsAnEmptyOrReversedWindowAsOneFrameAndANarrowCanvasAsOnePoint) {
    struct Case {
        FrameRange window;
        double width;
        double pxPerFrame;
        double spanSeconds;
    };
    const double frame = 1001.0 / 60000;
    // The scale is (width - 28) / frames, with both parts held at 1 or more. Width 128 over 50
    // frames gives 100 / 50 = 2. Widths 20 and 28.5 leave less than one point, so they count as 1
    // and give 1/50, the same as width 29. NaN does too: 1/10 = 0.1. The window {200, 100} counts
    // as one frame, hence 972 points per frame.
    for (const Case& c : {Case{{0, 972}, 1000, 1, 972 * frame}, Case{{100, 100}, 1000, 972, frame},
                          Case{{200, 100}, 1000, 972, frame}, Case{{0, 50}, 20, 1.0 / 50, 50 * frame},
                          Case{{0, 50}, 28.5, 1.0 / 50, 50 * frame}, Case{{0, 50}, 29, 1.0 / 50, 50 * frame},
                          Case{{0, 50}, 128, 2, 50 * frame}, Case{{0, 10}, nanSeconds, 0.1, 10 * frame}}) {
        const TimelineScene s = sceneOf({}, c.window, c.width);
        EXPECT_DOUBLE_EQ(s.pxPerFrame, c.pxPerFrame) << c.window.lowerBound << "…" << c.window.upperBound << " @ " << c.width;
        EXPECT_DOUBLE_EQ(s.spanSeconds, c.spanSeconds);
        EXPECT_EQ(s.labelWidth, 28);
    }
}

TEST(TimelineScene, anArchiveHasNoProgramNorExpiringAndItsOwnRangeAndCountsAsEngaged) {
    // Live, program and available values are filled in as well, so the archive has something to
    // override.
    TimelineSceneInputs in;
    in.liveFrame = 5000;
    in.availableRange = FrameRange{0, 9000};
    in.programFrame = 4000;
    in.archiveRange = FrameRange{10, 5000};
    in.bufferConfiguredSeconds = 90;
    in.replayFocus = true;
    in.replayFrame = 300;
    const TimelineScene s = sceneOf(in, {0, 5000});
    EXPECT_TRUE(s.isArchive);
    EXPECT_FALSE(s.program);
    EXPECT_FALSE(s.expiring);
    EXPECT_EQ(s.avail, (FrameRange{10, 5000}));
    EXPECT_TRUE(s.replayEngaged);
    EXPECT_EQ(s.replayFrame, 300);

    // Clearing the archive range alone must bring the live values back. With 90 s of buffer the
    // expiring part exists, because 30 s of footage lies beyond the final minute.
    in.archiveRange.reset();
    const TimelineScene live = sceneOf(in, {0, 5000});
    EXPECT_EQ(live.program, 4000);
    EXPECT_EQ(live.avail, (FrameRange{0, 9000}));
    EXPECT_TRUE(live.expiring);
}

TEST(TimelineScene, theDeckModeChoosesTheReviewOrTheReplayFrame) {
    struct Case {
        bool replayFocus;
        ProgramMode mode;
        bool reviewing;
        bool archive;
        std::optional<int64_t> review, replay;
    };
    // The review frame needs reviewing without replay focus; the mode and the archive do not
    // matter to it. The replay frame needs replay focus plus either a mode other than live or an
    // open archive, which is why the last case yields 20 although its mode is live. The two are
    // never both present.
    for (const Case& c : {
             Case{false, ProgramMode::replay, true, false, 10, std::nullopt},
             Case{false, ProgramMode::replay, false, false, std::nullopt, std::nullopt},
             Case{false, ProgramMode::live, true, true, 10, std::nullopt},
             Case{true, ProgramMode::live, true, false, std::nullopt, std::nullopt},
             Case{true, ProgramMode::replay, true, false, std::nullopt, 20},
             Case{true, ProgramMode::delayedLive, false, false, std::nullopt, 20},
             Case{true, ProgramMode::live, false, true, std::nullopt, 20},
         }) {
        TimelineSceneInputs in;
        in.replayFocus = c.replayFocus;
        in.replayMode = c.mode;
        in.isReviewing = c.reviewing;
        if (c.archive) in.archiveRange = FrameRange{0, 100};
        in.reviewFrame = 10;
        in.replayFrame = 20;
        const TimelineScene s = sceneOf(in, {0, 100});
        EXPECT_EQ(s.reviewFrame, c.review) << c.replayFocus << int(c.mode) << c.reviewing << c.archive;
        EXPECT_EQ(s.replayFrame, c.replay) << c.replayFocus << int(c.mode) << c.reviewing << c.archive;
        EXPECT_EQ(s.reviewing, !c.replayFocus && c.reviewing);
    }
}

TEST(TimelineScene, readyNeedsBuildingAwaitingGoAndReadyForGo) {
    // Counts through all eight combinations, one bit per flag; 7 is the one with all three set.
    for (int bits = 0; bits < 8; ++bits) {
        TimelineSceneInputs in;
        in.building = bits & 1;
        in.awaitingGo = bits & 2;
        in.readyForGo = bits & 4;
        EXPECT_EQ(sceneOf(in, {0, 10}).ready, bits == 7) << bits;
    }
}

TEST(TimelineScene, thumbStepPicksTheFirstCandidateNearTheWantedSpacing) {
    struct Case {
        FrameRate rate;
        double pxPerFrame;
        double spanSeconds;
        int64_t step;
    };
    // The step is the first candidate of at least 0.85 times the wanted count. At 5 points per
    // frame 88 / 5 = 17.6 frames are wanted, 14.96 after the factor, so 15 fits. The cases
    // spanning over 300 s fit a spacing of 40 points: 40 / 0.01 = 4000, 3400 after the factor, so
    // 3596 frames (one minute) is taken. At 0.0001 the result is the wanted 400000 itself, and a
    // zero or NaN scale gives the same step.
    for (const Case& c : {Case{ntsc60, 5, 200, 15}, Case{ntsc60, 1, 120, 90}, Case{ntsc60, 0.01, 301, 3596},
                          Case{ntsc60, 0.0001, 400, 400000}, Case{ntsc60, 100, 10, 1}, Case{ntsc60, 0, 400, 400000},
                          Case{ntsc60, nanSeconds, 400, 400000},
                          // 88 / 4.4 = 20 wanted, 17 at 0.85: 20 frames is a candidate below 25 fps…
                          Case{FrameRate{1, 25}, 4.4, 100, 20},
                          // …but not below 12 fps, where the next candidates are 12 and 18 frames.
                          Case{FrameRate{1, 12}, 4.4, 100, 18}, Case{FrameRate{1, 12}, 8.8, 100, 10}}) {
        TimelineScene s;
        s.fr = c.rate;
        s.pxPerFrame = c.pxPerFrame;
        s.spanSeconds = c.spanSeconds;
        EXPECT_EQ(s.thumbStep(), c.step) << c.pxPerFrame << " pt/f, " << c.spanSeconds << " s at " << c.rate.fps();
    }
}

TEST(TimelineScene, thumbnailKeyNamesTheStepsOfTheWindowAndTheFootage) {
    TimelineScene s;
    s.fr = ntsc60;
    s.spanSeconds = 60;
    s.pxPerFrame = 1.5;
    // The key is built from this step, so the test stops here if it differs: 88 / 1.5 is about 59
    // frames, 50 after the factor, and 60 is the first candidate to reach that.
    ASSERT_EQ(s.thumbStep(), 60);
    s.window = {1200, 4800};
    // Window bounds appear as step indices, 1200 / 60 = 20 and 4800 / 60 = 80, followed by the
    // step. The final letter keeps archive thumbnails apart from live ones with identical frames.
    EXPECT_EQ(s.thumbnailKey(), "20-80-60-l");
    s.isArchive = true;
    EXPECT_EQ(s.thumbnailKey(), "20-80-60-a");
}

TEST(TimelineScene, headPositionsAreNaNForAbsentHeadsButFrameZeroIsAlwaysPlaced) {
    TimelineSceneInputs in;
    TimelineScene s = sceneOf(in, {100, 1072});
    auto px = s.headPx();
    // Frame 0 lies 100 frames left of the window at one point per frame, so its position is 28 -
    // 100 = -72. Positions outside the canvas are not clamped.
    EXPECT_DOUBLE_EQ(px[0], 28 - 100);
    for (size_t i = 1; i < px.size(); ++i) EXPECT_TRUE(std::isnan(px[i])) << i;

    in.liveFrame = 1000;
    in.programFrame = 900;
    in.isReviewing = true;
    in.reviewFrame = 800;
    s = sceneOf(in, {100, 1072});
    px = s.headPx();
    // Each head sits at 28 + (frame - 100), so live frame 1000 lands at 928. The order of the
    // entries is part of the contract: frame zero, live, program, review, then one that stays NaN
    // here.
    EXPECT_DOUBLE_EQ(px[1], 928);
    EXPECT_DOUBLE_EQ(px[2], 828);
    EXPECT_DOUBLE_EQ(px[3], 728);
    EXPECT_TRUE(std::isnan(px[4]));
}

TEST(TimelineScene, expiringIsTheOldestStretchThatLeavesTheBufferWithinAMinute) {
    const FrameRate fps30{1, 30};
    struct Case {
        bool keepsWhole;
        std::optional<FrameRange> range;
        std::optional<int64_t> live;
        double buffer;
        std::optional<FrameRange> expected;
    };
    // The limit is live - (buffer - 60) * fps: 10000 - 30 * 30 = 9100. The result runs from the
    // start of the range to that limit, cut at the range's end (9000 in the second case). It is
    // absent when the range starts at the limit, and for a buffer of 60 s or less, where the
    // formula alone would mark everything up to live.
    for (const Case& c : {
             Case{false, FrameRange{8000, 10000}, 10000, 90, FrameRange{8000, 9100}},
             Case{false, FrameRange{8000, 9000}, 10000, 90, FrameRange{8000, 9000}},
             Case{false, FrameRange{8000, 10000}, 10000, 60, std::nullopt},
             Case{false, FrameRange{8000, 10000}, 10000, 30, std::nullopt},
             Case{false, FrameRange{8000, 10000}, 10000, nanSeconds, std::nullopt},
             Case{true, FrameRange{8000, 10000}, 10000, 90, std::nullopt},
             Case{false, FrameRange{9100, 10000}, 10000, 90, std::nullopt},
             Case{false, std::nullopt, 10000, 90, std::nullopt},
             Case{false, FrameRange{8000, 10000}, std::nullopt, 90, std::nullopt},
         }) {
        EXPECT_EQ(expiringFrames(c.keepsWhole, c.range, c.live, c.buffer, fps30), c.expected) << c.buffer;
    }
}

TEST(TimelineLaneLayout, sharesTheHeightBetweenVideoAndTheOpenAudioLanes) {
    struct Case {
        double height;
        std::vector<bool> collapsed;
        double videoHeight, a1Y, a1Height, a2Y, a2Height;
    };
    // Video starts at 18 and the first audio lane 18 below that height's end is not the case: it
    // follows directly, 18 + 96 = 114. The remaining 86 points split into 43 each, or 8 for a
    // collapsed lane and 78 for the open one. A list without exactly two flags counts as both
    // open. Minimums are 52 for video and 34 per open lane, so heights of 100, -5 and NaN overflow
    // to the same layout; at 150 video gets 150 - 18 - 68 = 64.
    for (const Case& c : {
             Case{200, {false, false}, 96, 114, 43, 157, 43},
             Case{200, {true, false}, 96, 114, 8, 122, 78},
             Case{200, {false, true}, 96, 114, 78, 192, 8},
             Case{200, {true, true}, 96, 114, 8, 122, 8},
             Case{200, {true}, 96, 114, 43, 157, 43},
             Case{200, {true, true, true}, 96, 114, 43, 157, 43},
             Case{100, {false, false}, 52, 70, 34, 104, 34},
             Case{-5, {false, false}, 52, 70, 34, 104, 34},
             Case{nanSeconds, {false, true}, 52, 70, 34, 104, 8},
             Case{150, {false, false}, 64, 82, 34, 116, 34},
         }) {
        const TimelineLaneLayout l(c.height, c.collapsed);
        EXPECT_EQ(l.videoY, 18) << c.height;
        EXPECT_DOUBLE_EQ(l.videoHeight, c.videoHeight) << c.height << " " << c.collapsed.size();
        EXPECT_DOUBLE_EQ(l.a1Y, c.a1Y) << c.height;
        EXPECT_DOUBLE_EQ(l.a1Height, c.a1Height) << c.height << " " << c.collapsed.size();
        EXPECT_DOUBLE_EQ(l.a2Y, c.a2Y) << c.height;
        EXPECT_DOUBLE_EQ(l.a2Height, c.a2Height) << c.height << " " << c.collapsed.size();
    }
}

TEST(TimelineSceneModel, theSceneAndSignatureReadTheModel) {
    test::FakeAppState state;
    state->settings().programDelayEnabled.set(true);
    // The status is read as a value, changed and set back whole, so its other fields keep what the
    // fake state gave them.
    ProgramStatus program = state->program();
    program.source = ProgramSource::live;
    state->program.set(program);
    state->delayEditsModel.editIn.set(40);
    state->replayModel.inPoint.set(12);
    const TimelineSceneInputs in = TimelineSceneInputs::of(*state);
    EXPECT_TRUE(in.bypassAired);
    EXPECT_EQ(in.busSource, ProgramSource::live);
    // The edit points and the replay points live in separate models; different numbers show that
    // neither is read in place of the other.
    EXPECT_EQ(in.editIn, 40);
    EXPECT_EQ(in.inPoint, 12);
    const TimelineScene s = sceneOf(in, {0, 100});
    // Equal input must give an equal signature, and flipping either of the two flags must change
    // it, otherwise a comparison of signatures would miss that change.
    const auto dark = signature(s, in, {true, false});
    EXPECT_EQ(dark, signature(s, in, {true, false}));
    EXPECT_NE(dark, signature(s, in, {false, false}));
    EXPECT_NE(dark, signature(s, in, {true, true}));
    EXPECT_TRUE(dark.bypassAired);
}

TEST(BypassNotes, removeAndKillNotesFollowTheSourceOnProgram) {
    const std::string removeNote =
        "Input is on Program, so this already went out live. Removing it changes only the delayed program. Back to "
        "Delay (Ctrl+L) first.";
    const auto kill = [](const char* name) {
        return std::string(name) +
               " is on Program, so this removes the seconds from the delayed program only and viewers keep seeing " +
               name + ". Back to Delay (Ctrl+L) first.";
    };
    struct Case {
        bool delayOn;
        ProgramSource source;
        std::optional<std::string> remove, killNote;
    };
    // The remove note needs both the delay switched on and the live source on Program. The kill
    // note ignores the delay setting and follows the source alone, as the second case shows. With
    // the edited delay on Program neither note appears.
    for (const Case& c : {
             Case{true, ProgramSource::live, removeNote, kill("Input")},
             Case{false, ProgramSource::live, std::nullopt, kill("Input")},
             Case{true, ProgramSource::replay, std::nullopt, kill("Vazaro")},
             Case{true, ProgramSource::media, std::nullopt, kill("Media")},
             Case{true, ProgramSource::editedDelay, std::nullopt, std::nullopt},
         }) {
        test::FakeAppState state;
        state->settings().programDelayEnabled.set(c.delayOn);
        ProgramStatus program = state->program();
        program.source = c.source;
        state->program.set(program);
        EXPECT_EQ(state->removeBypassNote(), c.remove) << int(c.source) << c.delayOn;
        EXPECT_EQ(state->killBypassNote(), c.killNote) << int(c.source) << c.delayOn;
    }
}

}  // namespace
}  // namespace velmorant
