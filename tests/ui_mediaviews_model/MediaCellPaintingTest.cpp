// The cells' HUD chip painted into a picture, and their names and details cut to their room.
#include <gtest/gtest.h>

#include <string>

#include <QImage>
#include <QPainter>

#include "MediaLibraryFixture.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SurfacePainting.h"
#include "ui/mediaviews/model/MediaCellElision.h"

namespace velmorant {
namespace {

using MediaBrowserTest = test::MediaLibraryFixture;

// Chip geometry and elision need no widget: the chip is painted into an image and the texts are
// measured with the app's fonts.
TEST_F(MediaBrowserTest, ChipsAndElision) {
    QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    // The returned rectangle is the text's grown on all sides: by 8 across and 4 down here, so 40
    // × 12 becomes 56 × 20, and by 6 and 2 with the flag set.
    EXPECT_EQ(paintHudChip(painter, QRectF(20, 20, 40, 12), false), QRectF(12, 16, 56, 20));
    EXPECT_EQ(paintHudChip(painter, QRectF(20, 20, 40, 12), true), QRectF(14, 18, 52, 16));
    painter.end();

    const std::string name = "HEAD" + std::string(10'000, 'x') + "TAIL";
    // Names are cut in the middle, so both the beginning and the ending stay readable.
    const QString shown = MediaCellPainting::elidedName(name, Fonts::callout(), 150);
    EXPECT_TRUE(shown.startsWith("HEAD"));
    EXPECT_TRUE(shown.endsWith("TAIL"));
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    // Details are cut at the end instead, because the duration comes first and must survive.
    const QString details = MediaCellPainting::elidedDetails("0:10 \u00B7 1920 \u00D7 1080" + std::string(500, 'y'),
                                                             Fonts::caption(), 120);
    EXPECT_TRUE(details.startsWith("0:10"));
    EXPECT_TRUE(details.endsWith(QChar(0x2026)));
}

}  // namespace
}  // namespace velmorant
