/*
 * Checks that a dot icon is drawn once for a text and then reused, and that a text which can't be
 * read as a colour still gives a dot, in the marker colour. Icons are told apart by their
 * cacheKey, and cache sizes are compared before and after a call, never with a fixed total.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include "ModelTestSupport.h"
#include "ui/editpoints/model/MarkDot.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

TEST(MarkDot, keepsOneIconPerTextAndDrawsUnreadableTextsInTheMarkerColour) {
    const QIcon red = MarkDot::image("#FF3B30");
    EXPECT_EQ(MarkDot::image("#FF3B30").cacheKey(), red.cacheKey());
    // The text is the key as passed: another case is another entry.
    const int before = MarkDot::cacheSize();
    const QIcon lower = MarkDot::image("#ff3b30");
    EXPECT_NE(lower.cacheKey(), red.cacheKey());
    EXPECT_EQ(MarkDot::cacheSize(), before + 1);
    EXPECT_EQ(MarkDot::image("#ff3b30").cacheKey(), lower.cacheKey());

    struct Case {
        const char* hex;
        QColor colour;
    };
    for (const Case& c : {Case{"#FF3B30", QColor(255, 59, 48)}, Case{"#34C759", QColor(0x34, 0xC7, 0x59)},
                          Case{"#GG0000", Theme::marker()}, Case{"", Theme::marker()}, Case{"0x34C759", Theme::marker()}}) {
        // The centre is worked out from the image's own size, which can differ from the 8 x 8
        // asked for on a scaled display.
        const QImage dot = MarkDot::image(c.hex).pixmap(QSize(8, 8)).toImage();
        ASSERT_FALSE(dot.isNull()) << c.hex;
        const QColor centre = dot.pixelColor(dot.width() / 2, dot.height() / 2);
        EXPECT_TRUE(test::near(centre, c.colour)) << c.hex << " " << centre.name().toStdString();
        // Round: the corners stay clear.
        EXPECT_LT(dot.pixelColor(0, 0).alpha(), 64) << c.hex;
    }
    // The loop has already drawn this text, so the fallback dot must come from the cache too.
    const int size = MarkDot::cacheSize();
    MarkDot::image("#GG0000");
    EXPECT_EQ(MarkDot::cacheSize(), size);
}

}  // namespace
}  // namespace velmorant
