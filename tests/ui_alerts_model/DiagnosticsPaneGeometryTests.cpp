// The diagnostics pane's width class and the height its statistics area takes.
#include <gtest/gtest.h>

#include <tuple>

#include "ui/alerts/model/DiagnosticsPaneGeometry.h"

namespace velmorant {
namespace {

TEST(DiagnosticsPaneGeometryTest, WidthAndStatisticsHeight) {
    EXPECT_FALSE(DiagnosticsPaneGeometry::narrow(700));
    EXPECT_TRUE(DiagnosticsPaneGeometry::narrow(699));
    EXPECT_FALSE(DiagnosticsPaneGeometry::narrow(0));
    const std::tuple<double, double, double> cases[] = {
        {300, 1000, 150}, {600, 1000, 281.6}, {700, 1000, 336.6}, {1000, 200, 200}, {0, 260, 260}, {0, 1000, 360},
    };
    for (const auto& [pane, content, expected] : cases)
        EXPECT_NEAR(DiagnosticsPaneGeometry::statsAreaHeight(pane, content), expected, 1e-9) << pane << " " << content;
}

}  // namespace
}  // namespace velmorant
