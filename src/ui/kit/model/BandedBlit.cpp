/*
 * Splits a pixel-for-pixel blit into strips and leaves scaled, rotated or short ones as a single
 * drawImage call. The overload taking a point works out the target from the image's pixel ratio
 * and calls the other.
 */
#include "ui/kit/model/BandedBlit.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTransform>

namespace velmorant::BandedBlit {

void draw(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source) {
    const QTransform device = painter.deviceTransform();
    const double sx = device.m11(), sy = device.m22();
    // Strips match the single call only where image rows and device rows have the same height. At
    // scale 2, a target of 100 by 50 fits a source of 200 by 100; the tolerance absorbs rounding
    // in the products.
    const bool onePixelForOne = device.type() <= QTransform::TxScale && sx > 0 && sy > 0 &&
                                std::fabs(target.width() * sx - source.width()) < 1e-6 &&
                                std::fabs(target.height() * sy - source.height()) < 1e-6 &&
                                source.y() == std::floor(source.y()) && source.height() == std::floor(source.height());
    if (source.height() <= bandRows || !onePixelForOne) {
        painter.drawImage(target, image, source);
        return;
    }
    const int rows = int(source.height());
    for (int row = 0; row < rows; row += bandRows) {
        const int count = std::min(bandRows, rows - row);
        // Rows count device pixels, so dividing by the scale gives painter units: at scale 2 the
        // second strip starts 8 units down. An image of 40 rows is drawn as 16, 16 and 8.
        painter.drawImage(QRectF(target.x(), target.y() + row / sy, target.width(), count / sy), image,
                          QRectF(source.x(), source.y() + row, source.width(), count));
    }
}

void draw(QPainter& painter, const QPointF& at, const QImage& image) {
    draw(painter, QRectF(at, image.deviceIndependentSize()), image, QRectF(0, 0, image.width(), image.height()));
}

}  // namespace velmorant::BandedBlit
