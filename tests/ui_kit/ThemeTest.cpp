#include <gtest/gtest.h>

#include "ViewTestSupport.h"

#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

TEST(AccessibilitySettings, EnvironmentVariablesForceTheValues) {
    setenv("VELMORANT_REDUCE_MOTION", "1", 1);
    setenv("VELMORANT_INCREASE_CONTRAST", "true", 1);
    setenv("VELMORANT_APPEARANCE", "light", 1);
    const auto values = AccessibilitySettings::fromEnvironment();
    unsetenv("VELMORANT_REDUCE_MOTION");
    unsetenv("VELMORANT_INCREASE_CONTRAST");
    unsetenv("VELMORANT_APPEARANCE");
    EXPECT_TRUE(values.reduceMotion);
    EXPECT_TRUE(values.increaseContrast);
    EXPECT_FALSE(values.reduceTransparency);
    EXPECT_FALSE(values.differentiateWithoutColor);
    EXPECT_EQ(values.appearance, ColorScheme::light);
    EXPECT_FALSE(AccessibilitySettings::fromEnvironment().reduceMotion);
}

TEST(InkWhenEnabled, OnlyTheEnabledTextTakesTheInk) {
    QWidget label;
    const QColor dimmed = label.palette().color(QPalette::Disabled, QPalette::WindowText);
    applyInkWhenEnabled(&label, hex24(0x1C6E30));
    EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText), hex24(0x1C6E30));
    EXPECT_EQ(label.palette().color(QPalette::Disabled, QPalette::WindowText), dimmed);
    AccessibilityHeading heading("Recording");
    EXPECT_EQ(heading.accessibleName(), "Recording");
    EXPECT_EQ(heading.size(), QSize(1, 1));
}

}  // namespace
}  // namespace velmorant
