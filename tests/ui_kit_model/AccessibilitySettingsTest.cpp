// The accessibility settings a test run forces through the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/kit/model/AccessibilitySettings.h"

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

}  // namespace
}  // namespace velmorant
