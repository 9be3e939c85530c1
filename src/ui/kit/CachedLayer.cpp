#include "ui/kit/CachedLayer.h"

#include <cmath>

#include <QPainter>

#include "ui/kit/model/BandedBlit.h"

namespace velmorant {

void LayerImage::paint(QPainter& painter, QSize size, double scale, bool stale,
                       const std::function<void(QPainter&)>& draw, std::optional<double> edge) {
    if (size.isEmpty()) return;
    const QSize pixels(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale)));
    if (stale || image_.size() != pixels || image_.devicePixelRatio() != scale) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image_.isNull()) return;
        image_.setDevicePixelRatio(scale);
        image_.fill(Qt::transparent);
        QPainter layer(&image_);
        draw(layer);
        ++draws_;
    }
    const double w = size.width(), h = size.height();
    if (!edge || *edge * 2 >= std::min(w, h)) {
        BandedBlit::draw(painter, QPointF(0, 0), image_);
        return;
    }
    const double e = std::ceil(*edge);
    const QRectF bands[] = {{0, 0, w, e}, {0, h - e, w, e}, {0, e, e, h - 2 * e}, {w - e, e, e, h - 2 * e}};
    for (const QRectF& band : bands)
        BandedBlit::draw(painter, band, image_, QRectF(band.topLeft() * scale, band.size() * scale));
}

}  // namespace velmorant
