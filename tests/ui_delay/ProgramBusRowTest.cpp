// The Program bus chips: a click on each kind of chip, and their look (the on-air red, the armed
// caution fill, symbols).
#include "ui/delay/ProgramBusRow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QVariantAnimation>

#include "DelayTestModel.h"
#include "app/AppServices.h"
#include "app/support/FakeServices.h"
#include "control/DeckCue.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/BandModelWatch.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

using test::DelayTestModel;
using S = ProgramSource;

struct BusRowTest : testing::Test {
    DelayTestModel m;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    test::ScopedAccessibility accessibility{{.reduceMotion = true}};
    BusRowTest() { m.state.services.forceSet(services); }
    ~BusRowTest() override { DeckCue::shared().reset(); }
};

TEST_F(BusRowTest, AClickOnTheChipOnProgramDoesNothing) {
    m.setDelay(ProgramDelayState::onAir(), 30);
    ProgramBusRow row(programBusFeed(m.state), false, false);
    row.show();
    BusButton* delay = row.chip(S::editedDelay);
    ASSERT_NE(delay, nullptr);
    EXPECT_TRUE(delay->isEnabled());
    services->clearCalls();
    QTest::mouseClick(delay, Qt::LeftButton);
    delay->click();
    EXPECT_TRUE(services->calls().empty());
    EXPECT_EQ(m.state.program().source, S::editedDelay);
    // Its help and value are read from the chip; it carries the selected state.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(delay);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), "Delay");
    EXPECT_EQ(a->text(QAccessible::Value), "On Program");
    EXPECT_TRUE(a->state().selected);
    EXPECT_EQ(delay->helpText(), "Delay is on Program.");
}

TEST_F(BusRowTest, DelayWhileBuildingTogglesTheCueAndInputWhileRunningArmsTheTake) {
    m.setSource(S::live);
    m.state.programDelay.mutate([](ProgramDelayStatus& s) { s.state = ProgramDelayState::hold(HoldReason::waitingForFrames); });
    ProgramBusRow row(programBusFeed(m.state), false, false);
    BusButton* delay = row.chip(S::editedDelay);
    EXPECT_EQ(delay->symbolName(), "hourglass");
    QTest::mouseClick(delay, Qt::LeftButton);
    EXPECT_TRUE(DeckCue::shared().delayCued());
    EXPECT_EQ(delay->symbolName(), "timer");
    EXPECT_EQ(delay->look().outline, Theme::program());
    EXPECT_EQ(m.state.program().source, S::live) << "the cue does not switch Program";
    QTest::mouseClick(delay, Qt::LeftButton);
    EXPECT_FALSE(DeckCue::shared().delayCued());

    m.setSource(S::editedDelay);
    m.setDelay(ProgramDelayState::onAir(), 30);
    QTest::mouseClick(row.chip(S::live), Qt::LeftButton);
    EXPECT_EQ(m.state.streamsModel.pendingProgramSource(), S::live);
    EXPECT_EQ(m.state.program().source, S::editedDelay);
    BusButton* input = row.chip(S::live);
    EXPECT_TRUE(input->model().isArmed);
    EXPECT_EQ(input->symbolName(), "exclamationmark.triangle.fill");
    EXPECT_EQ(input->helpText(), "Input is armed. Press Return to take it, Esc to cancel.");
}

QColor fillAt(BusButton* chip) {
    const QImage image = test::grabbed(*chip);
    return image.pixelColor(image.width() / 2, 3);
}

TEST_F(BusRowTest, OnAirRedArmedCautionWithBlackTextAndSymbolsOnlyWithoutColour) {
    m.setDelay(ProgramDelayState::onAir(), 30);
    m.setOnAir(true);
    ProgramBusRow row(programBusFeed(m.state), false, false);
    row.show();
    EXPECT_TRUE(test::near(fillAt(row.chip(S::editedDelay)), QColor(192, 0, 19)));
    EXPECT_EQ(row.chip(S::editedDelay)->symbolName(), "");

    m.state.streamsModel.pendingProgramSource.set(S::live);
    BusButton* input = row.chip(S::live);
    EXPECT_TRUE(test::near(fillAt(input), Theme::caution()));
    const QImage image = test::grabbed(*input);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += test::near(image.pixelColor(x, y), Qt::black, 40);
    EXPECT_GT(dark, 5) << "black label ink on the caution fill";

    accessibility.set({.reduceMotion = true, .differentiateWithoutColor = true});
    EXPECT_EQ(row.chip(S::editedDelay)->symbolName(), "dot.radiowaves.left.and.right");
    m.setOnAir(false);
    EXPECT_EQ(row.chip(S::editedDelay)->symbolName(), "checkmark");
}

TEST_F(BusRowTest, AProgramSwitchEasesTheChipsFillsAndWithReduceMotionRestylesAtOnce) {
    m.setDelay(ProgramDelayState::onAir(), 30);
    m.setOnAir(true);
    ProgramBusRow row(programBusFeed(m.state), false, false);
    row.setAttribute(Qt::WA_DontShowOnScreen);
    row.show();
    BusButton* delay = row.chip(S::editedDelay);
    BusButton* replay = row.chip(S::replay);
    const QColor red = delay->look().fill;
    ASSERT_TRUE(red.isValid());
    ASSERT_FALSE(replay->look().fill.isValid()) << "a chip off Program has the plain look";
    const QColor plainFace = replay->palette().color(QPalette::Button);

    accessibility.set({});
    m.setSource(S::replay);
    ASSERT_TRUE(replay->look().fill.isValid());
    for (BusButton* chip : {delay, replay}) {
        ASSERT_NE(chip->fillChange(), nullptr);
        EXPECT_EQ(chip->fillChange()->state(), QAbstractAnimation::Running);
        EXPECT_EQ(chip->fillChange()->duration(), 200);
        EXPECT_EQ(chip->fillChange()->easingCurve().type(), QEasingCurve::InOutQuad);
    }
    EXPECT_EQ(delay->shownFill(), red) << "the chip going off Program starts from its red";
    EXPECT_EQ(replay->shownFill(), plainFace) << "the chip coming on starts from the plain face";
    replay->fillChange()->setCurrentTime(100);
    EXPECT_NE(replay->shownFill(), plainFace);
    EXPECT_NE(replay->shownFill(), replay->look().fill);
    for (BusButton* chip : {delay, replay}) chip->fillChange()->setCurrentTime(chip->fillChange()->duration());
    EXPECT_EQ(replay->shownFill(), replay->look().fill);
    EXPECT_FALSE(delay->shownFill().isValid()) << "at its end the plain look, drawn with its border";

    accessibility.set({.reduceMotion = true});
    m.setSource(S::editedDelay);
    EXPECT_EQ(delay->shownFill(), delay->look().fill);
    EXPECT_FALSE(replay->shownFill().isValid());
    for (BusButton* chip : {delay, replay}) EXPECT_NE(chip->fillChange()->state(), QAbstractAnimation::Running);
}

TEST_F(BusRowTest, DelayOffLeavesThreeChipsAndTwoRowsStackTwoOverOne) {
    m.settings().programDelayEnabled.set(false);
    ProgramBusRow row(programBusFeed(m.state), false, true);
    row.show();
    const auto chips = row.chips();
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0]->source(), S::live);
    EXPECT_EQ(chips[0]->geometry().y(), chips[1]->geometry().y());
    EXPECT_GT(chips[2]->geometry().y(), chips[0]->geometry().y());
    EXPECT_EQ(chips[2]->geometry().x(), chips[0]->geometry().x()) << "leading-aligned";
    row.setTwoRows(false);
    row.adjustSize();
    for (BusButton* chip : row.chips()) EXPECT_EQ(chip->geometry().y(), chips[0]->geometry().y());
}

}  // namespace
}  // namespace velmorant
