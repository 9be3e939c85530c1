// The Vazaro page's ranges of typed values, without widgets.
#include <limits>

#include <gtest/gtest.h>

#include "ui/settingsviews/model/ReplaySettingsRules.h"

namespace velmorant {
namespace {

// The names differ from inf and nan in RecordingSettingsRulesTest.cpp, which would clash if both
// files became one translation unit.
constexpr double infSetting = std::numeric_limits<double>::infinity();
constexpr double nanSetting = std::numeric_limits<double>::quiet_NaN();

TEST(ReplaySettingsTest, TypedValuesAreClampedToTheirRanges) {
    struct Case {
        double typed, delay, roll;
    };
    // The delay is held to 1 to 86400 and the roll to 0 to 600, so 900 is kept as a delay but cut
    // to 600 as a roll. NaN takes the lower bound.
    for (const Case& c : {Case{0, 1, 0}, Case{0.5, 1, 0.5}, Case{1.5, 1.5, 1.5}, Case{-3, 1, 0}, Case{900, 900, 600},
                          Case{100000, 86400, 600}, Case{infSetting, 86400, 600}, Case{-infSetting, 1, 0}, Case{nanSetting, 1, 0}}) {
        EXPECT_EQ(ReplaySettingsRules::clampedDelay(c.typed), c.delay) << c.typed;
        EXPECT_EQ(ReplaySettingsRules::clampedRoll(c.typed), c.roll) << c.typed;
    }
}

}  // namespace
}  // namespace velmorant
