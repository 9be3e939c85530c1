/*
 * Runs a whole CommandStrip over a fake application state and checks how its row of groups reacts
 * to width, recording, media, sidebar and motion settings. The fixture's helpers write engine,
 * media and clock values into the model; at() sizes the strip, and settle() pumps the event loop
 * so that new sizes can travel up through the nested layouts. The tests then compare the step the
 * strip chose with the visibility, form and geometry of its groups. Reduced motion is the default
 * here, and the two tests about fading switch it in each round.
 */
#include <gtest/gtest.h>

#include <map>

#include <QAccessible>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "ViewTestSupport.h"
#include "recording/ArchiveStatus.h"
#include "settings/AppSettings.h"
#include "ui/commandstrip/NowPlaying.h"
#include "ui/commandstrip/NowPlayingTime.h"
#include "ui/deck/CommandStrip.h"
#include "ui/delay/SafetyRail.h"
#include "ui/editpoints/ClipPointsGroup.h"
#include "ui/editpoints/EditPointsGroup.h"
#include "ui/editpoints/MarkButton.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/FadingSnapshot.h"

namespace velmorant {
namespace {

using S = StripStep;

class CommandStripTest : public ::testing::Test {
protected:
    CommandStripTest() {
        // No fades: what is shown is what the step says at once.
        accessibility.set({.reduceMotion = true});
    }

    // Recording means frames plus a series ID. Each call with true makes a new random ID, so
    // calling it twice looks like a new series, not the same one continued.
    void setRecording(bool recording) {
        EngineStatus status = model->engine();
        status.frameRate = FrameRate{1, 25};
        status.hasFrames = recording;
        status.seriesID = recording ? std::optional<Uuid>(Uuid::random()) : std::nullopt;
        model->engine.set(status);
    }

    // Sets the source and the player together, so the Now Playing group has a name, a duration and
    // a playlist of two items to measure with.
    void mediaOnProgram() {
        model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::media; });
        MediaStatus media;
        media.player.assetName = "Opening Titles";
        media.player.duration = 210;
        media.itemCount = 2;
        model->media.set(media);
    }

    // Applies a changed copy of the snapshot, leaving the other clock values as they were.
    void position(double seconds) {
        ClocksSnapshot next = model->clocks.snapshot();
        next.mediaPosition = seconds;
        model->clocks.apply(next);
    }

    /// The strip at `width`, laid out.
    void at(CommandStrip& strip, int width) {
        strip.resize(width, CommandStripLayout::height);
        strip.show();
        settle();
    }

    /// Lets every group's new size reach the strip (one level of the row a pass).
    static void settle() {
        // A size change posts a layout request to the parent, which may post another one further
        // up, so a single pass wouldn't be enough for nested rows.
        for (int pass = 0; pass < 8; ++pass) QCoreApplication::processEvents();
    }

    // Declared before the model, so it is set up first and torn down last. The strips are local to
    // the tests and are gone before either.
    test::ScopedAccessibility accessibility;
    test::FakeAppState model;
};

TEST_F(CommandStripTest, holdsTheGroupsInARowAndOwnsWhetherTheHistoryShows) {
    setRecording(true);
    CommandStrip strip(*model);
    at(strip, 1400);
    ASSERT_TRUE(strip.editPoints() && strip.clipPoints() && strip.markButton());
    // The points cluster, then the marker button; the two point groups lie over each other.
    EXPECT_EQ(strip.editPoints()->geometry().left(), strip.clipPoints()->geometry().left());
    // The groups sit in nested containers, so their positions are mapped into the strip's
    // coordinates before being compared.
    const QPoint markAt = strip.markButton()->mapTo(&strip, QPoint(0, 0));
    EXPECT_LT(strip.clipPoints()->mapTo(&strip, QPoint(strip.clipPoints()->width(), 0)).x(), markAt.x());
    // Every group fits the strip's height, badges' room included.
    for (QWidget* group : {static_cast<QWidget*>(strip.editPoints()), static_cast<QWidget*>(strip.clipPoints())})
        EXPECT_LE(group->height(), strip.height());

    // The flag is set on the group but read from the strip, and closing the popup must clear it
    // there as well. Otherwise the strip would go on reporting a history that is no longer open.
    strip.editPoints()->setShowsHistory(true);
    EXPECT_TRUE(strip.showsHistory());
    ASSERT_TRUE(strip.editPoints()->historyPopup());
    strip.editPoints()->historyPopup()->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(strip.showsHistory());
}

// Takes the widths from the strip itself instead of fixed pixels, so the test holds for whatever
// font and style are in use.
TEST_F(CommandStripTest, foldsStepByStepAsItNarrows) {
    setRecording(true);
    mediaOnProgram();
    CommandStrip strip(*model);
    at(strip, 3000);
    ASSERT_EQ(strip.step(), S::full);
    const int full = strip.naturalWidth(S::full, false), markIcon = strip.naturalWidth(S::markIcon, false),
              nowPlayingIcon = strip.naturalWidth(S::nowPlayingIcon, false);
    // The cases below need three distinct widths; if two of them were equal, the strip would have
    // no reason to choose the later step.
    ASSERT_GT(full, markIcon);
    ASSERT_GT(markIcon, nowPlayingIcon);

    // The rail's width with its one-word caption.
    strip.safetyRail()->setShortCaption(true);
    // Measured with the short caption on, which is then switched off again so that the strip
    // starts the cases in its normal state.
    const int railShort = strip.safetyRail()->sizeHint().width();
    strip.safetyRail()->setShortCaption(false);

    struct Case {
        int width;
        S step;
        bool markShown, markIconOnly;
        NowPlayingForm form;
        bool shortCaption;
    };
    // The first three widths are exactly what their step needs, which checks that a step is kept
    // when it fits without a pixel to spare. The last leaves 40 pixels beside the rail, too few
    // for the left part, so the strip ends at its final step.
    for (const Case& c : {Case{full, S::full, true, false, NowPlayingForm::wide, false},
                          Case{markIcon, S::markIcon, true, true, NowPlayingForm::folded, false},
                          Case{nowPlayingIcon, S::nowPlayingIcon, true, true, NowPlayingForm::icon, false},
                          Case{railShort + 40, S::smallControls, false, true, NowPlayingForm::icon, true}}) {
        at(strip, c.width);
        SCOPED_TRACE(c.width);
        EXPECT_EQ(strip.step(), c.step);
        EXPECT_EQ(strip.markButton()->isVisible(), c.markShown);
        EXPECT_EQ(strip.markButton()->toolButtonStyle() == Qt::ToolButtonIconOnly, c.markIconOnly);
        EXPECT_EQ(strip.nowPlaying()->form(), c.form);
        // Now Playing shrinks to an icon but never leaves the row in these cases, unlike the
        // marker button, which is gone at the last step.
        EXPECT_TRUE(strip.nowPlaying()->isVisible());
        EXPECT_EQ(strip.safetyRail()->shortCaption(), c.shortCaption);
        // Only the last step turns the left part's controls small; the rail keeps its size.
        EXPECT_EQ(strip.markButton()->font().pointSizeF() < strip.safetyRail()->font().pointSizeF(),
                  c.step == S::smallControls);
        // The rail keeps its width and the row never leaves the strip: the left part gives way.
        EXPECT_EQ(strip.safetyRail()->width(), strip.safetyRail()->sizeHint().width());
        // QRect::right() is left plus width minus 1, so the rail touching the strip's edge gives
        // width() - 1.
        EXPECT_EQ(strip.safetyRail()->geometry().right(), strip.width() - 1);
        EXPECT_EQ(strip.height(), CommandStripLayout::height);
    }
    // Still at the narrowest case: the Now Playing group ends beyond the left part's edge, so the
    // left part cuts its content off instead of pushing the rail out.
    EXPECT_LT(strip.leftPart()->width(), strip.nowPlaying()->mapTo(strip.leftPart(), QPoint(strip.nowPlaying()->width(), 0)).x());

    // The small controls are what makes the last step narrower than the one before it.
    EXPECT_LT(strip.naturalWidth(S::smallControls, false), strip.naturalWidth(S::markLeaves, false));

    // Widening walks back.
    at(strip, full);
    // The step depends on the present width, not on the path to it, and the small font has to be
    // undone as well.
    EXPECT_EQ(strip.step(), S::full);
    EXPECT_EQ(strip.markButton()->font().pointSizeF(), strip.safetyRail()->font().pointSizeF());
}

TEST_F(CommandStripTest, widthsAreMeasuredOnceUntilSomethingChanges) {
    setRecording(true);
    CommandStrip strip(*model);
    at(strip, 2000);
    // Taken after the first layout, so the count already includes the measuring that a new strip
    // needs.
    const int measured = strip.measurements();
    at(strip, 2100);
    at(strip, 1900);
    EXPECT_EQ(strip.measurements(), measured);
    // Widths that can't hold anything, zero and negative ones included, end at the last step
    // instead of failing to find one.
    for (int width : {0, -10, 1}) {
        at(strip, width);
        EXPECT_EQ(strip.step(), S::smallControls) << width;
    }
}

// Switching the sidebar swaps one point group for the other. If the cluster took the width of the
// visible group, the row could fold or unfold with each change of focus.
TEST_F(CommandStripTest, aFocusChangeMovesNeitherTheStepNorTheCluster) {
    model->settings().programDelayEnabled.set(true);
    setRecording(true);
    mediaOnProgram();
    CommandStrip strip(*model);
    // A width where the row folds part of the way.
    at(strip, 3000);
    // A width somewhere in the middle is the sensitive spot: with plenty of room, a slightly wider
    // cluster would not change the step.
    at(strip, strip.naturalWidth(S::removeDropsAmount, false));
    const S step = strip.step();
    const int cluster = strip.pointsCluster()->width();
    ASSERT_TRUE(strip.editPoints()->isVisible());
    ASSERT_FALSE(strip.clipPoints()->isVisible());

    for (SidebarItem sidebar : {SidebarItem::replay, SidebarItem::dashboard}) {
        model->sidebar.set(sidebar);
        settle();
        // True for the replay sidebar, where the clip points take the place of the edit points.
        // The loop ends on the dashboard, so the way back is covered too.
        const bool vazaro = sidebar == SidebarItem::replay;
        EXPECT_EQ(strip.content().editPoints, !vazaro);
        EXPECT_EQ(strip.editPoints()->isVisible(), !vazaro);
        EXPECT_EQ(strip.clipPoints()->isVisible(), vazaro);
        EXPECT_EQ(strip.step(), step);
        EXPECT_EQ(strip.pointsCluster()->width(), cluster);
    }
}

TEST_F(CommandStripTest, idleWithoutMediaHoldsOnlyTheRail) {
    CommandStrip strip(*model);
    at(strip, 1600);
    // Hidden groups take no width, so the row is full although almost nothing is in it.
    EXPECT_EQ(strip.step(), S::full);
    EXPECT_FALSE(strip.pointsCluster()->isVisible());
    EXPECT_FALSE(strip.markButton()->isVisible());
    EXPECT_FALSE(strip.nowPlaying()->isVisible());
    EXPECT_TRUE(strip.safetyRail()->isVisible());

    mediaOnProgram();
    QCoreApplication::processEvents();
    EXPECT_TRUE(strip.nowPlaying()->isVisible());
    // Media on Program alone brings Now Playing; the marker button stays away because there is
    // still no footage to mark.
    EXPECT_FALSE(strip.markButton()->isVisible());
}

TEST_F(CommandStripTest, anOpenedRecordingBringsThePointGroupsAndTheMarker) {
    CommandStrip strip(*model);
    at(strip, 1600);
    ASSERT_FALSE(strip.pointsCluster()->isVisible());

    // An opened archive is footage of its own, while the engine itself stays idle.
    ArchiveStatus archive;
    archive.name = "Tuesday";
    archive.seriesID = Uuid::random();
    archive.format.frameRate = FrameRate{1, 25};
    // 250 frames at 25 per second, ten seconds of footage.
    archive.range = {0, 250};
    model->replayModel.archive.set(archive);
    settle();
    EXPECT_TRUE(strip.pointsCluster()->isVisible());
    EXPECT_TRUE(strip.markButton()->isVisible());

    // Closing the archive has to take the groups away again, since the engine was never recording
    // in this test.
    model->replayModel.archive.set(std::nullopt);
    settle();
    EXPECT_FALSE(strip.pointsCluster()->isVisible());
    EXPECT_FALSE(strip.markButton()->isVisible());
}

TEST_F(CommandStripTest, aCompactDeckStartsAtPreviewCutIcon) {
    setRecording(true);
    mediaOnProgram();
    CommandStrip strip(*model);
    at(strip, 3000);
    EXPECT_EQ(strip.step(), S::full);
    // The width stays at 3000, so any folding from here on comes from the compact setting and not
    // from a lack of room.
    strip.setDeckEnvironment({.compact = true});
    settle();
    // Compact sets where the folding starts; at this step the Now Playing group is already folded.
    EXPECT_EQ(strip.step(), S::previewCutIcon);
    EXPECT_EQ(strip.nowPlaying()->form(), NowPlayingForm::folded);
}

TEST_F(CommandStripTest, groupsFadeInUnlessMotionIsReduced) {
    setRecording(true);
    for (bool reduceMotion : {false, true}) {
        accessibility.set({.reduceMotion = reduceMotion});
        // Takes media off Program before the strip is built, so that the group appears while the
        // strip is open. The second round needs this because the first one left media there.
        model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::live; });
        CommandStrip strip(*model);
        at(strip, 3000);
        ASSERT_FALSE(strip.nowPlaying()->isVisible());
        mediaOnProgram();
        EXPECT_TRUE(strip.nowPlaying()->isVisible());
        // The fade works through a graphics effect on the group, so the effect must exist exactly
        // when motion isn't reduced. Visibility is expected at once either way.
        EXPECT_EQ(strip.nowPlaying()->graphicsEffect() != nullptr, !reduceMotion) << reduceMotion;
        // The fade ends with the group drawn plainly.
        if (!reduceMotion) EXPECT_TRUE(QTest::qWaitFor([&] { return !strip.nowPlaying()->graphicsEffect(); }));
    }
}

// The group itself is hidden immediately, and a snapshot laid over the strip does the fading. The
// row can therefore close up without waiting for the animation.
TEST_F(CommandStripTest, groupsThatGoFadeOutWhereTheyStoodUnlessMotionIsReduced) {
    setRecording(true);
    for (bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        accessibility.set({.reduceMotion = reduceMotion});
        mediaOnProgram();
        CommandStrip strip(*model);
        at(strip, 3000);
        ASSERT_TRUE(strip.nowPlaying()->isVisible());
        // Recorded in the strip's coordinates before the source changes, because afterwards the
        // row has been laid out without the group.
        const QRect stood(strip.nowPlaying()->mapTo(&strip, QPoint(0, 0)), strip.nowPlaying()->size());
        model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::live; });
        EXPECT_FALSE(strip.nowPlaying()->isVisible()) << "the row is laid out without it at once";
        const auto snapshots = FadingSnapshot::fadingOver(&strip);
        if (reduceMotion) {
            EXPECT_TRUE(snapshots.empty());
            // With reduced motion there is no snapshot, and the checks below need one.
            continue;
        }
        ASSERT_EQ(snapshots.size(), 1u);
        FadingSnapshot* snapshot = snapshots.front();
        EXPECT_EQ(snapshot->geometry(), stood);
        EXPECT_TRUE(snapshot->isVisible());
        // The picture lies over the live row, so clicks must pass through to the controls beneath
        // it.
        EXPECT_TRUE(snapshot->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(snapshot->animation()->duration(), 150);
        EXPECT_EQ(snapshot->animation()->state(), QAbstractAnimation::Running);
        // Moves the animation by hand instead of waiting: 75 of 150 ms is halfway, where the
        // opacity must lie strictly between its ends.
        snapshot->animation()->setCurrentTime(75);
        EXPECT_GT(snapshot->opacity(), 0.0);
        EXPECT_LT(snapshot->opacity(), 1.0);
        snapshot->animation()->setCurrentTime(150);
        // A deleteLater() takes effect only when its DeferredDelete event is delivered. Sending
        // those events explicitly removes the finished snapshot without returning to an outer
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(FadingSnapshot::fadingOver(&strip).empty()) << "gone once faded";
    }
}

TEST_F(CommandStripTest, readsAsTheCommandsContainer) {
    setRecording(true);
    CommandStrip strip(*model);
    at(strip, 1600);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&strip)->text(QAccessible::Name), "Commands");
    // The heading gives assistive technology a landmark to jump to; it carries the same name as
    // the strip itself.
    const auto* heading = strip.findChild<AccessibilityHeading*>();
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->pos(), QPoint(0, 0));
    EXPECT_EQ(heading->accessibleName(), "Commands");
    EXPECT_GE(QAccessible::queryAccessibleInterface(&strip)->childCount(), 2);
}

// Extends the repaint rule to the whole strip: a ticking position must neither repaint another
// group nor cause a new measurement.
TEST_F(CommandStripTest, aPositionChangeRepaintsTheTimeAlone) {
    setRecording(true);
    mediaOnProgram();
    CommandStrip strip(*model);
    at(strip, 3000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    QCoreApplication::processEvents();
    const S step = strip.step();
    const int measured = strip.measurements();

    // Declared after the strip, so it is destroyed first; Qt drops the event filters of a
    // destroyed QObject by itself.
    struct Counter final : QObject {
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints[watched];
            return false;
        }
    } counter;
    // Installed only after the strip was exposed and its pending events were handled, so the first
    // full paint is not counted.
    strip.installEventFilter(&counter);
    for (QWidget* widget : strip.findChildren<QWidget*>()) widget->installEventFilter(&counter);

    NowPlayingTime* time = strip.nowPlaying()->time();
    for (double seconds : {1.0, 2.0, 3.0}) {
        position(seconds);
        // Waits for the text of this second before moving on, so that three separate updates go
        // through. The pattern holds a single digit, which suits seconds 1 to 3.
        ASSERT_TRUE(QTest::qWaitFor([&] { return time->shownText().startsWith(QString("0:0%1").arg(int(seconds))); }));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints[time] > 0; }));
    // Lets late repaints of other widgets arrive before they are added up.
    QCoreApplication::processEvents();
    int others = 0;
    for (const auto& [widget, paints] : counter.paints)
        if (widget != time) others += paints;
    EXPECT_EQ(others, 0);
    // Nothing was laid out again.
    EXPECT_EQ(strip.step(), step);
    // An unchanged step alone could hide a needless measuring pass that came to the same result;
    // the count reveals it.
    EXPECT_EQ(strip.measurements(), measured);
}

}  // namespace
}  // namespace velmorant
