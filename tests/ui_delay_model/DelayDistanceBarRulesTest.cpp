// The distance bar's measures against the largest value and where its fill and marks go, without
// widgets.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "ui/delay/model/DelayDistanceBarRules.h"
#include "ui/delay/model/DelayMetrics.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

TEST(DelayDistanceBar, MeasuresAgainstTheLargestValueWithRoomToSpare) {
    DelayMetrics m;
    m.delayAfterCutsSeconds = 20;
    m.safety = SafetyLevel::critical;
    DelayMetrics::Bar bar = m.bar();
    EXPECT_NEAR(bar.target, 1 / 1.15, 1e-9);  // 30 is the largest
    EXPECT_NEAR(bar.filled, 20 / 34.5, 1e-9);
    EXPECT_NEAR(bar.minimum, 15 / 34.5, 1e-9);
    EXPECT_EQ(bar.role, Theme::Role::onAir);
    m.safety = SafetyLevel::warning;
    EXPECT_EQ(m.bar().role, Theme::Role::caution);
    m.safety = SafetyLevel::off;
    EXPECT_EQ(m.bar().role, std::nullopt);
    m.build = DelayBuild{40, 30};  // building: secondary, whatever the level
    m.safety = SafetyLevel::critical;
    bar = m.bar();
    EXPECT_EQ(bar.role, std::nullopt);
    EXPECT_NEAR(bar.filled, 1 / 1.15, 1e-9);
    m = DelayMetrics{};
    m.programDelaySeconds = m.minimumSafetySeconds = 0;
    EXPECT_EQ(m.bar().target, 0);  // scale at least 1: no division by zero

    EXPECT_EQ(DelayDistanceBarRules::markX(0.5, 0), 0);
    EXPECT_EQ(DelayDistanceBarRules::markX(1, 260), 258);
    EXPECT_EQ(DelayDistanceBarRules::markX(std::nan(""), 260), 0);
    EXPECT_EQ(DelayDistanceBarRules::fillWidth(2, 260), 260);
    EXPECT_EQ(DelayDistanceBarRules::fillWidth(-1, 260), 0);
}

}  // namespace
}  // namespace velmorant
