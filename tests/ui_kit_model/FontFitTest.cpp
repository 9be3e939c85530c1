/*
 * Measures text with real font metrics to check how a font is shrunk or a text is wrapped until it
 * fits a width or a height. Rooms are derived from the measured width of the same text, so the
 * cases don't depend on the exact metrics of the installed font. The least scale bounds the
 * shrinking: when even that size is too large, the answer stays at about that size and the text
 * overflows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

#include "ui/kit/model/FontFit.h"
#include "ui/kit/model/Fonts.h"

namespace velmorant {
namespace {

// A QFont sized in pixels reports a point size of -1, so the pixel size is used then. Dividing two
// results makes sense when both fonts use the same unit.
qreal sizeOf(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); }

// Setting the pixel size replaces the 12 points given first, which leads the tests through the
// pixel branch.
QFont pixelFont(int pixels) {
    QFont font = Fonts::text(12, QFont::DemiBold);
    font.setPixelSize(pixels);
    return font;
}

TEST(FontFit, ShrinksToTheLargestSizeThatFitsAndNeverBelowTheLeast) {
    const QString text = "Program Sound Gaps 1,234";
    struct Case {
        const char* name;
        QFont font;
        double roomOfNatural;  // the room as a share of the text's natural advance
        double leastScale;
        double smallestScale, largestScale;  // the answer's size as a share of the font's
        bool fits;
    };
    // Pixel sizes are whole numbers, which explains the lower bound of 0.76: 0.8 of 26 is 20.8,
    // and 20 / 26 is about 0.769.
    const Case cases[] = {
        {"fits already, points", Fonts::text(20, QFont::DemiBold), 1.05, 0.8, 1.0, 1.0, true},
        {"fits already, pixels", pixelFont(26), 1.05, 0.8, 1.0, 1.0, true},
        {"a little too long, points", Fonts::text(20, QFont::DemiBold), 0.9, 0.8, 0.8, 0.95, true},
        {"a little too long, pixels", pixelFont(26), 0.9, 0.8, 0.8, 0.95, true},
        {"far too long, points", Fonts::text(20, QFont::DemiBold), 0.5, 0.8, 0.8, 0.8, false},
        {"far too long, pixels", pixelFont(26), 0.5, 0.8, 0.76, 0.8, false},
        {"another least size", Fonts::text(20, QFont::DemiBold), 0.5, 0.6, 0.6, 0.6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int room = int(std::floor(QFontMetricsF(c.font).horizontalAdvance(text) * c.roomOfNatural));
        const QFont fitted = FontFit::shrunkToFit(c.font, text, room, c.leastScale);
        const double scale = sizeOf(fitted) / sizeOf(c.font);
        EXPECT_GE(scale, c.smallestScale - 1e-9);
        EXPECT_LE(scale, c.largestScale + 1e-9);
        // Both directions matter: a row that cannot fit must still be too wide at the least size,
        // or shrinking went past the limit.
        EXPECT_EQ(QFontMetricsF(fitted).horizontalAdvance(text) <= room, c.fits);
        EXPECT_EQ(fitted.weight(), c.font.weight()) << "only the size changes";
        EXPECT_EQ(fitted.family(), c.font.family());
    }
}

TEST(FontFit, TakesTheLargestFittingSizeNotTheLeast) {
    const QFont font = Fonts::text(20, QFont::DemiBold);
    const QString text = "00:01:23;45";
    const double natural = QFontMetricsF(font).horizontalAdvance(text);
    const int room = int(std::floor(natural * 0.93));
    const QFont fitted = FontFit::shrunkToFit(font, text, room, 0.8);
    ASSERT_LE(QFontMetricsF(fitted).horizontalAdvance(text), room);
    QFont larger = font;
    // Adds 0.4 points to the answer. A search that jumped straight to the least size, 16 points,
    // would fail here, since 16.4 points still fit in 93 percent of the width at 20.
    larger.setPointSizeF(fitted.pointSizeF() + font.pointSizeF() * 0.02);
    EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(text), room) << "a size two hundredths larger would not fit";
}

TEST(FontFit, BreaksBetweenWordsOntoFewLinesBeforeItShrinks) {
    const QFont font = Fonts::text(10.5, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    // Rounds up, so that a room made from a text's own width holds that text at full size.
    const auto width = [&](const char* text) { return int(std::ceil(metrics.horizontalAdvance(text))); };
    struct Case {
        const char* name;
        QString text;
        int room;
        int maxLines;
        QStringList lines;  // empty: not checked
        bool shrunk, fits;
    };
    // A break between words is preferred to a smaller font. "Test Pattern Generator" has to shrink
    // because at the width of "Generator" its three words don't fit on two lines at full size.
    const Case cases[] = {
        {"one line with room", "Master", width("Master") + 2, 2, {"Master"}, false, true},
        {"two lines at full size", "Bus A mix", width("Bus A"), 2, {"Bus A", "mix"}, false, true},
        {"two lines only when smaller", "Test Pattern Generator", width("Generator"), 2, {"Test Pattern", "Generator"},
         true, true},
        {"one word, smaller", "Headphones", width("Headphones") * 3 / 4, 2, {"Headphones"}, true, true},
        {"too long even at the least size: the rest on the last line", "Test Pattern Generator", 20, 2, {}, true, false},
        {"one line allowed", "Bus A mix", width("Bus A mix") * 4 / 5, 1, {"Bus A mix"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The least scale of 0.6 lets 10.5 points go down to 6.3.
        const FontFit::Wrapped wrapped = FontFit::wrappedToFit(font, c.text, c.room, c.maxLines, 0.6);
        EXPECT_EQ(wrapped.fits, c.fits);
        EXPECT_EQ(wrapped.font.pointSizeF() < font.pointSizeF(), c.shrunk);
        EXPECT_GE(wrapped.font.pointSizeF(), font.pointSizeF() * 0.6 - 1e-9);
        EXPECT_LE(wrapped.lines.size(), c.maxLines);
        // Holds for the row that doesn't fit as well: the overflow stays in the last line and is
        // not cut off.
        EXPECT_EQ(wrapped.lines.join(' '), c.text) << "every word is kept, in order";
        if (!c.lines.isEmpty()) EXPECT_EQ(wrapped.lines, c.lines);
        if (c.fits)
            for (const QString& line : wrapped.lines) EXPECT_LE(QFontMetricsF(wrapped.font).horizontalAdvance(line), c.room);
    }
}

TEST(FontFit, ACentredLineShowsItsInkWithinTheHeightItIsShrunkTo) {
    const QFont font = Fonts::text(8, QFont::Medium);
    const int natural = FontFit::centredInkHeight(font, "A1");
    EXPECT_GE(natural, int(std::ceil(QFontMetricsF(font).tightBoundingRect("A1").height())));
    // The natural height must leave the font alone, while one or two units less must make it
    // smaller.
    for (int height : {natural, natural - 1, natural - 2}) {
        SCOPED_TRACE(height);
        const QFont fitted = FontFit::shrunkToHeight(font, "A1", height, 0.5);
        EXPECT_LE(FontFit::centredInkHeight(fitted, "A1"), height);
        EXPECT_EQ(fitted.pointSizeF() < font.pointSizeF(), height < natural);
    }
}

}  // namespace
}  // namespace velmorant
