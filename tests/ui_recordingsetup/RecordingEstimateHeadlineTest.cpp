// The time-left headline's view: its spoken title and the destructive icon's ink.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QLabel>

#include "Estimates.h"
#include "ViewTestSupport.h"
#include "ui/kit/model/Theme.h"
#include "ui/recordingsetup/RecordingEstimateHeadline.h"

namespace velmorant {
namespace {

using test::lasting;

TEST(RecordingEstimateHeadline, SpeaksTheSpokenHeadlineAndDrawsTheDestructiveIcon) {
    RecordingEstimateHeadlineView view;
    RecordingEstimateHeadline in;
    in.estimate = lasting(7500);
    view.setHeadline(in);
    EXPECT_EQ(view.titleLabel()->text(), "About 2 h 5 min of recording");
    EXPECT_EQ(view.titleLabel()->accessibleName(), "About 2 hours 5 minutes of recording");
    EXPECT_TRUE(view.iconLabel()->isHidden());
    // Assistive tools read the headline as a heading, by its spoken words.
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(view.titleLabel());
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), "About 2 hours 5 minutes of recording");

    in.estimate = lasting(300);
    view.setHeadline(in);
    ASSERT_FALSE(view.iconLabel()->isHidden());
    const QImage icon = view.iconLabel()->pixmap().toImage();
    ASSERT_FALSE(icon.isNull());
    // The glyph's ink is the destructive role's.
    const QColor ink = Theme::inkColor(Theme::Role::destructive, colorSchemeOf(&view));
    bool found = false;
    for (int y = 0; y < icon.height() && !found; ++y)
        for (int x = 0; x < icon.width() && !found; ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            found = pixel.alpha() == 255 && test::near(pixel, ink, 24);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(view.titleLabel()->palette().color(QPalette::WindowText), ink);
}

}  // namespace
}  // namespace velmorant
