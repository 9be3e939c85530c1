/*
 * Drives one widget's picture from a timer: a tick first takes over the worker's finished image,
 * then requests another if the store's sequence, the drawable size or a forced redraw calls for
 * it. The worker also posts a call to the main thread when an image is ready, and both paths end
 * in `showFinished`, which does nothing when there is no image to take. Painting only copies the
 * image held. Showing the widget starts the timer at its screen's rate; hiding it stops the timer.
 */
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
    // A finished picture shows at once, not at the next refresh; the posted call dies with the view.
    worker_ = std::make_unique<MonitorPictureWorker>(
        [this] { QMetaObject::invokeMethod(this, [this] { showFinished(); }, Qt::QueuedConnection); });
    refresh_.setTimerType(Qt::PreciseTimer);
    // Stands until the first show, when `followScreen` sets the period from the screen.
    refresh_.setInterval(16);
    connect(&refresh_, &QTimer::timeout, this, [this] { tick(); });
}

VideoSurfaceView::~VideoSurfaceView() {
    refresh_.stop();
    if (screenChanged_) disconnect(screenChanged_);
    // Stopped before the object goes: its last posted call is then removed with it.
    worker_.reset();
}

// A window that has no native handle yet counts as occluded too.
bool VideoSurfaceView::isOccluded() const {
    const QWindow* handle = window()->windowHandle();
    return !handle || !handle->isExposed();
}

bool VideoSurfaceView::tick() {
    if (pausesWhenOccluded && isOccluded()) {
        needsRedraw = true;
        return false;
    }
    const bool shown = showFinished();
    const auto [width, height] = drawableSize();
    const QSize size{int(width), int(height)};
    VideoFrameStore::Snapshot snapshot = store_ ? store_->snapshot() : VideoFrameStore::Snapshot{};
    // Compared with the last request, not the last picture shown, so a picture still being drawn
    // is not asked for again at each tick.
    if (needsRedraw || snapshot.sequence != requestedSequence_ || size != requestedSize_) {
        requestedSequence_ = snapshot.sequence;
        requestedSize_ = size;
        needsRedraw = false;
        worker_->request({std::move(snapshot.frame), snapshot.sequence, size, devicePixelRatioF()});
    }
    return shown;
}

bool VideoSurfaceView::showFinished() {
    std::optional<MonitorPictureWorker::Picture> picture = worker_->take();
    if (!picture || picture->image.isNull()) return false;
    // The replaced image goes back to the worker; for the first picture that is a null image.
    worker_->giveBack(std::exchange(drawable_, std::move(picture->image)));
    ++picturesShown_;
    shownSequence_ = picture->sequence;
    update();
    // Measured when the image is taken, before the repaint that `update` only schedules. A picture
    // without a host time reports nothing.
    if (picture->hostTime && !frameDrawn_.empty())
        frameDrawn_.emit((HostTime::toSeconds(HostTime::now()) - picture->hostTime->seconds()) * 1000.0);
    return true;
}

std::pair<double, double> VideoSurfaceView::drawableSize() const {
    const double scale = devicePixelRatioF();
    // At scale 1.5 a width of 333 gives 499.5, rounded to 500. A collapsed widget still gives one
    // pixel.
    return {std::max(1.0, std::round(width() * scale)), std::max(1.0, std::round(height() * scale))};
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
    // The connection is remade only for another window; a screen change on the same one just
    // updates the interval below.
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
    // 60 Hz gives 16.67, so 17 ms; 144 Hz gives 7 ms. A rate of 1 or less is read as 60.
    refresh_.setInterval(std::clamp(int(std::lround(1000.0 / (rate > 1 ? rate : 60.0))), 1, 1000));
}

}  // namespace velmorant
