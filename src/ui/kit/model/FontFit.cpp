#include "ui/kit/model/FontFit.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QString>

namespace velmorant::FontFit {

QFont shrunkToFit(const QFont& font, const QString& text, int width, qreal minimumScale) {
    const auto fits = [&](const QFont& f) { return QFontMetricsF(f).horizontalAdvance(text) <= width; };
    if (fits(font)) return font;
    const bool points = font.pointSizeF() > 0;
    const qreal size = points ? font.pointSizeF() : font.pixelSize();
    QFont smaller = font;
    const auto scaled = [&](qreal scale) {
        if (points) smaller.setPointSizeF(size * scale);
        else smaller.setPixelSize(std::max(1, int(size * scale)));
    };
    // The largest size in hundredths of the whole that fits, never below the least.
    for (int step = 99; step >= int(std::ceil(minimumScale * 100)); --step) {
        scaled(step / 100.0);
        if (fits(smaller)) return smaller;
    }
    scaled(minimumScale);
    return smaller;
}

}  // namespace velmorant::FontFit
