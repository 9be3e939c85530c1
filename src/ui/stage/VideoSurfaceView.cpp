#include "ui/stage/VideoSurfaceView.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "base/HostTime.h"

namespace velmorant {

VideoSurfaceView::VideoSurfaceView(QWidget* parent) : QWidget(parent) {
    // The view paints every pixel itself: nothing beneath it repaints with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    refresh_.setTimerType(Qt::PreciseTimer);
    refresh_.setInterval(16);
    connect(&refresh_, &QTimer::timeout, this, [this] { tick(); });
}

VideoSurfaceView::~VideoSurfaceView() {
    refresh_.stop();
    if (screenChanged_) disconnect(screenChanged_);
}

bool VideoSurfaceView::isOccluded() const {
    const QWindow* handle = window()->windowHandle();
    return !handle || !handle->isExposed();
}

bool VideoSurfaceView::tick() {
    if (pausesWhenOccluded && isOccluded()) {
        needsRedraw = true;
        return false;
    }
    const VideoFrameStore::Snapshot snapshot = store_ ? store_->snapshot() : VideoFrameStore::Snapshot{};
    const bool drew = renderer_.render(snapshot.frame, snapshot.sequence, *this, needsRedraw);
    needsRedraw = false;
    if (!drew) return false;
    update();
    if (snapshot.frame && !frameDrawn_.empty())
        frameDrawn_.emit((HostTime::toSeconds(HostTime::now()) - snapshot.frame->hostTime.seconds()) * 1000.0);
    return true;
}

std::pair<double, double> VideoSurfaceView::drawableSize() const {
    const double scale = devicePixelRatioF();
    return {std::max(1.0, std::round(width() * scale)), std::max(1.0, std::round(height() * scale))};
}

bool VideoSurfaceView::present(const PixelBufferRef& picture, double scaleX, double scaleY) {
    const auto [width, height] = drawableSize();
    const QSize size{int(width), int(height)};
    if (drawable_.size() != size) {
        drawable_ = QImage(size, QImage::Format_RGB32);
        if (drawable_.isNull()) return false;
    }
    drawable_.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(&drawable_);
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!picture) {
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
        return true;
    }
    // BGRA in memory is Qt's 32-bit xRGB on this little-endian machine; the picture is opaque.
    const QImage source(picture->data(), picture->width(), picture->height(), qsizetype(picture->stride()),
                        QImage::Format_RGB32);
    const QSizeF target(width * scaleX, height * scaleY);
    const QRectF placed(QPointF((width - target.width()) / 2, (height - target.height()) / 2), target);
    // Only the bars are cleared: the picture covers the rest.
    if (placed.top() > 0) painter.fillRect(QRectF(0, 0, width, placed.top()), Qt::black);
    if (placed.bottom() < height) painter.fillRect(QRectF(0, placed.bottom(), width, height - placed.bottom()), Qt::black);
    if (placed.left() > 0) painter.fillRect(QRectF(0, 0, placed.left(), height), Qt::black);
    if (placed.right() < width) painter.fillRect(QRectF(placed.right(), 0, width - placed.right(), height), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, source.size() != target.toSize());
    painter.drawImage(placed, source);
    return true;
}

void VideoSurfaceView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (drawable_.isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), drawable_);
}

void VideoSurfaceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a new drawable size forces a draw (a hidden widget hears of its size late, once).
    const auto [width, height] = drawableSize();
    if (drawable_.size() != QSize(int(width), int(height))) needsRedraw = true;
}

void VideoSurfaceView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followScreen();
    needsRedraw = true;
    refresh_.start();
}

void VideoSurfaceView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refresh_.stop();
}

// The refresh follows the screen the window is on: a new screen brings its own rate.
void VideoSurfaceView::followScreen() {
    QWindow* handle = window()->windowHandle();
    if (handle != watchedWindow_) {
        if (screenChanged_) disconnect(screenChanged_);
        watchedWindow_ = handle;
        if (handle)
            screenChanged_ = connect(handle, &QWindow::screenChanged, this, [this] {
                followScreen();
                needsRedraw = true;
            });
    }
    const QScreen* current = screen();
    const double rate = current ? current->refreshRate() : 60.0;
    refresh_.setInterval(std::clamp(int(std::lround(1000.0 / (rate > 1 ? rate : 60.0))), 1, 1000));
}

}  // namespace velmorant
