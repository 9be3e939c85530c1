// The words of the confidence monitors' menu entries: a toggle per display, the output window's
// display disabled, and the close button only while a display shows the source.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/outputs/model/ConfidenceMenuRules.h"

namespace velmorant {
namespace {

TEST(ConfidenceMenu, WordsTheTogglesAndTheCloseButton) {
    const std::vector<ConfidenceDisplay> displays = {
        {"eDP-1", "Built-in Panel", true, false},
        {"HDMI-1", "Acme Studio 24", false, true},
        {"DP-2", "Contoso View", false, false},
    };
    const auto view = ConfidenceMenuRules::derive(ConfidenceSource::preview, displays,
                                                  {{"DP-2", ConfidenceSource::preview}, {"eDP-1", ConfidenceSource::live}});
    EXPECT_EQ(view.menuTitle, "Show Preview Full Screen On");
    EXPECT_EQ(view.toggles, (std::vector<ConfidenceMenuRules::Toggle>{
                                 {"eDP-1", "Built-in Panel (this display)", false, true},
                                 {"HDMI-1", "Acme Studio 24 — Output Window", false, false},
                                 {"DP-2", "Contoso View", true, true},
                             }));
    EXPECT_EQ(view.closeTitle, "Close Preview Full Screen");
    EXPECT_EQ(
        ConfidenceMenuRules::derive(ConfidenceSource::program, displays, {{"DP-2", ConfidenceSource::preview}}).closeTitle,
        std::nullopt)
        << "no close button while nothing shows the source";
}

}  // namespace
}  // namespace velmorant
