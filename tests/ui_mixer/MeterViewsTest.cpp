// The level meter and the mixer meter as widgets, offscreen: what they draw (probed in grabs),
// what they read aloud, and that they repaint only when their reading changed.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ViewTestSupport.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/LevelMeterView.h"
#include "ui/mixer/MeterPainting.h"
#include "ui/mixer/MeterRefresh.h"
#include "ui/mixer/model/MixerMeterRules.h"
#include "ui/mixer/MixerMeterView.h"
#include "support/PaintsSettle.h"

using namespace velmorant;

namespace {

/// Shows `widget` as a window and waits until it can paint.
void showExposed(QWidget& widget) {
    // An ASSERT in a helper leaves only the helper, so the test that called it goes on after a
    // failure here. It also requires the helper to return void.
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    ASSERT_TRUE(test::paintsSettle(widget));
}

/// Delivers pending paints.
void deliverPaints() {
    // update() merely posts a paint request. Without running the event loop here, paintCount()
    // would still show the number from before the change.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// Grabs the whole widget afresh for each probe, and a grab paints, so the tests read their paint
// counts after the probes and not before them.
QColor pixel(QWidget& widget, double x, double y) {
    return widget.grab().toImage().pixelColor(int(x), int(y));
}

struct LevelMeterTest : testing::Test {
    // Shared with the meter and declared before it, because the meter's initialiser uses it.
    std::shared_ptr<MeterLevelStore> store = std::make_shared<MeterLevelStore>();
    LevelMeterView meter{store};
    /// Two bars 20 points wide with lamps: bars 100 points tall under an 8-point lamp row.
    LevelMeterTest() {
        // The 3 is the gap between bars: two bars of 20 and one gap make the width of 43.
        meter.configure(2, 3, true);
        meter.resize(43, 108);
    }
    void publish(std::vector<ChannelLevel> levels) { store->publish(levels, 0); }
    void tick() {
        // Runs the refresh that the timer would otherwise bring, so a test decides when the meter
        // looks at its store.
        MeterRefresh::of(&meter)->tickNow(MeterRefresh::levelMeterPeriodMs);
        deliverPaints();
    }
};

TEST_F(LevelMeterTest, BarsFillToThePeakOnTheScale) {
    // Peak comes first and the clip flag last. The fields between are at -90, far below the scale,
    // so no other mark falls on the probed pixels. -30 on a scale from -60 to 0 fills half of the
    // 100 points.
    publish({{-30, -90, -90, false}, {2, -90, -90, true}});
    showExposed(meter);
    tick();
    const QImage image = meter.grab().toImage();
    auto at = [&](double x, double y) { return image.pixelColor(int(x), int(y)); };
    // Channel 1, peak −30: the lower half (y 58…108) shows the gradient, the upper half the well.
    EXPECT_TRUE(test::near(at(10, 100), meterGreen(), 40)) << at(10, 100).name().toStdString();
    EXPECT_TRUE(test::near(at(10, 60), meterGreen(), 40));
    EXPECT_TRUE(test::near(at(10, 55), QColor(20, 20, 20), 12)) << at(10, 55).name().toStdString();
    // Channel 2, +2 dBFS: full to the top, where the gradient is red; its lamp is lit.
    EXPECT_TRUE(test::near(at(33, 9), meterRed(), 40)) << at(33, 9).name().toStdString();
    EXPECT_TRUE(test::near(at(33, 2), meterRed(), 40));
    EXPECT_FALSE(test::near(at(10, 2), meterRed(), 40)) << "channel 1's lamp stays off";
}

TEST_F(LevelMeterTest, RepaintsOnlyForNewLevelsAndResizes) {
    publish({{-20, -30, -10, false}, {-20, -30, -10, false}});
    showExposed(meter);
    tick();
    // Counted after the first tick, so the paints from showing the window are left out.
    const int start = meter.paintCount();
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(meter.paintCount(), start) << "an unchanged version repaints nothing";
    // Publishing makes a new version even when the levels match, so the meter has to compare the
    // levels themselves and not just the version.
    publish({{-20, -30, -10, false}, {-20, -30, -10, false}});
    tick();
    EXPECT_EQ(meter.paintCount(), start) << "a new version with the same levels repaints nothing";
    publish({{-10, -30, -10, false}, {-20, -30, -10, false}});
    tick();
    EXPECT_EQ(meter.paintCount(), start + 1);
    meter.resize(60, 108);
    deliverPaints();
    EXPECT_EQ(meter.paintCount(), start + 2) << "a resize repaints once";
    EXPECT_TRUE(MeterRefresh::of(&meter)->running(MeterRefresh::levelMeterPeriodMs));
    // A hidden meter must give up its place in the refresh, or it would keep the timer going for
    // nothing.
    meter.hide();
    EXPECT_FALSE(MeterRefresh::of(&meter)->running(MeterRefresh::levelMeterPeriodMs));
}

TEST_F(LevelMeterTest, ShortStoresAndOddSizesDrawEmptyBars) {
    // One level for four bars: the bars without a level must draw as empty and not read past the
    // end of the list.
    publish({{-30, -30, -30, false}});
    meter.configure(4, 3, true);
    // The sizes leave no room for the lamp row, for the gaps or for either, where a computed width
    // or height could fall below zero.
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(1000, 1), QSize(3, 500)}) {
        meter.resize(size);
        meter.grab();  // draws without a fault
    }
    // The 999 gaps of 3 points alone need 2997 points, far more than the 50 there are.
    meter.configure(1000, 3, true);
    meter.resize(50, 50);
    meter.grab();
    EXPECT_EQ(meter.channels(), 1000);
    // A count below one is raised to one, so the meter always has a bar.
    meter.configure(-3, 3, true);
    EXPECT_EQ(meter.channels(), 1);
}

TEST_F(LevelMeterTest, ChannelsAreElementsOfTheGroup) {
    // Three channels but only two published levels, so the third has to say that there is no
    // signal.
    meter.configure(3, 3, true);
    publish({{-12.4f, -20, -10, false}, {-1, -1, -1, true}});
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&meter);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text(QAccessible::Name), "Audio meters");
    ASSERT_EQ(group->childCount(), 3);
    // -12.4 is read out as a whole number. Channel 2 is below full scale at -1, yet its clip flag
    // takes the place of the number.
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{"Channel 1", "-12 dB"}, {"Channel 2", "clipping"}, {"Channel 3", "no signal"}};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* channel = group->child(i);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->text(QAccessible::Name), cases[i].name);
        EXPECT_EQ(channel->text(QAccessible::Value), cases[i].value);
        // Parent, child and index must agree in both directions, since assistive tools walk the
        // tree either way.
        EXPECT_EQ(channel->parent(), group);
        EXPECT_EQ(group->indexOfChild(channel), i);
    }
    // No tick follows, so the spoken value comes straight from the store and not from what was
    // last painted.
    store->resetLevels(0);
    EXPECT_EQ(group->child(0)->text(QAccessible::Value), "no signal");
    meter.setAccessibleAsOneElement(true);
    EXPECT_EQ(group->childCount(), 0);
}

struct MixerMeterTest : testing::Test {
    StereoMeter::Reading reading;
    // The source returns the member above each time it is asked, so a test changes the reading by
    // assignment and then ticks.
    MixerMeterView meter{[this] { return reading; }, true, "Camera 1"};
    MixerMeterTest() {
        meter.resize(10, 120);
        meter.setBackground(Qt::black);
    }
    void tick() {
        MeterRefresh::of(&meter)->tickNow(MeterRefresh::mixerMeterPeriodMs);
        deliverPaints();
    }
};

TEST_F(MixerMeterTest, ZonesAndHeardColours) {
    // The order is left, right, then the held peaks of left and right. An amplitude of 0.1 is -20
    // dBFS, which fills 80 of the 120 points.
    reading = {0.1f, 1.0f, 0, 1.0f};
    showExposed(meter);
    tick();
    const auto heard = MixerMeterRules::bandGradient(true);
    const auto quiet = MixerMeterRules::bandGradient(false);
    // Left at −20 dBFS: the second zone fills up to two thirds (y 40 from the top); above is the well.
    EXPECT_TRUE(test::near(pixel(meter, 2, 45), heard.colors[2], 10)) << pixel(meter, 2, 45).name().toStdString();
    EXPECT_FALSE(test::near(pixel(meter, 2, 35), heard.colors[4], 30));
    // Right, full: red at the top under the hold line's lower part, yellow below.
    EXPECT_TRUE(test::near(pixel(meter, 8, 5), heard.colors[8], 10));
    // Read after the grabs above, which paint as well; taken earlier, the difference would be more
    // than one.
    const int before = meter.paintCount();
    meter.setHeard(false);
    deliverPaints();
    EXPECT_EQ(meter.paintCount(), before + 1) << "recoloured at once";
    EXPECT_TRUE(test::near(pixel(meter, 2, 45), quiet.colors[2], 10));
}

TEST_F(MixerMeterTest, IdenticalReadingsRepaintNothing) {
    reading = {0.5f, 0.5f, 0.6f, 0.6f};
    showExposed(meter);
    tick();
    const int start = meter.paintCount();
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(meter.paintCount(), start);
    reading.peakRight = 0.7f;
    tick();
    EXPECT_EQ(meter.paintCount(), start + 1);
    // Not-a-number is unequal even to itself, so a plain comparison would see a change at each
    // tick. Two ticks must cost one paint, the one for the change from real numbers.
    reading = {std::nanf(""), std::nanf(""), std::nanf(""), std::nanf("")};
    tick();
    tick();
    EXPECT_EQ(meter.paintCount(), start + 2) << "a reading that stays not-a-number is unchanged";
    meter.resize(12, 120);
    deliverPaints();
    EXPECT_EQ(meter.paintCount(), start + 3);
}

TEST_F(MixerMeterTest, SpeaksTheLouderSideAndShowsPeaksOnHover) {
    // The value speaks the louder of the two levels: 0.25 is about -12.0 dB. The held peaks, 0.5
    // and 0, appear only in the hover read-out, as -6.0 and minus infinity.
    reading = {0.0005f, 0.25f, 0.5f, 0};
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&meter);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Camera 1");
    EXPECT_EQ(element->text(QAccessible::Value), "-12.0");
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(meter.toolTip().toStdString(), MixerMeterRules::help("Camera 1"));

    QWidget window;
    // The window now owns the meter as its child, although the fixture holds it as a member.
    meter.setParent(&window);
    meter.move(20, 30);
    window.resize(60, 200);
    showExposed(window);
    EXPECT_EQ(meter.readout(), nullptr);
    // The positions are local, in the window and global. The meter sits at (20, 30), so its own
    // (5, 5) is the window's (25, 35).
    QEnterEvent enter(QPointF(5, 5), QPointF(25, 35), QPointF(25, 35));
    QApplication::sendEvent(&meter, &enter);
    // The read-out is made on the first hover and was null until then. Leaving hides it but keeps
    // it.
    ASSERT_NE(meter.readout(), nullptr);
    EXPECT_TRUE(meter.readout()->isVisible());
    EXPECT_EQ(meter.readout()->text().toStdString(), "-6.0 \u2212\u221E");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&meter, &leave);
    EXPECT_FALSE(meter.readout()->isVisible());
    // Takes the meter out before the window is destroyed. A QWidget deletes its children, and
    // deleting a member of the fixture would crash.
    meter.setParent(nullptr);
}

}  // namespace
