// The T-bar over the real model and engine coordinator with two test-pattern inputs: a drag
// past halfway makes the second input Live in the switcher's published state, a drag that lets
// go before halfway runs back and changes nothing.
#include <gtest/gtest.h>

#include <QTest>

#include "SwitcherFixture.h"
#include "ViewTestSupport.h"
#include "ui/stage/TakeColumn.h"
#include "ui/switching/TBar.h"
#include "ui/switching/TransitionControls.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

class TBarEndToEndTest : public test::SwitcherFixture {
protected:
    /// The first input Live and a second one, "Cam 2", in Preview on a running switcher.
    Uuid monitorTwoInputs() {
        state->settings().monitorInputsWhenIdle.set(true);
        buildSwitching();
        state->services.forceSet(coordinator);
        const auto cam2 = save("Cam 2", second->info().id);
        coordinator->restartMonitor();
        EXPECT_TRUE(drainUntil([&] {
            return switcher() && switcher()->state().isClocked &&
                   state->switcher().liveID == SwitcherInputSetting::primaryID && state->switcher().previewID == cam2.id;
        }));
        return cam2.id;
    }
};

TEST_F(TBarEndToEndTest, ADragPastHalfwayTakesPreviewLiveAndOneBeforeHalfwayRunsBack) {
    const Uuid one = SwitcherInputSetting::primaryID;
    const Uuid cam2 = monitorTwoInputs();
    ASSERT_FALSE(HasFailure());

    QWidget window;
    auto* controls = new TransitionControls(*state, true, true, &window);
    controls->setGeometry(0, 0, 214, 240);
    window.resize(214, 240);
    window.show();
    QCoreApplication::processEvents();
    TBar* bar = controls->tbar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_TRUE(bar->isEnabled());
    const auto at = [&](double position) {
        return QPoint(int(std::lround(7 + position * (bar->width() - 14))), bar->height() / 2);
    };
    const auto drag = [&](double to) {
        QTest::mousePress(bar, Qt::LeftButton, {}, at(0));
        for (double p = 0.1; p < to; p += 0.1) QTest::mouseMove(bar, at(p));
        QTest::mouseMove(bar, at(to));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at(to));
    };

    drag(0.7);
    EXPECT_EQ(bar->position(), 0) << "the knob goes home at once";
    ASSERT_TRUE(drainUntil([&] { return state->switcher().liveID == cam2 && !state->switcher().isTransitioning; }));
    EXPECT_EQ(switcher()->state().liveID, cam2);

    QCoreApplication::processEvents();
    drag(0.3);
    ASSERT_TRUE(drainUntil([&] { return !switcher()->currentTransition(); }));
    EXPECT_EQ(switcher()->state().liveID, cam2) << "let go before halfway: back to Live as it was";
    EXPECT_EQ(switcher()->state().previewID, one);
}

TEST_F(TBarEndToEndTest, AColumnThatDropsTheTBarMidDragLetsTheTransitionGo) {
    const Uuid one = SwitcherInputSetting::primaryID;
    const Uuid cam2 = monitorTwoInputs();
    ASSERT_FALSE(HasFailure());

    TakeColumn column(*state, std::nullopt);
    column.resize(214, 600);
    column.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(column.variant(), 0);
    TBar* bar = column.transitions()->tbar();
    ASSERT_TRUE(bar && bar->isEnabled());
    const auto at = [&](double position) {
        return QPoint(int(std::lround(7 + position * (bar->width() - 14))), bar->height() / 2);
    };
    QTest::mousePress(bar, Qt::LeftButton, {}, at(0));
    for (double p = 0.1; p <= 0.4; p += 0.1) QTest::mouseMove(bar, at(p));
    ASSERT_TRUE(drainUntil([&] { return switcher()->currentTransition().has_value(); }));

    // The window shrinks under the held T-bar: the column takes the form without it, and the
    // held transition is let go (before halfway, so it runs back) instead of staying half-mixed.
    column.resize(214, column.transitionsHeight(false, true) + 8);
    EXPECT_EQ(column.variant(), 1);
    EXPECT_EQ(column.transitions()->tbar(), nullptr);
    ASSERT_TRUE(drainUntil([&] { return !switcher()->currentTransition(); }));
    EXPECT_EQ(switcher()->state().liveID, one);
    EXPECT_EQ(switcher()->state().previewID, cam2);
}

}  // namespace
}  // namespace velmorant
