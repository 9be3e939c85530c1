// The monitor frame: the header's subtitle fallbacks as drawn, a drawn frame's colours, the
// tally's easing, and clock leaves that redraw alone.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ViewTestSupport.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/ClockLeaf.h"
#include "ui/stage/FitChooser.h"
#include "ui/stage/MonitorFrame.h"
#include "ui/stage/MonitorSlate.h"
#include "ui/stage/VideoSurfaceHost.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

// Tests the monitor frame and the clock leaves on real widgets: a test puts a header, tally, slate
// or clock snapshot in and reads back accessors, accessible names, paint counts or grabbed pixels.
// FrameFixture pairs a fake app model with a frame built on that model's clocks; tests that need
// an overlay or count paints build the frame themselves. The model is declared before the frame,
// so the clocks handed to the frame outlive it. Clock tests copy the current snapshot, change a
// field and apply the copy, so the other fields keep their values.
struct FrameFixture {
    test::FakeAppState model;
    std::unique_ptr<MonitorFrame> frame;

    explicit FrameFixture(MonitorFrame::Header header, QWidget* video = nullptr) {
        frame = std::make_unique<MonitorFrame>(model->clocks, std::move(header), false, video, nullptr, nullptr);
    }
    // Lays the header out at `width` and reports the subtitle form it shows.
    std::optional<MonitorFrame::SubtitleForm> formAt(int headerWidth) {
        frame->resize(headerWidth, 300);
        QApplication::processEvents();
        frame->subtitleSlot()->resize(frame->subtitleSlot()->width(), 20);
        return frame->shownSubtitleForm();
    }
};

TEST(MonitorFrame, HeaderSlotAndAccessibleName) {
    MonitorFrame::Header bare;
    bare.title = "Program";
    FrameFixture plain(bare);
    // A header without a subtitle gets no slot at all, so code that uses subtitleSlot() has to
    // allow for null.
    EXPECT_EQ(plain.frame->subtitleSlot(), nullptr);
    EXPECT_EQ(plain.frame->accessibleName(), "Program");

    // A live subtitle is shown, but the accessibility text keeps the plain one.
    MonitorFrame::Header live = bare;
    live.subtitle = "Vazaro";
    // The leaf names the clock field it reads. Its text here differs from the plain subtitle
    // whatever the clocks hold, so the checks can tell which of the two was used.
    live.subtitleLeaf = ClockLeafFunction{{ClocksSnapshot::Field::replayOffsetFromLiveSeconds},
                                          [](const Clocks&) { return std::string("Vazaro 0:05"); }};
    FrameFixture leafy(live);
    ASSERT_NE(leafy.frame->subtitleLeafText(), nullptr);
    EXPECT_EQ(leafy.frame->subtitleLeafText()->text(), "Vazaro 0:05");
    EXPECT_EQ(leafy.frame->accessibleName(), "Program, Vazaro");
    MonitorSlate slate;
    slate.title = "No Signal";
    // The slate's title joins the name after a full stop. Setting and then clearing it shows that
    // the name is worked out again in both directions.
    leafy.frame->setSlate(slate);
    EXPECT_EQ(leafy.frame->accessibleName(), "Program, Vazaro. No Signal");
    leafy.frame->setSlate(std::nullopt);
    EXPECT_EQ(leafy.frame->accessibleName(), "Program, Vazaro");
}

// Runs the same widths with subtitleWins off and on. The candidates go from the widest form to the
// narrowest, and the slot shows the first that fits: the full text, then a shorter form that
// depends on the flag, then nothing.
TEST(MonitorFrame, SubtitleGivesWayInItsOrder) {
    for (bool wins : {false, true}) {
        MonitorFrame::Header header;
        header.title = "Preview";
        header.subtitle = "Media \u00B7 A rather long clip name for the header.mov";
        header.subtitleSymbol = "film";
        header.subtitleWins = wins;
        FrameFixture fixture(header);
        fixture.frame->show();
        FitChooser* slot = fixture.frame->subtitleSlot();
        ASSERT_NE(slot, nullptr);
        // The thresholds come from the candidates' own size hints, so the test holds for any font.
        const int full = slot->candidates()[0]->sizeHint().width();
        const int second = slot->candidates()[1]->sizeHint().width();
        using F = MonitorFrame::SubtitleForm;
        // Resizes the slot directly instead of the frame, so the width under test is exact to the
        // pixel.
        auto shownAt = [&](int width) {
            slot->resize(width, 20);
            return fixture.frame->shownSubtitleForm();
        };
        EXPECT_EQ(shownAt(full), F::full) << wins;
        // One pixel too few already gives up the full form. With subtitleWins the text stays and
        // is cut; without it the text goes and the symbol remains.
        EXPECT_EQ(shownAt(full - 1), wins ? F::truncated : F::symbolOnly) << wins;
        if (wins) EXPECT_EQ(second, 64 + 13 + 4);  // the symbol, the spacing and 64 points of text
        // With subtitleWins the second form needs 64 + 13 + 4 = 81, so a slot of 80 shows nothing.
        EXPECT_EQ(shownAt(second - 1), F::nothing) << wins;
        if (wins) {
            auto* text = slot->candidates()[1]->findChild<ElidingLabel*>("subtitleText");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->elideMode(), Qt::ElideMiddle);
            EXPECT_EQ(text->width(), 64);
        }
    }
}

TEST(MonitorFrame, DrawsTheTallyLetterboxAndPicture) {
    // Starts from the default accessibility settings, so the expected colours do not depend on the
    // machine's own.
    test::ScopedAccessibility access;
    test::FakeAppState model;
    MonitorFrame::Header header;
    header.title = "Program";
    auto* video = new VideoSurfaceHost(monitorPictures(*model), MonitorChannel::program, true);
    MonitorFrame frame(model->clocks, header, false, video, nullptr, nullptr);
    // The frame is not shown yet, so the tally applies at once and the grab sees its final colour,
    // not a step of the easing.
    frame.setTally(MonitorTally::onAir);
    // A well of 640 × 400: taller than 16:9, so a bar of 20 above and below the picture.
    frame.resize(640, 28 + 6 + 400);
    const QImage image = frame.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect well = frame.well()->geometry();
    // pictureRect() is relative to the well, while the grabbed image has the frame's coordinates,
    // so the rectangle is moved by the well's corner before the two are compared.
    const QRectF picture = frame.pictureRect().translated(well.topLeft());
    ASSERT_EQ(well.size(), QSize(640, 400));
    EXPECT_EQ(picture.toRect(), QRect(0, well.top() + 20, 640, 360));
    // The stroke along the left edge, away from the corners.
    EXPECT_TRUE(test::near(QColor(image.pixel(well.left() + 1, well.center().y())), Theme::onAir(), 12));
    // The bar above the picture: the well colour (black).
    EXPECT_TRUE(test::near(QColor(image.pixel(well.center().x(), well.top() + 12)), Theme::well(), 4));
    // Pins the well colour itself near black; without this the bar would pass in any colour the
    // theme gave the well.
    EXPECT_TRUE(test::near(Theme::well(), Qt::black, 30));
    // The centre: the picture's placeholder.
    EXPECT_TRUE(test::near(QColor(image.pixel(well.center())),
                           VideoSurfaceHost::placeholderFor(MonitorChannel::program).fill, 4));
}

// The overlay lies above the slate and would normally take the click meant for the slate's button.
// The test checks the hit target, the click's effect and the stacking order, then that the overlay
// takes the mouse again once the slate is gone.
TEST(MonitorFrame, ASlatesButtonTakesTheClickOverTheOverlay) {
    test::FakeAppState model;
    auto* overlay = new QWidget;
    MonitorFrame frame(model->clocks, MonitorFrame::Header{}, false, nullptr, overlay, nullptr);
    frame.resize(640, 28 + 6 + 400);
    int runs = 0;
    MonitorSlate slate;
    slate.title = "Delay Ready";
    slate.style = MonitorSlate::Style::card;
    slate.actions.push_back({"Go To Program", std::nullopt, true, true, std::nullopt, [&runs] { ++runs; }});
    frame.setSlate(slate);
    frame.show();
    // Lets the layout run first, as the button's position is read below.
    QApplication::processEvents();
    const std::vector<QPushButton*> buttons = frame.slateView()->buttons();
    ASSERT_EQ(buttons.size(), 1u);
    QPushButton* go = buttons.front();
    // childAt() expects the well's coordinates, so the button's centre is mapped into them.
    const QPoint middle = go->mapTo(frame.well(), go->rect().center());
    EXPECT_EQ(frame.well()->childAt(middle), go);
    // Clicks whichever widget lies at that point rather than the button directly, so an overlay
    // that caught the mouse would leave runs at 0.
    QTest::mouseClick(frame.well()->childAt(middle), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // Qt keeps child widgets in stacking order, so a higher index is drawn on top.
    const QObjectList stacked = frame.well()->children();
    EXPECT_GT(stacked.indexOf(overlay), stacked.indexOf(frame.slateView())) << "the overlay's chips show above the slate";
    frame.setSlate(std::nullopt);
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents)) << "without a slate the overlay takes clicks";
}

TEST(MonitorFrame, HighlightRingNeverShowsWithReduceMotion) {
    test::ScopedAccessibility access({.reduceMotion = true});
    FrameFixture fixture({.title = "Preview"});
    fixture.frame->setHighlighted(true);
    EXPECT_EQ(fixture.frame->ringOpacity(), 0);
    // The highlight is switched off and on again so that a fresh change happens under the new
    // setting. No time passes before the reading, so a fade that has just begun still gives 0.
    access.set({});
    fixture.frame->setHighlighted(false);
    fixture.frame->setHighlighted(true);
    EXPECT_EQ(fixture.frame->ringOpacity(), 0);  // fades in over 0.2 s, from 0
}

TEST(MonitorFrame, ATallyChangeEasesInOverItsTimeAndAtOnceWithReduceMotionOrOffScreen) {
    test::ScopedAccessibility access;
    // The expected border comes from the function that gives a settled tally its lines, so end
    // states are compared whole without repeating widths and colours here.
    const auto lines = [](MonitorTally tally) {
        return TallyStroke::lines(tally, monitorCornerRadius(false), false, false);
    };
    FrameFixture fixture({.title = "Program"});
    MonitorFrame& frame = *fixture.frame;
    frame.setTally(MonitorTally::preview);
    EXPECT_NE(frame.tallyChange().state(), QAbstractAnimation::Running) << "not shown yet: at once";
    EXPECT_EQ(frame.shownTallyLines(), lines(MonitorTally::preview));

    // Qt treats the widget as visible without putting a window on the screen. Being visible is
    // what makes the next tally change ease instead of jump.
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.resize(640, 400);
    frame.show();
    frame.setTally(MonitorTally::onAir);
    ASSERT_EQ(frame.tallyChange().state(), QAbstractAnimation::Running);
    EXPECT_EQ(frame.tallyChange().duration(), 200);
    EXPECT_EQ(frame.tallyChange().easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_EQ(frame.shownTallyLines(), lines(MonitorTally::preview)) << "it starts from what was drawn";
    // Moves the animation by hand instead of waiting. 100 of 200 ms is half way, where InOutQuad
    // also gives one half, so the width must lie strictly between 1.5 and 3.
    frame.tallyChange().setCurrentTime(100);
    const double midWidth = frame.shownTallyLines()[0].width;
    EXPECT_GT(midWidth, 1.5);
    EXPECT_LT(midWidth, 3);

    // A change during a change starts from the border half way, not from either end.
    frame.setTally(MonitorTally::emergency);
    EXPECT_DOUBLE_EQ(frame.shownTallyLines()[0].width, midWidth);
    // Going to the full duration must give exactly the settled lines, with no remainder of the
    // blend.
    frame.tallyChange().setCurrentTime(frame.tallyChange().duration());
    EXPECT_EQ(frame.shownTallyLines(), lines(MonitorTally::emergency));

    // The frame is still visible, so the setting alone accounts for the change being immediate.
    access.set({.reduceMotion = true});
    frame.setTally(MonitorTally::neutral);
    EXPECT_NE(frame.tallyChange().state(), QAbstractAnimation::Running);
    EXPECT_EQ(frame.shownTallyLines(), lines(MonitorTally::neutral));
    const QImage image = frame.grab().toImage();
    const QRect well = frame.well()->geometry();
    // In a negative check a wide tolerance is the strict one: a border that had merely begun to
    // fade would still be within 40 of the on-air colour and fail.
    EXPECT_FALSE(test::near(QColor(image.pixel(well.left() + 1, well.center().y())), Theme::onAir(), 40))
        << "the on-air border is gone from the picture at once";
}

// Three counters separate the costs of a clock change: calls of the leaf's function, paints of the
// leaf and paints of the frame around it.
TEST(ClockLeaf, AClockChangeReevaluatesOnlyTheLeafAndRepaintsOnlyWhenItsTextChanged) {
    test::FakeAppState model;
    int calls = 0;
    MonitorFrame::Header header;
    header.title = "Inspect";
    header.subtitle = "Vazaro";
    header.subtitleLeaf = ClockLeafFunction{{ClocksSnapshot::Field::replayOffsetFromLiveSeconds},
                                            [&](const Clocks& clocks) {
                                                ++calls;
                                                // The cast drops the fraction, so 5 and 5.4 give the
                                                // same text. The last part of the test relies on
                                                // this.
                                                return "Vazaro " + std::to_string(int(clocks.replayOffsetFromLiveSeconds()));
                                            }};
    MonitorFrame frame(model->clocks, header, false, nullptr, nullptr, nullptr);
    frame.resize(640, 400);
    frame.show();
    // Showing a window can cause several paints. Counting starts after they have ended, or late
    // ones would be taken for an effect of the clocks.
    ASSERT_TRUE(test::paintsSettle(frame));
    ClockLeafText* leaf = frame.subtitleLeafText();
    ASSERT_NE(leaf, nullptr);
    const int framePaints = frame.framePaints(), leafPaints = leaf->paints(), before = calls;

    ClocksSnapshot next = model->clocks.snapshot();
    // Digits have one width: the new text takes the room of the old one, so nothing moves.
    next.replayOffsetFromLiveSeconds = 5;
    model->clocks.apply(next);
    // Repaints are posted, so the events have to run before the paint counts are read.
    QApplication::processEvents();
    EXPECT_EQ(calls - before, 1);
    EXPECT_EQ(leaf->text(), "Vazaro 5");
    EXPECT_GT(leaf->paints(), leafPaints);
    EXPECT_EQ(frame.framePaints(), framePaints);

    // Another position, or the same text again: not evaluated, or evaluated without a repaint.
    const int leafAfter = leaf->paints();
    // liveFrame is not among the leaf's fields, so this change must not call the function.
    next.liveFrame = 100;
    model->clocks.apply(next);
    // The leaf does read this field, so the function runs a second time, but 5.4 gives "Vazaro 5"
    // again and nothing is painted.
    next.replayOffsetFromLiveSeconds = 5.4;
    model->clocks.apply(next);
    QApplication::processEvents();
    EXPECT_EQ(calls - before, 2);
    EXPECT_EQ(leaf->paints(), leafAfter);
    EXPECT_EQ(frame.framePaints(), framePaints);
}

TEST(ClockLeaf, HelpAccessibilityAndOptionalHelp) {
    test::FakeAppState model;
    QLabel target;
    target.setAccessibleName("kept");
    ClockLeafFunction empty{{ClocksSnapshot::Field::liveFrame}, [](const Clocks&) { return std::string(); }};
    ClockLeafText text(model->clocks, empty);
    EXPECT_EQ(text.text(), "");
    // The value part writes the accessible description and must leave the accessible name as it
    // was.
    new ClockLeafAccessibility(&target, model->clocks, ClockLeafAccessibility::Part::value,
                               {{ClocksSnapshot::Field::liveFrame}, [](const Clocks& clocks) {
                                    return std::to_string(clocks.liveFrame().value_or(0));
                                }});
    new ClockLeafHelp(&target, model->clocks, {{ClocksSnapshot::Field::liveFrame}, [](const Clocks& clocks) {
                                            return "frame " + std::to_string(clocks.liveFrame().value_or(0));
                                        }});
    ClocksSnapshot next = model->clocks.snapshot();
    next.liveFrame = 42;
    // Both attachments follow within apply() itself: no events are processed before the checks.
    model->clocks.apply(next);
    EXPECT_EQ(target.accessibleName(), "kept");
    EXPECT_EQ(target.accessibleDescription(), "42");
    EXPECT_EQ(target.toolTip(), "frame 42");

    QLabel none, blank;
    none.setToolTip("before");
    // nullopt means no help was given: the old tool tip stays and the property is not set. An
    // empty string counts as help, so the tool tip is emptied and the property marks it as
    // attached.
    optionalHelp(&none, std::nullopt);
    EXPECT_EQ(none.toolTip(), "before");
    EXPECT_FALSE(none.property(helpAttachedProperty).isValid());
    optionalHelp(&blank, std::string());
    EXPECT_EQ(blank.toolTip(), "");
    EXPECT_TRUE(blank.property(helpAttachedProperty).toBool());
}

}  // namespace
}  // namespace velmorant
