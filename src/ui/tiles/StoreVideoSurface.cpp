/*
 * Turns a frame store's latest picture into an image that a tile can paint. refresh() keeps the
 * target size, takes a snapshot and passes this object to the renderer as its surface;
 * drawableSize() and present() work from that size.
 */
#include "ui/tiles/StoreVideoSurface.h"

#include <algorithm>

#include <QPainter>

namespace velmorant {

void StoreVideoSurface::setStore(std::shared_ptr<VideoFrameStore> store) {
    if (store == store_) return;
    store_ = std::move(store);
    needsRedraw = true;
}

bool StoreVideoSurface::refresh(QSize pixelSize) {
    // At least 1 by 1, because a QImage with a zero side is null.
    size_ = QSize(std::max(1, pixelSize.width()), std::max(1, pixelSize.height()));
    const VideoFrameStore::Snapshot snapshot = store_ ? store_->snapshot() : VideoFrameStore::Snapshot{};
    const bool drew = renderer_.render(snapshot.frame, snapshot.sequence, *this, needsRedraw);
    // Cleared only after a draw, so a failed one is tried again.
    if (drew) needsRedraw = false;
    return drew;
}

std::pair<double, double> StoreVideoSurface::drawableSize() const {
    return {double(size_.width()), double(size_.height())};
}

bool StoreVideoSurface::present(const PixelBufferRef& picture, double scaleX, double scaleY) {
    // The image is kept across refreshes: a new one only when the tile's size changes.
    if (drawable_.size() != size_) {
        drawable_ = QImage(size_, QImage::Format_RGB32);
        if (drawable_.isNull()) return false;
    }
    QPainter painter(&drawable_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRectF whole(QPointF(0, 0), QSizeF(size_));
    if (!picture) {
        painter.fillRect(whole, Qt::black);
        return true;
    }
    // BGRA in memory is Qt's 32-bit xRGB on this little-endian machine; the picture is opaque.
    const QImage source(picture->data(), picture->width(), picture->height(), qsizetype(picture->stride()),
                        QImage::Format_RGB32);
    // Scales are parts of the image: 1 and 0.75 on 128 by 72 give 128 by 54, placed 9 down. The
    // bars are blackened because the kept image still holds the last picture.
    const QSizeF target(whole.width() * scaleX, whole.height() * scaleY);
    const QRectF placed(QPointF((whole.width() - target.width()) / 2, (whole.height() - target.height()) / 2), target);
    if (placed != whole) painter.fillRect(whole, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(placed, source);
    return true;
}

}  // namespace velmorant
