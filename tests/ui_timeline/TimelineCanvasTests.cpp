/*
 * Sends mouse, wheel, pinch, context menu and accessibility events to a timeline canvas over a
 * fake app state and checks what comes out. Edits arrive as lines of text in a recording target,
 * whose take() hands them over and starts afresh, while panning and zooming land in the model's
 * edit settings. Hover, trim and cursor state live in an interaction object that the canvas shares
 * with the tests and, in the last one, with the hover readout. Repainting is judged by the
 * canvas's paint count and the renewal of its scene by its token. Clock changes have to be applied
 * and then drained before their effect is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include "AppearanceSteps.h"
#include "TimelineEditRecorder.h"
#include "TimelineTestModel.h"
#include "devices/outputs/HardwareOutputStatus.h"
#include "settings/AppSettings.h"
#include "support/TestSupport.h"
#include "ui/timeline/TimelineCanvas.h"
#include "ui/timeline/TimelineHoverReadout.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineRenderer.h"

namespace velmorant {
namespace {

using Calls = std::vector<std::string>;
// The numerator comes first: a frame lasts 1/30 of a second.
const FrameRate canvasRate{1, 30};

// A live recording at 30 fps with frames 0…1000 and a window the operator took over showing
// exactly them: on a canvas `28 + width` points wide, frame f lies at 28 + f × width / 1000.
struct CanvasRig {
    test::FakeAppState app;
    TimelineInteraction interaction;
    test::TimelineEditRecorder target;
    // Declared last so that it is destroyed first: it holds a pointer to the target and was built
    // on the app and the interaction above.
    std::unique_ptr<TimelineCanvas> canvas;

    // The frame width sets the scale: 1000 gives one point a frame, so frame = x − 28, and 400
    // gives 0.4 points a frame. A lower live value leaves room for a test to move live forward
    // inside the window.
    explicit CanvasRig(int frameWidth = 1000, int64_t live = 1000) {
        app->engine.mutate([](EngineStatus& engine) {
            engine.hasFrames = true;
            engine.frameRate = canvasRate;
        });
        // With following off, the next two values alone fix the window: 1000 / 30 seconds at 30
        // fps is 1000 frames, which end at frame 1000 and so begin at frame 0.
        app->delayEditsModel.timelineFollowsLive.set(false);
        app->delayEditsModel.timelineRightEdge.set(1000);
        app->delayEditsModel.timelineZoomSeconds.set(1000.0 / 30);
        setLive(live);
        canvas = std::make_unique<TimelineCanvas>(*app, interaction, TimelineFraming::live);
        canvas->setEditTarget(&target);
        canvas->resize(28 + frameWidth, 190);
        canvas->evaluate();  // a hidden widget hears of its new size only once shown
        // The recorder has a Program frame of its own, set here to match the one setLive puts in
        // the clocks. Changing one later does not change the other.
        target.program = 100;
    }
    // Starts from the current snapshot so that other clock values are kept, but puts Program back
    // to 100 and the oldest frame to 0 on each call. A test that has moved Program loses that
    // here.
    void setLive(int64_t live) {
        ClocksSnapshot clocks = app->clocks.snapshot();
        clocks.liveFrame = live;
        clocks.oldestFrame = 0;
        clocks.programFrame = 100;
        app->clocks.apply(clocks);
        app.drain();
    }
    // Returns void because ASSERT_TRUE needs it. Waiting for the first paint and then settling
    // gives tests a steady paint count to measure from.
    void show() {
        canvas->show();
        ASSERT_TRUE(test::waitFor([&] {
            QApplication::processEvents();
            return canvas->paintCount() >= 1;
        }));
        settle();
    }
    // Runs several rounds because handling one event may queue another, such as the paint that
    // follows an update.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Built by hand so that a test can choose the held buttons and use positions outside the
    // canvas. Qt reports no single button for a move, so a drag shows only in the held buttons.
    void move(QPointF at, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent event(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &event);
    }
    // Qt sets WA_SetCursor when a widget is given a cursor and clears it on unsetCursor, so a
    // shape that is merely inherited does not count.
    bool resizeCursorShown() const {
        return canvas->testAttribute(Qt::WA_SetCursor) && canvas->cursor().shape() == Qt::SizeHorCursor;
    }
};

TEST(TimelineCanvas, pressMoveAndReleaseReachTheModelThroughTheGestures) {
    CanvasRig rig;
    ASSERT_DOUBLE_EQ(rig.canvas->geom().pxPerFrame, 1.0);
    ASSERT_EQ(rig.canvas->geom().leftFrame, 0);

    // Point 528 less the 28 points of the label column is frame 500. Alt adds a segment selection
    // after the seek, and Ctrl adds nothing.
    QTest::mouseClick(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(528, 60));
    EXPECT_EQ(rig.target.take(), (Calls{"reviewSeek(500)"}));
    QTest::mouseClick(rig.canvas.get(), Qt::LeftButton, Qt::AltModifier, QPoint(528, 60));
    EXPECT_EQ(rig.target.take(), (Calls{"reviewSeek(500)", "selectSegment(500)"}));
    QTest::mouseClick(rig.canvas.get(), Qt::LeftButton, Qt::ControlModifier, QPoint(528, 60));
    EXPECT_EQ(rig.target.take(), (Calls{"reviewSeek(500)"}));

    // The gestures take the tool from the recorder, not from the app's model.
    rig.target.editTool = EditTool::range;
    QTest::mousePress(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(528, 60));
    rig.move(QPointF(508, 60), Qt::LeftButton);
    rig.move(QPointF(2000, 60), Qt::LeftButton);  // out past the right edge: held to live
    QTest::mouseRelease(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2000, 60));
    // The end of a range is exclusive and the pressed frame stays in it both ways. The press
    // selects 500 alone as 500,501; dragging back to x 508, frame 480, gives 480,501; x 2000 would
    // be frame 1972 but is held to live, giving 500,1001. Each selection is followed by a seek to
    // the dragged frame, and the release adds no call.
    EXPECT_EQ(rig.target.take(), (Calls{"selectRange(500,501)", "reviewSeek(500)", "selectRange(480,501)",
                                        "reviewSeek(480)", "selectRange(500,1001)", "reviewSeek(1000)"}));
    // A move without the button held is hover only.
    rig.move(QPointF(600, 60));
    EXPECT_TRUE(rig.target.take().empty());
    // 600 − 28 = 572.
    EXPECT_EQ(rig.interaction.hoverFrame(), 572);
}

TEST(TimelineCanvas, aPressWhoseReleaseNeverCameIsDroppedByTheNextPress) {
    CanvasRig rig;
    rig.target.removed = {{300, 400}};
    // The removal's start edge, frame 300, lies at x 328. A press one point beside it still takes
    // hold of the edge and does not seek.
    QTest::mousePress(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(329, 60));  // trim starts
    rig.move(QPointF(360, 60), Qt::LeftButton);
    EXPECT_TRUE(rig.interaction.trim());
    EXPECT_TRUE(rig.resizeCursorShown());
    // No release; the next press starts afresh: no trim committed, the cursor follows the pointer.
    QTest::mousePress(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(728, 60));
    QTest::mouseRelease(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(728, 60));
    // A trim that outlived the second press would have left a trimRemoval call in this list.
    EXPECT_EQ(rig.target.take(), (Calls{"reviewSeek(700)"}));
    EXPECT_FALSE(rig.interaction.trim());
    EXPECT_FALSE(rig.resizeCursorShown());
    // A release without a press changes nothing.
    QTest::mouseRelease(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(728, 60));
    EXPECT_TRUE(rig.target.take().empty());
}

TEST(TimelineCanvas, theTrimGuideStandsAtTheDraggedEdgeAndRepaintsOnlyAsItMoves) {
    CanvasRig rig;
    rig.target.removed = {{300, 400}};
    rig.show();
    const int64_t before = rig.canvas->paintCount();
    // Frame 400, the end edge, lies at 400 + 28 = 428.
    QTest::mousePress(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(428, 60));
    rig.move(QPointF(478, 60), Qt::LeftButton);
    ASSERT_EQ(rig.interaction.trimTo(), 450);
    CanvasRig::settle();
    // Press and drag together cost a single paint.
    EXPECT_EQ(rig.canvas->paintCount(), before + 1);
    // The pixel positions below equal points only at a device pixel ratio of 1.
    const QImage drawn = rig.canvas->grab().toImage();
    // The orange line's left edge at X − 1, two points wide; its label on black from X + 4.
    EXPECT_EQ(drawn.pixelColor(478 - 1, 150).rgb(), qRgb(255, 149, 0));
    EXPECT_EQ(drawn.pixelColor(478, 150).rgb(), qRgb(255, 149, 0));
    EXPECT_NE(drawn.pixelColor(478 + 1, 150).rgb(), qRgb(255, 149, 0));
    // The label starts at 482, so x 483 is just inside it.
    EXPECT_LT(qGray(drawn.pixel(478 + 5, 21)), 90);
    const int64_t grabbed = rig.canvas->paintCount();  // the grab painted once more
    rig.move(QPointF(478, 80), Qt::LeftButton);       // the same frame: no repaint
    CanvasRig::settle();
    EXPECT_EQ(rig.canvas->paintCount(), grabbed);
    QTest::mouseRelease(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(478, 80));
    // The edge is committed once, on release, at the last dragged frame: 478 − 28 = 450.
    EXPECT_EQ(rig.target.take(), (Calls{"trimRemoval(300..400,end,450)"}));
}

TEST(TimelineCanvas, theResizeCursorFollowsEnterAndLeaveWithOnePopPerPush) {
    CanvasRig rig;
    rig.target.removed = {{300, 400}};
    rig.show();
    struct Step {
        const char* what;
        std::optional<QPointF> at;  // none: the pointer leaves
        bool resize;
    };
    // The steps share one canvas and run in order, each starting from the cursor the step before
    // it left. The edges lie at x 328 and 428 and can be taken a point or two to either side.
    // Leaving twice in a row checks that the second leave does not give the cursor back again, and
    // the last step that an edge cannot be taken from the marker zone.
    const std::vector<Step> steps{
        {"over a plain frame", QPointF(100, 60), false},
        {"onto the start edge", QPointF(330, 60), true},
        {"into the label column", QPointF(10, 60), false},
        {"back onto the edge", QPointF(327, 60), true},
        {"left the canvas", std::nullopt, false},
        {"left again", std::nullopt, false},
        {"onto the end edge", QPointF(428, 60), true},
        {"into the marker zone", QPointF(428, 20), false},
    };
    for (const Step& step : steps) {
        if (step.at) {
            rig.move(*step.at);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(rig.canvas.get(), &leave);
        }
        EXPECT_EQ(rig.resizeCursorShown(), step.resize) << step.what;
        // The interaction's flag and the widget's real cursor have to agree at each step, or a
        // later push or pop would be skipped or doubled.
        EXPECT_EQ(rig.interaction.resizeCursor, step.resize) << step.what;
        // A hover frame exists from the end of the label column, x 28, onwards. A step without a
        // position expects none.
        EXPECT_EQ(rig.interaction.hoverFrame().has_value(), step.at && step.at->x() >= 28) << step.what;
    }
    // A trim keeps the cursor through a leave and gives it back at its end.
    rig.move(QPointF(428, 60));
    QTest::mousePress(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(428, 60));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rig.canvas.get(), &leave);
    EXPECT_TRUE(rig.resizeCursorShown());
    // Outside the canvas both ways, yet still part of the trim: x 1500 would be frame 1472, which
    // is held to live at 1000.
    rig.move(QPointF(1500, 300), Qt::LeftButton);
    QTest::mouseRelease(rig.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(1500, 300));
    EXPECT_FALSE(rig.resizeCursorShown());
    EXPECT_EQ(rig.target.take(), (Calls{"trimRemoval(300..400,end,1000)"}));
}

TEST(TimelineCanvas, hoverNeverRepaintsAndACreepingLiveHeadRepaintsEveryThirdTick) {
    // 0.4 points per frame: 400 points for 1000 frames.
    CanvasRig rig(400, 500);
    ASSERT_DOUBLE_EQ(rig.canvas->geom().pxPerFrame, 0.4);
    rig.show();
    const int64_t before = rig.canvas->paintCount();
    // Settles after each move, so that a repaint asked for by any of them would be counted.
    for (int x = 30; x < 420; x += 7) {
        rig.move(QPointF(x, 60));
        CanvasRig::settle();
    }
    EXPECT_EQ(rig.canvas->paintCount(), before);
    // Shows that the moves did reach the canvas, without which the unchanged paint count would
    // prove nothing.
    EXPECT_TRUE(rig.interaction.hoverFrame());

    std::vector<int64_t> paints;
    for (int tick = 1; tick <= 9; ++tick) {
        rig.setLive(500 + tick);
        CanvasRig::settle();
        paints.push_back(rig.canvas->paintCount() - before);
    }
    // Live moves 0.4 points a tick, so it stands 0.4, 0.8 and then 1.2 points from where it was
    // last painted, and the third tick repaints. The distance is then counted from there, giving
    // ticks 6 and 9. Rounding the position down to whole points would instead repaint at tick 5,
    // where frame 505 lies exactly 202 points in.
    EXPECT_EQ(paints, (std::vector<int64_t>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
}

TEST(TimelineCanvas, drawsAnewInTheAppearanceAppliedAfterItWasBuilt) {
    CanvasRig rig;
    rig.show();
    for (const test::AppearanceStep& a : test::appearanceSteps) {
        SCOPED_TRACE(a.name);
        rig.canvas->setPalette(a.palette());
        CanvasRig::settle();
        // The label column shows the canvas ground alone.
        const QImage drawn = rig.canvas->grab().toImage();
        // The expected ground is the one without increased contrast, which is what the false
        // stands for.
        EXPECT_EQ(drawn.pixelColor(5, 5).rgb(), TimelinePalette::make({a.scheme == ColorScheme::dark, false}).canvas.rgb());
    }
}

// The clocks stand still (a paused recording, an idle deck): Program going on air and the delay
// switch reach the drawing all the same.
TEST(TimelineCanvas, followsProgramGoingOnAirAndTheDelaySwitchWithoutAClockTick) {
    CanvasRig rig;
    rig.app->settings().programDelayEnabled.set(false);
    // The delay is already waiting for frames while its switch is off, so the scene must not show
    // it as building yet. Turning the switch on further down is then the only change needed.
    rig.app->programDelay.mutate(
        [](ProgramDelayStatus& delay) { delay.state = ProgramDelayState::hold(HoldReason::waitingForFrames); });
    ASSERT_FALSE(rig.canvas->freshScene().onAir);
    ASSERT_FALSE(rig.canvas->freshScene().building);

    // Read again before each change, since the checks ask for a token higher than the last one and
    // not for a certain value.
    int64_t token = rig.canvas->token();
    rig.app->hardwareOutput.mutate([](HardwareOutputStatus& s) { s.state = HardwareOutputStatus::State::running; });
    EXPECT_TRUE(rig.canvas->freshScene().onAir);
    EXPECT_GT(rig.canvas->token(), token);

    token = rig.canvas->token();
    rig.app->settings().programDelayEnabled.set(true);
    EXPECT_TRUE(rig.canvas->freshScene().building);
    EXPECT_GT(rig.canvas->token(), token);

    rig.app->hardwareOutput.mutate([](HardwareOutputStatus& s) { s.state = HardwareOutputStatus::State::off; });
    // Going off air has to reach the scene as well, with the delay switch still on.
    EXPECT_FALSE(rig.canvas->freshScene().onAir);
}

TEST(TimelineCanvas, wheelAndPinchPanAndZoomAndIgnoreEmptyOrBrokenDeltas) {
    CanvasRig rig;
    auto& edits = rig.app->delayEditsModel;
    // Passes the same value as pixel and angle delta, and drains so that the model can be checked
    // right after the call.
    const auto wheel = [&](QPoint pixels, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(500, 60), rig.canvas->mapToGlobal(QPointF(500, 60)), pixels, pixels, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rig.canvas.get(), &event);
        rig.app.drain();
    };
    wheel(QPoint(0, 0), Qt::NoModifier);
    wheel(QPoint(0, 0), Qt::ControlModifier);
    EXPECT_EQ(edits.timelineRightEdge(), 1000);
    EXPECT_DOUBLE_EQ(edits.timelineZoomSeconds(), 1000.0 / 30);
    wheel(QPoint(40, 0), Qt::NoModifier);  // content follows the fingers: earlier frames
    EXPECT_LT(edits.timelineRightEdge(), 1000);
    const int64_t panned = edits.timelineRightEdge();
    wheel(QPoint(0, 120), Qt::NoModifier);  // vertical without Ctrl: nothing
    EXPECT_EQ(edits.timelineRightEdge(), panned);
    EXPECT_DOUBLE_EQ(edits.timelineZoomSeconds(), 1000.0 / 30);
    // The same vertical delta that did nothing above zooms once Ctrl is held.
    wheel(QPoint(0, 120), Qt::ControlModifier);
    EXPECT_NE(edits.timelineZoomSeconds(), 1000.0 / 30);

    const double before = edits.timelineZoomSeconds();
    const auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(500, 60),
                                  QPointF(500, 60), rig.canvas->mapToGlobal(QPointF(500, 60)), value, QPointF());
        QApplication::sendEvent(rig.canvas.get(), &event);
        rig.app.drain();
    };
    gesture(Qt::BeginNativeGesture, 0);
    // NaN, the infinities and 0 must leave no trace, as one NaN multiplied into the running
    // magnification would spoil the steps after it. The last value, 0.005, is valid but too small
    // to change the zoom by itself, and it still counts towards the next step.
    for (const double broken : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), 0.0, 0.005}) {
        gesture(Qt::ZoomNativeGesture, broken);
    }
    EXPECT_DOUBLE_EQ(edits.timelineZoomSeconds(), before);
    gesture(Qt::ZoomNativeGesture, 0.5);  // magnified 1.5 (with the small step before it)
    // The steps multiply: 1.005 × 1.5 = 1.5075, so a window of 30 s would shrink to about 19.9 s.
    EXPECT_NEAR(edits.timelineZoomSeconds(), before / (1.5 * 1.005), 0.01);
    // The base stays set as long as the pinch lasts and is dropped at its end, so the next pinch
    // starts from the zoom it finds.
    EXPECT_TRUE(rig.interaction.magnifyBase);
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_FALSE(rig.interaction.magnifyBase);
}

TEST(TimelineCanvas, theCutMenuRestoresTheRangeUnderTheRightClick) {
    CanvasRig rig;
    rig.target.removed = {{300, 400}};
    // Program stands inside the cut, so part of it has aired and the rest can still be restored.
    // The click at x 360 is frame 332, already aired, and is offered the whole cut all the same.
    rig.target.program = 350;
    // Frame 50 lies outside the cut, so a menu built from the hover frame would come out empty.
    rig.interaction.setHoverFrame(50);  // stale: the click's own position counts
    auto menu = rig.canvas->makeCutMenu(QPointF(360, 60));
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* restore = menu->actions().front();
    EXPECT_EQ(restore->text(), "Restore This Cut");
    EXPECT_EQ(restore->toolTip(), "Restore This Cut. What has not aired plays again; the full recording always kept it.");
    EXPECT_TRUE(menu->toolTipsVisible());
    restore->trigger();
    EXPECT_EQ(rig.target.take(), (Calls{"restoreRemoval(300..400)"}));

    EXPECT_TRUE(rig.canvas->makeCutMenu(QPointF(600, 60))->actions().isEmpty());  // no removal there
    EXPECT_TRUE(rig.canvas->makeCutMenu(QPointF(10, 60))->actions().isEmpty());   // label column
    // The same click as the first one: only Program has moved, to the point where nothing of the
    // cut is left to air.
    rig.target.program = 399;
    EXPECT_TRUE(rig.canvas->makeCutMenu(QPointF(360, 60))->actions().isEmpty());  // fully aired
    // A right-click with nothing to restore opens nothing.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(600, 60), rig.canvas->mapToGlobal(QPoint(600, 60)));
    QApplication::sendEvent(rig.canvas.get(), &event);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(TimelineCanvas, isOneAdjustableElementForAssistiveTechnology) {
    CanvasRig rig;
    // This text becomes the tooltip only. The accessible help checked below is a separate, fixed
    // sentence.
    rig.canvas->setHelpText("Drag to scrub.");
    rig.show();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(rig.canvas.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Timeline");
    EXPECT_EQ(element->text(QAccessible::Help),
              "Adjust to move one second. Use the Actions rotor to set points, jump between markers, or blade.");
    const QString value = element->text(QAccessible::Value);
    // 1000 frames at 30 fps are 33.3 seconds, spoken as 33. The On Air time itself is left
    // unchecked, as only the start and the end of the text are compared.
    EXPECT_TRUE(value.startsWith("Live recording, 33 seconds shown, On Air at ")) << value.toStdString();
    EXPECT_TRUE(value.endsWith(", 0 markers")) << value.toStdString();
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_FALSE(element->state().invisible);
    EXPECT_EQ(rig.canvas->toolTip(), "Drag to scrub.");

    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QStringList names = actions->actionNames();
    EXPECT_TRUE(names.contains(QAccessibleActionInterface::increaseAction()));
    EXPECT_TRUE(names.contains("Go to Program"));
    EXPECT_TRUE(names.contains("Latest Framing"));
    actions->doAction(QAccessibleActionInterface::increaseAction());
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    actions->doAction("Set In");
    actions->doAction("No Such Action");
    // Increase and decrease become nudges of 1 and −1, and the unknown action name is ignored
    // without a call.
    EXPECT_EQ(rig.target.take(), (Calls{"deckNudge(1)", "deckNudge(-1)", "deckSetIn"}));

    std::optional<TimelineFraming> chosen;
    rig.canvas->setOnSelectFraming([&](TimelineFraming f) { chosen = f; });
    actions->doAction("Latest Framing");
    // A framing is reported through the callback and not to the edit target. The optional would
    // compare unequal if the callback had not run.
    EXPECT_EQ(chosen, TimelineFraming::live);

    rig.canvas->setEmpty(true);
    EXPECT_TRUE(element->state().invisible);
    EXPECT_TRUE(element->text(QAccessible::Name).isEmpty());
    EXPECT_TRUE(actions->actionNames().isEmpty());
    EXPECT_TRUE(rig.canvas->toolTip().isEmpty());
    // A client may still hold the interface from before, so an empty canvas has to refuse the
    // action itself and not just leave it out of the list.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_TRUE(rig.target.take().empty());
}

TEST(TimelineCanvas, asksForTheThumbnailsOfItsWindowOnceEachTime) {
    CanvasRig rig;
    std::vector<TimelineThumbnailRequest> requests;
    // Set before the canvas is shown, so that the request made on coming on screen is caught.
    rig.canvas->setThumbnailRequester([&](const TimelineThumbnailRequest& r) { requests.push_back(r); });
    rig.show();
    ASSERT_EQ(requests.size(), 1u);
    const int64_t step = rig.canvas->freshScene().thumbStep();
    // Frames are asked for from newest to oldest, on multiples of the step: with a step of 60,
    // 1000 / 60 × 60 is 960, and the list runs down to 0.
    EXPECT_EQ(requests[0].frames.front(), 1000 / step * step);
    EXPECT_EQ(requests[0].frames.back(), 0);
    EXPECT_EQ(requests[0].keep, (FrameRange{0, 1000}));

    rig.canvas->evaluate();
    rig.setLive(1000);
    EXPECT_EQ(requests.size(), 1u);  // the same key asks nothing

    // Without available frames nothing is asked, and the key is not taken, so it is asked later.
    const std::string lastKey = rig.interaction.lastThumbKey;
    ClocksSnapshot clocks = rig.app->clocks.snapshot();
    clocks.liveFrame.reset();
    rig.app->clocks.apply(clocks);
    // Moves the window so that its key would differ. The missing live frame is then the only
    // reason for no request.
    rig.app->delayEditsModel.timelineRightEdge.set(2000);
    rig.app.drain();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(rig.interaction.lastThumbKey, lastKey);
    rig.setLive(1000);
    ASSERT_EQ(requests.size(), 2u);
    // The window now spans frames 1000 to 2000, but the range to keep stops at live.
    EXPECT_EQ(requests[1].keep.upperBound, 1000);
}

TEST(TimelineHoverReadout, showsItsLineOnlyWhileAFrameIsHoveredAndFollowsProgram) {
    CanvasRig rig;
    // A fixed start date gives the readout a clock time to count from that does not depend on when
    // the test runs.
    const Date start = Date{} + std::chrono::hours(24 * 365 * 55);
    rig.app->engine.mutate([&](EngineStatus& engine) { engine.seriesStartDate = start; });
    rig.app.drain();
    AppState& app = *rig.app;
    TimelineHoverReadout readout(app.clocks, app, app.replayModel, app, rig.interaction,
                                 [&app](std::optional<int64_t> frame) {
                                     // The same function supplies the expected text further down,
                                     // so the comparison checks that the readout passes on the
                                     // hovered frame and shows the line unchanged.
                                     return timelineHoverLine(app, app.replayModel, app.clocks, app, frame);
                                 });
    EXPECT_TRUE(readout.isHidden());
    EXPECT_EQ(readout.font().family(), "DejaVu Sans Mono");
    // Frame 150 is ahead of Program at 100, so it has not aired yet.
    rig.interaction.setHoverFrame(150);
    EXPECT_FALSE(readout.isHidden());
    EXPECT_TRUE(readout.text().endsWith(" · not aired yet")) << readout.text().toStdString();
    EXPECT_EQ(readout.text().toStdString(), timelineHoverLine(app, app.replayModel, app.clocks, app, 150));
    ClocksSnapshot clocks = rig.app->clocks.snapshot();
    clocks.programFrame = 150;  // Program reaches the frame under a resting pointer
    rig.app->clocks.apply(clocks);
    rig.app.drain();
    // The hover frame was not set again, so the clock alone renewed the text. A frame counts as
    // aired as soon as Program stands on it, 150 against 150.
    EXPECT_TRUE(readout.text().endsWith(" · aired")) << readout.text().toStdString();
    rig.interaction.setHoverFrame(std::nullopt);
    EXPECT_TRUE(readout.isHidden());
    EXPECT_TRUE(readout.text().isEmpty());
}

}  // namespace
}  // namespace velmorant
