// The navigator over a test model: leaving Up Next, zoom and span limits, buffer fits and pans,
// scroll and pinch mapping, and the menu's zoom requests.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

#include "ModelTestSupport.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineNavigator.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {
namespace {

// One frame lasts 1/30 s, so the spans in seconds below are 30 times as many frames: 43.2 s is
// 1296 frames.
const FrameRate navigatorRate(1, 30);

// A model at 30 fps with the delay on, and the interaction state of one timeline.
struct Timeline {
    test::FakeAppState app;
    TimelineInteraction interaction;

    // Puts the same live and program frames into the engine, the delay status and the clocks, so
    // the framing inputs can't disagree about them. The drain comes last, once all three are set.
    // Calling it again moves the model on, as the buffer fit test does.
    void live(std::optional<int64_t> program, int64_t live, int64_t oldest = 0, bool building = false) {
        app->settings().programDelayEnabled.set(true);
        app->engine.mutate([&](EngineStatus& engine) {
            engine.hasFrames = true;
            engine.frameRate = navigatorRate;
            engine.liveFrame = live;
            engine.oldestFrame = oldest;
        });
        app->programDelay.mutate([&](ProgramDelayStatus& delay) {
            delay.programFrame = program;
            delay.liveFrame = live;
            delay.state = building ? ProgramDelayState::hold(HoldReason::waitingForFrames) : ProgramDelayState::onAir();
        });
        ClocksSnapshot clocks = app->clocks.snapshot();
        clocks.liveFrame = live;
        clocks.oldestFrame = oldest;
        clocks.programFrame = program;
        app->clocks.apply(clocks);
        app.drain();
    }
    void archive(FrameRange range) {
        ArchiveStatus status;
        status.seriesID = Uuid::random();
        status.format.frameRate = navigatorRate;
        status.range = range;
        app->replayModel.archive.set(status);
        app.drain();
    }
    // The framing callback holds `this` and builds its inputs afresh at each call, so a navigator
    // sees changes made after it was created, but must not outlive its Timeline. State carries
    // over between the temporary navigators of a test through the model and `interaction`.
    TimelineNavigator navigator(TimelineFraming preference = TimelineFraming::upNext) {
        return {*app, app->delayEditsModel, app->replayModel, app->clocks, interaction,
                [this] { return TimelineFramingInputs::of(*app, &interaction); }, preference};
    }
    TimelineViewport viewport(TimelineFraming preference = TimelineFraming::upNext) {
        return TimelineViewport::of(TimelineFramingInputs::of(*app, &interaction), preference);
    }
    double zoom() { return app->delayEditsModel.timelineZoomSeconds(); }
    bool followsLive() { return app->delayEditsModel.timelineFollowsLive(); }
    int64_t rightEdge() { return app->delayEditsModel.timelineRightEdge(); }
};

// Counts every notification of the model's timeline fields and the interaction's.
struct ChangeCount {
    // The callbacks hold `this`, so a counter has to stay where it was built. `count` is declared
    // ahead of the connections: it is initialised before the first callback could run and outlives
    // them on destruction.
    explicit ChangeCount(Timeline& t)
        : zoom(t.app->delayEditsModel.timelineZoomSeconds.connect([this](double) { ++count; })),
          follows(t.app->delayEditsModel.timelineFollowsLive.connect([this](bool) { ++count; })),
          edge(t.app->delayEditsModel.timelineRightEdge.connect([this](int64_t) { ++count; })),
          tracks(&t.interaction, &TimelineInteraction::customTracksLiveChanged),
          archiveEdge(&t.interaction, &TimelineInteraction::archiveRightEdgeChanged) {}
    int total() const { return count + int(tracks.count() + archiveEdge.count()); }
    int count = 0;
    Connection zoom, follows, edge;
    QSignalSpy tracks, archiveEdge;
};

// The Up Next window is 1944 frames, or 64.8 s, and 64.8 / 1.5 = 43.2 s. A tenth of those 1296
// frames is 129.6, so the left edge falls at 3000 − 129.6, rounded to 2870, and the right edge at
// 2870 + 1296 = 4166. That is short of live at 4800, hence no tracking.
TEST(TimelineNavigator, LeavingUpNextKeepsProgramATenthFromTheLeft) {
    Timeline t;
    t.live(3000, 4800);
    ASSERT_EQ(t.viewport(), (TimelineViewport{TimelineFramingMode::upNext, {2910, 4854}}));
    t.navigator().zoom(1.5);
    EXPECT_NEAR(t.zoom(), 43.2, 1e-9);
    EXPECT_EQ(t.rightEdge(), 4166);
    EXPECT_FALSE(t.followsLive());
    EXPECT_FALSE(t.interaction.customTracksLive());
    EXPECT_EQ(t.viewport(), (TimelineViewport{TimelineFramingMode::custom, {2870, 4166}}));
}

// 30 s is 900 frames, 450 on each side of review frame 3500. The program frame at 3000 falls
// outside the window, so the review frame takes precedence over it.
TEST(TimelineNavigator, LeavingUpNextWhileReviewingCentresTheReviewFrame) {
    Timeline t;
    t.live(3000, 4800);
    t.app->replayModel.isReviewing.set(true);
    ClocksSnapshot clocks = t.app->clocks.snapshot();
    clocks.reviewFrame = 3500;
    t.app->clocks.apply(clocks);
    t.navigator().setWindow(30);
    EXPECT_EQ(t.viewport(), (TimelineViewport{TimelineFramingMode::custom, {3050, 3950}}));
}

TEST(TimelineNavigator, ASpanThatAlreadyFitsUpNextChangesNothing) {
    Timeline t;
    t.live(3000, 4800);
    ChangeCount changes(t);
    t.navigator().setWindow(64.8);
    EXPECT_EQ(changes.total(), 0);
    EXPECT_EQ(t.viewport().mode, TimelineFramingMode::upNext);

    // A wider span that takes in live keeps moving with it.
    t.navigator().setWindow(120);
    // With program a tenth from the left, 3600 frames would reach from 2640 to 6240 and take in
    // live at 4800. The window is therefore tied to live instead, with 216 frames, 6% of the span,
    // to the right of it.
    EXPECT_EQ(t.zoom(), 120);
    EXPECT_TRUE(t.interaction.customTracksLive());
    EXPECT_EQ(t.viewport(), (TimelineViewport{TimelineFramingMode::custom, {4800 + 216 - 3600, 4800 + 216}}));
}

// The live frame is cleared in the clocks alone, which leaves the mode at Up Next with no range to
// measure. The navigator then has to work on the stored span: 3000 s is cut to the limit of 1800,
// and a zoom by 2 halves that to 900.
TEST(TimelineNavigator, ASpanChosenInUpNextWithoutAWindowIsKept) {
    Timeline t;
    t.live(3000, 4800);
    ClocksSnapshot clocks = t.app->clocks.snapshot();
    clocks.liveFrame.reset();
    t.app->clocks.apply(clocks);
    const TimelineFramingInputs framing = TimelineFramingInputs::of(*t.app, nullptr);
    ASSERT_EQ(TimelineViewport::modeOf(framing, TimelineFraming::upNext), TimelineFramingMode::upNext);
    ASSERT_EQ(TimelineViewport::upNextRange(framing), std::nullopt);
    t.navigator().setWindow(3000);
    EXPECT_EQ(t.zoom(), 1800);
    t.navigator().zoom(2);
    EXPECT_EQ(t.zoom(), 900);
}

// A span is kept within 2 to 1800 s. At a limit the clamped result equals the stored value, so
// nothing may be notified: 2 / 1.5 is 1.33 s and comes back as 2, 1800 / (2/3) is 2700 s and comes
// back as 1800.
TEST(TimelineNavigator, RefusedZoomsAndSpansAtTheLimitsNotifyNoOne) {
    Timeline t;
    t.live(std::nullopt, 3000);
    ChangeCount changes(t);
    for (const double factor : {0.0, -2.0, double(NAN)}) t.navigator().zoom(factor);
    EXPECT_EQ(t.zoom(), 60);
    t.navigator().pan(0);
    EXPECT_EQ(changes.total(), 0);

    t.navigator().setWindow(2);
    const int atTwo = changes.total();
    t.navigator().zoom(1.5);
    t.navigator().setWindow(1);
    EXPECT_EQ(t.zoom(), 2);
    EXPECT_EQ(changes.total(), atTwo);

    t.navigator().setWindow(1800);
    const int atMost = changes.total();
    t.navigator().zoom(2.0 / 3);
    t.navigator().setWindow(1e9);
    EXPECT_EQ(t.zoom(), 1800);
    EXPECT_EQ(changes.total(), atMost);

    // Unlike a NaN zoom factor, which is refused, a NaN span is taken as the lower limit; the span
    // was 1800 just before.
    t.navigator().setWindow(NAN);
    EXPECT_EQ(t.zoom(), 2);
}

TEST(TimelineNavigator, FitBufferShowsEverythingHeld) {
    {
        Timeline t;
        t.live(std::nullopt, 2999);
        t.navigator().fitBuffer();
        // Frames 0 to 2999 last 100 s; the rest of the span is room around them, most of it right
        // of live.
        EXPECT_NEAR(t.zoom(), 106.88, 0.005);
        EXPECT_FALSE(t.followsLive());
        EXPECT_TRUE(t.interaction.customTracksLive());
        const TimelineViewport v = t.viewport();
        EXPECT_LE(v.window.lowerBound, 0);
        EXPECT_GE(v.window.upperBound, 2999);
        // It keeps moving with live.
        t.live(std::nullopt, 3999, 1000);
        // Both the oldest and the live frame moved on by 1000, and the window has to move by as
        // much.
        EXPECT_EQ(t.viewport().window.upperBound, v.window.upperBound + 1000);
    }
    {
        Timeline t;
        t.live(std::nullopt, 59999);
        t.navigator().fitBuffer();
        // 60000 frames last 2000 s, more than the longest span, so the fit stops at 1800.
        EXPECT_EQ(t.zoom(), 1800);
    }
    {
        Timeline t;
        t.archive({0, 2999});
        t.interaction.setArchiveRightEdge(1000);
        t.app->delayEditsModel.timelineFollowsLive.set(false);
        t.navigator().fitBuffer();
        // Over an archive the fit drops the panned edge and follows the end again, where over a
        // live buffer it switches following off and tracks live through the interaction.
        EXPECT_EQ(t.interaction.archiveRightEdge(), std::nullopt);
        EXPECT_TRUE(t.followsLive());
        const TimelineViewport v = t.viewport();
        EXPECT_EQ(v.mode, TimelineFramingMode::latest);
        EXPECT_LE(v.window.lowerBound, 0) << "the whole archive is in view";
        EXPECT_GE(v.window.upperBound, 2999);
    }
    {
        Timeline t;
        ChangeCount changes(t);
        t.navigator().fitBuffer();
        EXPECT_EQ(changes.total(), 0) << "nothing held";
    }
}

// The first pan starts from live, not from the window's right edge at 4854: 4800 − 100 = 4700. It
// also stores the span that was on screen, so the scale doesn't jump. The second would end at
// 5200, past live, which restores following and with it the preferred Up Next framing.
TEST(TimelineNavigator, PanInUpNextTakesItOverAndReachingLiveGivesItBack) {
    Timeline t;
    t.live(3000, 4800);
    t.navigator().pan(-100);
    EXPECT_FALSE(t.followsLive());
    EXPECT_EQ(t.rightEdge(), 4700);
    EXPECT_FALSE(t.interaction.customTracksLive());
    EXPECT_NEAR(t.zoom(), 64.8, 1e-9);
    EXPECT_EQ(t.viewport().mode, TimelineFramingMode::custom);
    t.navigator().pan(500);
    EXPECT_TRUE(t.followsLive());
    EXPECT_EQ(t.viewport().mode, TimelineFramingMode::upNext);
}

// After a fit the window tracks live without `timelineFollowsLive` being set, so a pan has to
// count from live frame 3000 rather than from the stored right edge.
TEST(TimelineNavigator, PanWhileTrackingLiveStartsFromTheLiveFrame) {
    Timeline t;
    t.live(std::nullopt, 3000);
    t.navigator().fitBuffer();
    t.navigator().pan(-30);
    EXPECT_FALSE(t.interaction.customTracksLive());
    EXPECT_EQ(t.rightEdge(), 2970);
    EXPECT_FALSE(t.followsLive());
}

TEST(TimelineNavigator, PanOverAnArchiveStopsAtItsEnds) {
    Timeline t;
    t.archive({100, 4000});
    t.navigator().pan(-10000);
    EXPECT_EQ(t.interaction.archiveRightEdge(), 100);
    EXPECT_FALSE(t.followsLive());
    t.navigator().pan(-5);
    EXPECT_EQ(t.interaction.archiveRightEdge(), 100);
    // The edge stands at 100, so adding this distance plainly would overflow int64_t; the result
    // must still be the archive's last frame.
    t.navigator().pan(INT64_MAX);
    EXPECT_EQ(t.interaction.archiveRightEdge(), 4000);
    EXPECT_TRUE(t.followsLive());
}

TEST(TimelineNavigator, ScrollMapsToPansAndCtrlZoomSteps) {
    struct Case {
        const char* what;
        double dx, dy;
        bool precise, ctrl;
        double pxPerFrame;
        TimelineScroll expected;
    };
    // Panning divides the points by the scale and drops the fraction towards zero: 3 / 2 gives 1
    // frame, 0.5 / 2 gives none and so no pan. Moving right goes back in time, hence the minus. A
    // wheel line counts for several points. With Ctrl just the sign of dy matters, so −0.1 and 3
    // both make one step of 1.1. A scale of 0 acts like 0.0001 points per frame, which keeps the
    // division finite.
    const Case cases[] = {
        {"trackpad 3 pt at 2 pt/frame", 3, 0, true, false, 2, {-1, std::nullopt}},
        {"wheel 1 line at 2 pt/frame", 1, 0, false, false, 2, {-4, std::nullopt}},
        {"swipe left", -10, 2, true, false, 2, {5, std::nullopt}},
        {"less than a frame", 0.5, 0, true, false, 2, {}},
        {"vertical without Ctrl", 0, 1, true, false, 2, {}},
        {"Ctrl, down", 0, -0.1, true, true, 2, {std::nullopt, 1 / 1.1}},
        {"Ctrl, up", 0.2, 3, false, true, 2, {std::nullopt, 1.1}},
        {"no scale", 1, 0, true, false, 0, {-10000, std::nullopt}},
        {"not a number", NAN, 0, true, true, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapScroll(c.dx, c.dy, c.precise, c.ctrl, c.pxPerFrame), c.expected) << c.what;

    Timeline t;
    t.live(std::nullopt, 3000);
    t.navigator().scroll(0, -0.1, true, true, 2);
    EXPECT_NEAR(t.zoom(), 66, 1e-9);
    t.navigator().scroll(0, 5, true, false, 2);
    EXPECT_NEAR(t.zoom(), 66, 1e-9);
}

// The first change of a pinch fixes the base at 64.8 s and later ones divide that same base,
// because a magnification counts from the start of the gesture: 64.8 / 1.2 = 54, then 64.8 / 2 =
// 32.4, not 54 / 2. Ending the pinch must clear the base, or the next one would scale from a stale
// span.
TEST(TimelineNavigator, APinchInUpNextLeavesItAndScalesTheSceneSpan) {
    Timeline t;
    t.live(3000, 4800);
    auto navigator = t.navigator();
    navigator.pinchChanged(1.2, TimelineFramingMode::upNext, 64.8);
    EXPECT_EQ(t.viewport().mode, TimelineFramingMode::custom);
    EXPECT_EQ(t.interaction.magnifyBase, 64.8);
    EXPECT_NEAR(t.zoom(), 54, 1e-9);
    navigator.pinchChanged(2, TimelineFramingMode::custom, 54);
    EXPECT_NEAR(t.zoom(), 32.4, 1e-9);
    navigator.pinchChanged(0.001, TimelineFramingMode::custom, 32.4);
    EXPECT_EQ(t.zoom(), 1800);
    navigator.pinchEnded();
    EXPECT_EQ(t.interaction.magnifyBase, std::nullopt);

    // Outside Up Next the base is the span.
    navigator.setWindow(60);
    navigator.pinchChanged(0.5, TimelineFramingMode::custom, 60);
    EXPECT_NEAR(t.zoom(), 120, 1e-9);
}

// Small steps add up although they aren't reported: 1.005 × 1.005 = 1.010025 is the first value a
// hundredth away from 1. The next comparison is with that reported value, so 1.015 is too close.
// Zero and NaN are refused.
TEST(PinchMagnification, ReportsOnlyChangesOfAtLeastOneHundredth) {
    PinchMagnification pinch;
    EXPECT_EQ(pinch.step(0.005), std::nullopt);
    EXPECT_NEAR(pinch.step(0.005).value_or(0), 1.010025, 1e-12);
    EXPECT_EQ(pinch.update(1.015), std::nullopt);
    EXPECT_EQ(pinch.update(1.5), 1.5);
    EXPECT_EQ(pinch.update(0), std::nullopt);
    EXPECT_EQ(pinch.step(NAN), std::nullopt);
    pinch.reset();
    EXPECT_EQ(pinch.magnification(), 1);
}

TEST(TimelineZoomRequest, CarriesAFactorOrAFitAndTheNavigatorPerformsIt) {
    // The requests go through one shared object, so the spy must be listening before they are
    // posted.
    QSignalSpy spy(&TimelineZoomRequest::shared(), &TimelineZoomRequest::requested);
    TimelineZoomRequest::post(1.5);
    TimelineZoomRequest::postFitBuffer();
    ASSERT_EQ(spy.count(), 2);
    const QVariantMap zoomIn = spy.at(0).at(0).toMap(), fit = spy.at(1).at(0).toMap();
    EXPECT_EQ(zoomIn.value("factor").toDouble(), 1.5);
    EXPECT_TRUE(fit.value("fitBuffer").toBool());

    Timeline t;
    t.live(std::nullopt, 2999);
    t.navigator().perform(zoomIn);
    EXPECT_NEAR(t.zoom(), 40, 1e-9);
    // A factor that isn't a number, a false fit, an unknown key and an empty map must each leave
    // the span at 60 / 1.5 = 40 s.
    for (const QVariantMap& unusable : {QVariantMap{{"factor", "more"}}, QVariantMap{{"fitBuffer", false}},
                                        QVariantMap{{"zoom", 2.0}}, QVariantMap{}})
        t.navigator().perform(unusable);
    EXPECT_NEAR(t.zoom(), 40, 1e-9);
    EXPECT_TRUE(t.followsLive());
    t.navigator().perform(fit);
    EXPECT_NEAR(t.zoom(), 106.88, 0.005);
}

}  // namespace
}  // namespace velmorant
