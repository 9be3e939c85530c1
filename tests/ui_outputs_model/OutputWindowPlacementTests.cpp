// The displays the settings offer for the Program window, and their changes passed on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Displays.h"
#include "WindowlessOutputWindow.h"
#include "ui/outputs/model/FakeDisplays.h"

namespace velmorant {
namespace {

using test::hdmi;
using test::laptop;

TEST(OutputWindowController, ListsTheDisplaysForTheSettings) {
    FakeDisplays screens({laptop(), hdmi()});
    test::WindowlessOutputWindow controller(screens);
    using Names = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(controller.displayNames(), (Names{{"eDP-1", "Built-in Panel"}, {"HDMI-1", "Acme Studio 24"}}));
    int changes = 0;
    auto screensChanged = controller.connectScreensChanged([&] { ++changes; });
    screens.unplug("HDMI-1");
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace velmorant
