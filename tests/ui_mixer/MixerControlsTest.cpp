// The mixer's hand controls as widgets: drags and double-clicks with QTest, the assistive
// increase and decrease actions, and what they read aloud.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QAccessible>
#include <QTest>

#include "MixerTestSupport.h"
#include "ViewTestSupport.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/SoloButton.h"

using namespace velmorant;

namespace {

using test::act;
using test::drag;
using test::element;

// Gives the fader, the balance and the knob a read and a write function over a plain double, so
// what one gesture writes is the value the next one starts from. The tests then compare that
// double, and the texts the controls report, with fixed numbers. In this fixture `db` is that
// double and `writes` keeps the written values in order; both are declared before `fader`, so they
// exist before its functions can run and outlive it. Expected drag results depend on the widget's
// size, which sets what one point of movement is worth.
struct FaderTest : testing::Test {
    double db = 0;
    std::vector<double> writes;
    MixerFaderView fader{[this] { return db; },
                         [this](double value) {
                             db = value;
                             writes.push_back(value);
                         },
                         "Camera 1", {-60, 10}, 12};
    /// A travel of 100 points.
    FaderTest() { fader.resize(26, 112); }
};

TEST_F(FaderTest, DragsWriteFromTheStartOfTheDrag) {
    db = -7.3;
    QTest::mousePress(&fader, Qt::LeftButton, {}, {13, 50});
    // The press writes without any movement: −7.3 lands on −7.5, the nearest half dB.
    EXPECT_EQ(writes, std::vector<double>{-7.5}) << "a press writes the start, quantised";
    EXPECT_TRUE(fader.dragStart());
    QTest::mouseMove(&fader, {13, 60});
    QTest::mouseMove(&fader, {13, 70});
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, {13, 70});
    EXPECT_FALSE(fader.dragStart());
    // From the start position of −7.3 dB, not from the previous write.
    const double start = MixerFaderRules::position(-7.3);
    // The last move is 20 points below the press, so the expected value applies those 20 points
    // once, to the unrounded −7.3. Adding each move to the last written value would start from
    // −7.5 and round again at every move.
    EXPECT_DOUBLE_EQ(writes.back(), MixerFaderRules::dragged(start, 20, 100, {-60, 10}));

    db = 0;
    writes.clear();
    drag(fader, {13, 30}, {0, 65});
    // The scale is not even in dB: 65 of 100 points on an even scale over the 70 dB range would
    // end at −45.5.
    EXPECT_DOUBLE_EQ(db, -51.5);
    drag(fader, {13, 30}, {0, 400});
    // This drag starts at the −51.5 left by the one before and runs far past the bottom, so the
    // range's lower end stops it.
    EXPECT_DOUBLE_EQ(db, -60);
}

TEST_F(FaderTest, DoubleClickWritesZeroEvenBelowTheRange) {
    // Zero lies above this fader's top of −10, so a reset that was clamped to the range would give
    // −10 here.
    MixerFaderView low{[this] { return db; }, [this](double value) { db = value; }, "Bus", {-60, -10}, 12};
    low.resize(26, 112);
    db = -30;
    QTest::mouseDClick(&low, Qt::LeftButton, {}, {13, 50});
    EXPECT_DOUBLE_EQ(db, 0);
}

TEST_F(FaderTest, AssistiveStepsAndTexts) {
    db = -60;
    act(fader, QAccessibleActionInterface::increaseAction());
    // Up from the bottom is a jump of 2 dB, while the decrease from −58.5 further down moves by 1
    // dB, to −59.5.
    EXPECT_DOUBLE_EQ(db, -58);
    db = 9.5;
    act(fader, QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(db, 10);
    db = -59;
    act(fader, QAccessibleActionInterface::decreaseAction());
    EXPECT_DOUBLE_EQ(db, -60);
    db = -58.5;
    act(fader, QAccessibleActionInterface::decreaseAction());
    EXPECT_DOUBLE_EQ(db, -59.5);

    db = -7.5;
    fader.refresh();
    QAccessibleInterface* fade = element(fader);
    EXPECT_EQ(fade->text(QAccessible::Name), "Level for Camera 1");
    EXPECT_EQ(fade->text(QAccessible::Value).toStdString(), "\u22127.5 dB");
    EXPECT_EQ(fader.toolTip().toStdString(), "Camera 1: \u22127.5 dB. Drag to change, double-click for 0 dB.");
    ASSERT_NE(fade->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(fade->valueInterface()->currentValue().toDouble(), -7.5);
    db = std::nan("");
    // No refresh() precedes this check, so the value text has to come from the read function at
    // the moment it is asked for. NaN reads as silence.
    EXPECT_EQ(fade->text(QAccessible::Value).toStdString(), "\u2212\u221E");
    fader.grab();  // draws at the bottom without a fault
}

TEST(MixerBalanceTest, DragsSnapAndDoubleClickCentres) {
    double balance = 0;
    MixerBalanceView view{[&] { return balance; }, [&](double value) { balance = value; }, "Camera 1"};
    view.resize(108, 12);  // a travel of 100 points
    drag(view, {54, 6}, {1, 0});
    // The range from −1 to 1 spreads over 100 points, so one point is 0.02, too little to leave
    // the centre.
    EXPECT_DOUBLE_EQ(balance, 0) << "within the centre detent";
    drag(view, {54, 6}, {-13, 0});
    // 13 points at 0.02 each, counted from the 0 that the first drag left.
    EXPECT_DOUBLE_EQ(balance, -0.26);
    drag(view, {54, 6}, {500, 0});
    EXPECT_DOUBLE_EQ(balance, 1);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, {54, 6});
    EXPECT_DOUBLE_EQ(balance, 0);
    act(view, QAccessibleActionInterface::decreaseAction());
    EXPECT_NEAR(balance, -0.1, 1e-12);
    balance = -0.25;
    view.refresh();
    EXPECT_EQ(element(view)->text(QAccessible::Name), "Balance for Camera 1");
    EXPECT_EQ(element(view)->text(QAccessible::Value), "L 25");
    EXPECT_EQ(view.toolTip(), "Balance L 25. Drag left or right, double-click to centre.");
    balance = std::nan("");
    // NaN reads as the far left end, not as the centre.
    EXPECT_EQ(element(view)->text(QAccessible::Value), "L 100");
}

TEST(MixerKnobTest, DragsUpRaiseAndDoubleClickGivesEightyPercent) {
    double value = 0.2;
    MixerKnobView knob{[&] { return value; }, [&](double v) { value = v; }, "Send A"};
    drag(knob, {10, 10}, {0, -60});
    // 60 points up add 0.5, so the knob's full range takes 120 points, and the next drag of 200
    // overshoots and stops at 1.
    EXPECT_DOUBLE_EQ(value, 0.7);
    drag(knob, {10, 10}, {0, -200});
    EXPECT_DOUBLE_EQ(value, 1);
    QTest::mouseDClick(&knob, Qt::LeftButton, {}, {10, 10});
    EXPECT_DOUBLE_EQ(value, 0.8);
    // Outside the circle, in the frame's corner: not the knob.
    QTest::mousePress(&knob, Qt::LeftButton, {}, {1, 1});
    EXPECT_FALSE(knob.dragStart());
    EXPECT_DOUBLE_EQ(value, 0.8);
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, {1, 1});
    value = 0.805;
    knob.refresh();
    EXPECT_EQ(element(knob)->text(QAccessible::Name), "Send A");
    // 80.5 is rounded up for the text only: the increase below starts from 0.805, not 0.81, and
    // adds 0.05.
    EXPECT_EQ(element(knob)->text(QAccessible::Value), "81 %");
    EXPECT_EQ(knob.toolTip(), "Send A: 81 %. Drag up or down, double-click for 80 %.");
    act(knob, QAccessibleActionInterface::increaseAction());
    EXPECT_NEAR(value, 0.855, 1e-12);
    value = std::numeric_limits<double>::infinity();
    EXPECT_EQ(element(knob)->text(QAccessible::Value), "100 %");
}

TEST(MixerSquareButtonTest, ReadsItsStateAndRunsItsAction) {
    int clicks = 0;
    MixerSquareButton button{{"M", {}}, Theme::onAir(), "Mute Camera 1", "Mute this input", [&] { ++clicks; }};
    EXPECT_EQ(element(button)->text(QAccessible::Name), "Mute Camera 1");
    EXPECT_EQ(element(button)->text(QAccessible::Value), "Off");
    EXPECT_EQ(button.toolTip(), "Mute this input");
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    button.setOn(true);
    EXPECT_EQ(element(button)->text(QAccessible::Value), "On");
    // On: black content on the button's colour.
    const QImage image = test::grabbed(button);
    // This pixel is close to the corner, clear of the letter, so it shows the plain fill.
    EXPECT_TRUE(test::near(image.pixelColor(3, 3), Theme::onAir(), 30)) << image.pixelColor(3, 3).name().toStdString();
    bool black = false;
    // The letter's exact pixels depend on the font, so one nearly black pixel anywhere in this 10
    // by 10 area is enough.
    for (int x = 5; x < 15; ++x)
        for (int y = 4; y < 14; ++y) black = black || test::near(image.pixelColor(x, y), Qt::black, 40);
    EXPECT_TRUE(black);
    EXPECT_EQ(SoloButton::colour(), Theme::marker());
}

}  // namespace
