// The Input page's row texts, without widgets.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "capture/CaptureDeviceManager.h"
#include "ui/settingsviews/model/CaptureSettingsRules.h"

namespace velmorant {
namespace {

// Pins the exact text the Input page's rules return for the input count, the buffer seconds and
// the two driver rows. The functions are called directly on literal values, so a change in
// wording, spacing or punctuation fails here.
TEST(CaptureSettingsTest, TextsOfTheRows) {
    EXPECT_EQ(CaptureSettingsRules::inputsText(0), "None");
    EXPECT_EQ(CaptureSettingsRules::inputsText(3), "3 of 8");
    EXPECT_EQ(CaptureSettingsRules::inputsText(8), "8 of 8");
    const std::vector<std::pair<double, std::string>> seconds{{0.25, "0.25 s"}, {0.5, "0.5 s"}, {1, "1 s"},
                                                               {1.5, "1.5 s"},  {2, "2 s"},     {3, "3 s"}};
    // Trailing zeros are dropped: 1 gives "1 s", while 0.25 keeps both decimals.
    for (const auto& [value, text] : seconds) EXPECT_EQ(CaptureSettingsRules::secondsLabel(value), text);

    EXPECT_EQ(CaptureSettingsRules::blackmagicText({false, "12.1"}), "Not installed");
    EXPECT_EQ(CaptureSettingsRules::blackmagicText({true, "12.1"}), "Installed \u00b7 API 12.1");
    // An empty version leaves the prefix and its trailing space as they are.
    EXPECT_EQ(CaptureSettingsRules::blackmagicText({true, ""}), "Installed \u00b7 API ");
    EXPECT_EQ(CaptureSettingsRules::ajaText({}), "\u2014");
    // An available provider reads the same as an empty list; just an unavailable one's reason is
    // shown.
    EXPECT_EQ(CaptureSettingsRules::ajaText({{CaptureManufacturer::aja, ProviderAvailability::available()}}), "\u2014");
    EXPECT_EQ(CaptureSettingsRules::ajaText({{CaptureManufacturer::aja, ProviderAvailability::unavailable("No AJA driver")}}),
              "No AJA driver");
    // Another manufacturer's reason must not appear in the AJA row.
    EXPECT_EQ(CaptureSettingsRules::ajaText({{CaptureManufacturer::blackmagic, ProviderAvailability::unavailable("x")}}),
              "\u2014");
}

}  // namespace
}  // namespace velmorant
