// The Program window's follower over a placement without a window: what it does while the
// window's display is missing.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Displays.h"
#include "FollowerRecord.h"
#include "ModelTestSupport.h"
#include "WindowlessOutputWindow.h"
#include "app/OutputWindowFollower.h"
#include "settings/AppSettings.h"
#include "ui/outputs/model/FakeDisplays.h"

namespace velmorant {
namespace {

using test::hdmi;
using test::laptop;

struct FollowerFixture : test::FollowerRecord {
    test::FakeAppState state;
    FakeDisplays screens;
    test::WindowlessOutputWindow controller{screens};
    OutputWindowFollower follower{controller, state->settings(), hooks()};

    explicit FollowerFixture(std::vector<DisplayInfo> displays) : screens(std::move(displays)) {}

    bool showing() const { return controller.isShowing(); }
    /// The last report agrees with whether a window is open.
    bool reportedMatches() const { return FollowerRecord::reportedMatches(showing()); }
    void turn(bool on) {
        state->settings().showOutputWindow.set(on);
        follower.outputWindowChanged(false);
    }
};

TEST(OutputWindowFollower, TurningOffWhileTheDisplayIsMissingClosesNothing) {
    FollowerFixture f({laptop()});
    f.state->settings().outputDisplayID.set("HDMI-1");
    f.turn(true);
    EXPECT_FALSE(f.showing());
    f.turn(false);
    EXPECT_FALSE(f.showing());
    EXPECT_TRUE(f.reportedMatches());
    f.screens.plug(hdmi());
    EXPECT_FALSE(f.showing()) << "the setting is off";
}

}  // namespace
}  // namespace velmorant
