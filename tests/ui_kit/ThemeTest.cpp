#include <gtest/gtest.h>

#include "ViewTestSupport.h"

#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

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
