/*
 * Paints one meter bar in a single call, back to front: well, peak gradient, RMS fill and hold
 * line, with the three level colours taken from the theme.
 */
#include "ui/mixer/MeterPainting.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/model/Theme.h"

namespace velmorant {

QColor meterGreen() { return Theme::program(); }
QColor meterYellow() { return Theme::marker(); }
QColor meterRed() { return Theme::destructive(); }

void paintMeterWell(QPainter& painter, const MeterWellPaint& paint) {
    const QRectF& well = paint.well;
    if (well.width() <= 0 || well.height() <= 0) return;
    painter.save();
    QPainterPath shape;
    shape.addRoundedRect(well, 2, 2);
    // Intersecting keeps a clip the caller has set, and the closing restore() takes this one off
    // again.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.fillRect(well, QColor(255, 255, 255, 20));  // white at 8 %
    if (paint.peakHeight > 0) {
        // Spans the whole well, whatever the peak. In a well 100 high a peak of 70 ends a third of
        // the way from green to yellow, (70 - 65) / (80 - 65).
        QLinearGradient gradient(well.bottomLeft(), well.topLeft());
        gradient.setColorAt(0, meterGreen());
        gradient.setColorAt(0.65, meterGreen());
        gradient.setColorAt(0.8, meterYellow());
        gradient.setColorAt(0.95, meterRed());
        painter.fillRect(QRectF(well.left(), well.bottom() - paint.peakHeight, well.width(), paint.peakHeight),
                         gradient);
    }
    if (paint.rmsHeight > 0)
        painter.fillRect(QRectF(well.left(), well.bottom() - paint.rmsHeight, well.width(), paint.rmsHeight),
                         QColor(255, 255, 255, 46));  // white at 18 %
    if (paint.holdBottom) {
        constexpr double thickness = 1.5;
        // With the well's bottom at y 100 and a hold of 40, the line covers y 58.5 to 60.
        painter.fillRect(QRectF(well.left(), well.bottom() - *paint.holdBottom - thickness, well.width(), thickness),
                         paint.holdRed ? meterRed() : QColor(Qt::white));
    }
    painter.restore();
}

}  // namespace velmorant
