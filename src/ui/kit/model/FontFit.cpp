#include "ui/kit/model/FontFit.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QFontMetricsF>
#include <QString>

namespace velmorant::FontFit {

namespace {

// `font` at `scale` of its size.
QFont scaled(const QFont& font, qreal scale) {
    QFont smaller = font;
    if (font.pointSizeF() > 0) smaller.setPointSizeF(font.pointSizeF() * scale);
    else smaller.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    return smaller;
}

// The largest size in hundredths of the whole for which `fits` holds, never below the least.
QFont largestFitting(const QFont& font, qreal minimumScale, const std::function<bool(const QFont&)>& fits) {
    if (fits(font)) return font;
    for (int step = 99; step >= int(std::ceil(minimumScale * 100)); --step) {
        QFont smaller = scaled(font, step / 100.0);
        if (fits(smaller)) return smaller;
    }
    return scaled(font, minimumScale);
}

// `text` broken greedily between words into lines of `width`; a word wider than the room
// stands on a line of its own.
QStringList broken(const QFontMetricsF& metrics, const QString& text, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

bool linesFit(const QFontMetricsF& metrics, const QStringList& lines, int width, int maxLines) {
    if (lines.size() > maxLines) return false;
    return std::all_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return metrics.horizontalAdvance(line) <= width; });
}

}  // namespace

QFont shrunkToFit(const QFont& font, const QString& text, int width, qreal minimumScale) {
    return largestFitting(font, minimumScale,
                          [&](const QFont& f) { return QFontMetricsF(f).horizontalAdvance(text) <= width; });
}

Wrapped wrappedToFit(const QFont& font, const QString& text, int width, int maxLines, qreal minimumScale) {
    const auto fits = [&](const QFont& f) {
        const QFontMetricsF metrics(f);
        return linesFit(metrics, broken(metrics, text, width), width, maxLines);
    };
    Wrapped out;
    out.font = largestFitting(font, minimumScale, fits);
    const QFontMetricsF metrics(out.font);
    out.lines = broken(metrics, text, width);
    out.fits = linesFit(metrics, out.lines, width, maxLines);
    // What does not fit goes on the last line, which its drawer cuts.
    while (out.lines.size() > std::max(1, maxLines)) {
        const QString last = out.lines.takeLast();
        out.lines.last() += ' ' + last;
    }
    return out;
}

int centredInkHeight(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(text);
    // The line box's centre, measured from the baseline (up is negative).
    const qreal centre = (metrics.descent() - metrics.ascent()) / 2;
    const qreal above = centre - ink.top();
    const qreal below = ink.bottom() - centre;
    return int(std::ceil(2 * std::max(above, below) - 0.01));
}

QFont shrunkToHeight(const QFont& font, const QString& text, int height, qreal minimumScale) {
    return largestFitting(font, minimumScale, [&](const QFont& f) { return centredInkHeight(f, text) <= height; });
}

}  // namespace velmorant::FontFit
