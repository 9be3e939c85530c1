// The Program window follows its setting and the displays: it waits for a missing display, closes
// when its display goes, comes back with it, and Esc turns the setting off for good.
#include <gtest/gtest.h>

#include <QTest>

#include "OutputsTestSupport.h"
#include "ViewTestSupport.h"
#include "ui_outputs_model/FollowerRecord.h"
#include "app/OutputWindowFollower.h"
#include "ui/outputs/OutputWindowController.h"

namespace velmorant {
namespace {

using test::Alert;
using test::hdmi;
using test::laptop;

// Joins the settings, the fake displays, a real window controller and the follower, while the base
// records the alerts and the reported state that the follower sends through its hooks. A test
// changes the setting and then tells the follower by hand, whereas display changes and Esc reach
// it without such a call. The order of the members matters: the controller needs the state and the
// screens, and the follower needs the controller, so each is built after what it uses and
// destroyed before it. The last test uses the hooks that write to the model instead of the record.
struct FollowerFixture : test::FollowerRecord {
    test::FakeAppState state;
    FakeScreenDirectory screens;
    OutputWindowController controller{state->programFrameStore, screens};
    OutputWindowFollower follower{controller, state->settings(), hooks()};

    explicit FollowerFixture(std::vector<DisplayInfo> displays) : screens(std::move(displays)) {}

    bool showing() const { return controller.window() != nullptr; }
    /// The last report agrees with whether a window exists.
    bool reportedMatches() const { return FollowerRecord::reportedMatches(showing()); }
    void turn(bool on) {
        // The setting has to be written before the follower is told, since the follower acts on
        // its value. The false says that this is a change by the operator, not the launch.
        state->settings().showOutputWindow.set(on);
        follower.outputWindowChanged(false);
    }
};

TEST(OutputWindowFollower, AtLaunchTheOnlyDisplayIsNotTakenUntilTheOperatorAsks) {
    FollowerFixture f({laptop()});
    f.state->settings().showOutputWindow.set(true);
    // The true marks the launch. A window that the stored setting asks for may not cover the only
    // display then, so the follower waits and warns instead.
    f.follower.outputWindowChanged(true);
    EXPECT_FALSE(f.showing());
    EXPECT_TRUE(f.reportedMatches());
    ASSERT_EQ(f.alerts.size(), 1u);
    EXPECT_EQ(f.alerts[0], (Alert{OperatorAlert::Severity::warning, "Output Window not shown",
                                  "Its display is not connected. It opens there when the display is back."}));

    f.turn(false);
    EXPECT_FALSE(f.showing());
    EXPECT_TRUE(f.reportedMatches());
    // The displays and the setting are the same as at launch, and only the argument differs. This
    // time the window opens, and the alert count stays at one because neither turning off nor a
    // successful opening is announced.
    f.turn(true);
    ASSERT_TRUE(f.showing()) << "asked for again, it takes the only display";
    EXPECT_EQ(f.controller.windowDisplayID(), "eDP-1");
    EXPECT_TRUE(f.reportedMatches());
    EXPECT_EQ(f.alerts.size(), 1u);
}

TEST(OutputWindowFollower, FollowsItsDisplayOutAndBackIn) {
    FollowerFixture f({laptop(), hdmi()});
    f.state->settings().outputDisplayID.set("HDMI-1");
    f.turn(true);
    ASSERT_TRUE(f.showing());

    // The new display would be the default place for Program, being the last secondary one. The
    // window stays because the setting names HDMI-1.
    f.screens.plug(test::dp());
    EXPECT_TRUE(f.showing()) << "a change that keeps its display changes nothing";
    EXPECT_EQ(f.controller.windowDisplayID(), "HDMI-1");
    EXPECT_TRUE(f.reportedMatches());
    EXPECT_TRUE(f.alerts.empty());

    // DP-2 is connected at this moment and still is not taken. The setting stays on, which is what
    // lets the window return later.
    f.screens.unplug("HDMI-1");
    EXPECT_FALSE(f.showing());
    EXPECT_TRUE(f.reportedMatches());
    EXPECT_TRUE(f.state->settings().showOutputWindow()) << "the setting stays on";
    ASSERT_EQ(f.alerts.size(), 1u);
    EXPECT_EQ(f.alerts[0], (Alert{OperatorAlert::Severity::warning, "Output Window closed",
                                  "Its display was disconnected. It opens again when the display is back."}));

    // Another display change while waiting must not repeat the warning. Alerts mark only the
    // moments when the window closes or comes back.
    f.screens.unplug("DP-2");
    EXPECT_FALSE(f.showing()) << "another display does not stand in for the chosen one";
    EXPECT_EQ(f.alerts.size(), 1u) << "nothing is said while it waits";

    // The chosen display is the one thing the follower waits for, so plugging it in is enough,
    // without a call to the follower.
    f.screens.plug(hdmi());
    ASSERT_TRUE(f.showing());
    EXPECT_TRUE(f.reportedMatches());
    ASSERT_EQ(f.alerts.size(), 2u);
    EXPECT_EQ(f.alerts[1], (Alert{OperatorAlert::Severity::info, "Output Window is back",
                                  "Program is full screen on Acme Studio 24 again."}));
}

TEST(OutputWindowFollower, EscTurnsTheSettingOffForGood) {
    FollowerFixture f({laptop(), hdmi()});
    f.turn(true);
    ASSERT_TRUE(f.showing());
    // The key press passes from the window through the controller to the follower, which then
    // writes the setting.
    QTest::keyClick(f.controller.window(), Qt::Key_Escape);
    EXPECT_FALSE(f.showing());
    EXPECT_FALSE(f.state->settings().showOutputWindow());
    EXPECT_TRUE(f.reportedMatches());

    // The same two steps reopened the window in the test before. Here the setting is off, so they
    // do nothing, and the operator's own closing raises no alert either.
    f.screens.unplug("HDMI-1");
    f.screens.plug(hdmi());
    EXPECT_FALSE(f.showing()) << "no reopen after a dismissal";
    EXPECT_TRUE(f.alerts.empty());
}

TEST(OutputWindowFollower, WritesTheModelsAlertsAndFlag) {
    test::FakeAppState state;
    FakeScreenDirectory screens({laptop(), hdmi()});
    OutputWindowController controller(state->programFrameStore, screens);
    // These hooks write to the application state, so the flag and the alert are read from the
    // model below.
    OutputWindowFollower follower(controller, state->settings(), OutputWindowFollower::Hooks::forModel(*state));
    state->settings().showOutputWindow.set(true);
    follower.outputWindowChanged(false);
    EXPECT_TRUE(state->program().outputWindowShowing);
    screens.unplug("HDMI-1");
    EXPECT_FALSE(state->program().outputWindowShowing);
    // The list must hold something before back() may be called on it, so this check has to stop
    // the test.
    ASSERT_FALSE(state->alertsModel.alerts().empty());
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Output Window closed");
}

}  // namespace
}  // namespace velmorant
