// Which display the full-screen Program window opens on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Displays.h"
#include "ui/outputs/model/OutputDisplay.h"

namespace velmorant {
namespace {

using test::dp;
using test::hdmi;
using test::laptop;

TEST(OutputWindowController, ChoosesTheDisplay) {
    DisplayInfo zeroSize = dp();
    zeroSize.geometry = QRect(3520, 0, 0, 0);
    struct Case {
        const char* what;
        std::vector<DisplayInfo> displays;
        std::optional<std::string> id;
        bool mayUseMain;
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        {"one display, not allowed", {laptop()}, std::nullopt, false, std::nullopt},
        {"one display, allowed", {laptop()}, std::nullopt, true, "eDP-1"},
        {"three displays: the last", {laptop(), hdmi(), dp()}, std::nullopt, false, "DP-2"},
        {"a stored display", {laptop(), hdmi(), dp()}, "HDMI-1", false, "HDMI-1"},
        {"the main display by id", {laptop(), hdmi()}, "eDP-1", false, "eDP-1"},
        {"a stored display not connected", {laptop()}, "HDMI-1", true, std::nullopt},
        {"no displays", {}, std::nullopt, true, std::nullopt},
        {"a zero-size display is passed over", {laptop(), hdmi(), zeroSize}, std::nullopt, false, "HDMI-1"},
        {"a zero-size display by id", {laptop(), zeroSize}, "DP-2", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto chosen = chooseOutputDisplay(c.displays, c.id, c.mayUseMain);
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.chosen);
    }
}

}  // namespace
}  // namespace velmorant
