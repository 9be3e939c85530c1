/*
 * Strokes a dashed rounded outline and gives the painter back in its former state.
 */
#include "ui/tiles/TileOutline.h"

#include <QPainter>

namespace velmorant::TileOutline {

void paint(QPainter& painter, const QRectF& rect, const QColor& secondary) {
    QColor color = secondary;
    color.setAlphaF(0.4f);
    QPen pen(color, 1);
    pen.setDashPattern({4, 3});
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path: half a unit in, with radius 5.5, its outer side follows the
    // edge at radius 6.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), corner - 0.5, corner - 0.5);
    painter.restore();
}

}  // namespace velmorant::TileOutline
