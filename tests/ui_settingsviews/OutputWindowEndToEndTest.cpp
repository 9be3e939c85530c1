// The Output Window over the real model, engine coordinator and window controller, on displays a
// test plugs in and pulls out: it opens on its chosen display at launch, closes when that display
// goes, comes back with it, and the Outputs page's switch closes it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include "CoordinatorFixture.h"
#include "OutputPageWorld.h"
#include "ViewTestSupport.h"
#include "ui/outputs/FakeScreenDirectory.h"
#include "ui/outputs/OutputWindowController.h"
#include "ui/settingsviews/OutputSettings.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// Checks the Output Window's life from launch to dismissal, with the real controller on two
// made-up displays. The constructor stores the switch and the display before build(), so the
// window is already open when a test starts. Tests then plug and unplug displays, press Esc or
// click the page's switch, and compare the window, the stored setting, the model's showing flag
// and the alerts. These follow at once, so nothing here waits.
DisplayInfo panel() { return {"eDP-1", "Built-in Panel", QRect(0, 0, 1600, 900), true}; }
// Starts at x 1600, where the 1600 wide panel ends, so the two displays lie side by side without
// overlapping.
DisplayInfo studio() { return {"HDMI-1", "Acme Studio 24", QRect(1600, 0, 1920, 1080), false}; }

class OutputWindowEndToEnd : public test::CoordinatorFixture {
protected:
    OutputWindowEndToEnd() {
        controller = std::make_shared<OutputWindowController>(state->programFrameStore, screens);
        // The coordinator built below gets the same controller that the tests look into.
        outputWindow = controller;
        state->settings().showOutputWindow.set(true);
        state->settings().outputDisplayID.set("HDMI-1");
        build();
        state->services.forceSet(coordinator);
    }
    ~OutputWindowEndToEnd() override {
        // The window goes before the displays it is on.
        state->services.forceSet(nullptr);
        coordinator.reset();
        // Both pointers refer to one controller, so it cannot go until both are reset.
        outputWindow.reset();
        controller.reset();
    }
    std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        // Keeps just the alerts about this window, so others raised by the engine cannot upset the
        // comparisons.
        for (const auto& alert : state->alertsModel.alerts())
            if (alert.title.rfind("Output Window", 0) == 0) titles.push_back(alert.title);
        return titles;
    }

    FakeScreenDirectory screens{{panel(), studio()}};
    std::shared_ptr<OutputWindowController> controller;
};

TEST_F(OutputWindowEndToEnd, FollowsItsDisplayOutAndBackIn) {
    ASSERT_NE(controller->window(), nullptr) << "opened at launch on its own display";
    EXPECT_EQ(controller->windowDisplayID(), "HDMI-1");
    EXPECT_TRUE(state->program().outputWindowShowing);
    EXPECT_TRUE(alertTitles().empty());

    screens.unplug("HDMI-1");
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_FALSE(state->program().outputWindowShowing);
    EXPECT_TRUE(state->settings().showOutputWindow()) << "the setting stays on";
    EXPECT_EQ(alertTitles(), (std::vector<std::string>{"Output Window closed"}));

    // The setting stayed on and still names HDMI-1, which is why plugging that display in is
    // enough to reopen the window.
    screens.plug(studio());
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_EQ(controller->windowDisplayID(), "HDMI-1");
    EXPECT_TRUE(state->program().outputWindowShowing);
    EXPECT_EQ(alertTitles(), (std::vector<std::string>{"Output Window closed", "Output Window is back"}));
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "Program is full screen on Acme Studio 24 again.");
}

TEST_F(OutputWindowEndToEnd, EscInTheWindowTurnsItOffForGood) {
    ASSERT_NE(controller->window(), nullptr);
    // Unlike a lost display, Esc also turns the stored setting off, and so the display's return
    // opens nothing.
    QTest::keyClick(controller->window(), Qt::Key_Escape);
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_FALSE(state->settings().showOutputWindow());
    EXPECT_FALSE(state->program().outputWindowShowing);
    screens.unplug("HDMI-1");
    screens.plug(studio());
    EXPECT_EQ(controller->window(), nullptr) << "no reopen after a dismissal";
    // No alert either: the operator closed the window and needs no notice.
    EXPECT_TRUE(alertTitles().empty());
}

TEST_F(OutputWindowEndToEnd, TheOutputsPageSwitchClosesAndReopensIt) {
    test::OutputPageWorld world;
    SettingsPageEnvironment environment = world.environment();
    // The fixture owns the directory, so the shared pointer has a deleter that does nothing. Page
    // and controller thus see the same displays.
    environment.screens = std::shared_ptr<ScreenDirectory>(&screens, [](ScreenDirectory*) {});
    OutputSettings page(*state, state->settings(), *state, *state, *state, environment);
    page.show();
    ASSERT_TRUE(page.outputWindowToggle()->isChecked());
    page.outputWindowToggle()->click();
    EXPECT_FALSE(state->settings().showOutputWindow());
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_FALSE(state->program().outputWindowShowing);
    page.outputWindowToggle()->click();
    ASSERT_NE(controller->window(), nullptr);
    // The switch does not touch the stored display, so the window reopens where it was.
    EXPECT_EQ(controller->windowDisplayID(), "HDMI-1");
    EXPECT_TRUE(state->program().outputWindowShowing);
}

}  // namespace
}  // namespace velmorant
