#include "ui/stage/MonitorPictureWorker.h"

#include <pthread.h>

#include <QPainter>

#include "base/ThreadPriority.h"
#include "program/VideoRenderer.h"

namespace velmorant {

namespace {

constexpr std::size_t maxSpares = 2;

// The renderer's surface: an image of the request's size, cleared to black where the picture
// does not cover it and the picture scaled smoothly into the rest.
class ImageSurface final : public VideoSurface {
public:
    ImageSurface(QImage& image, QSize size) : image_(image), size_(size) {}

    std::pair<double, double> drawableSize() const override { return {double(size_.width()), double(size_.height())}; }

    bool present(const PixelBufferRef& picture, double scaleX, double scaleY) override {
        if (image_.size() != size_ || image_.format() != QImage::Format_RGB32) image_ = QImage(size_, QImage::Format_RGB32);
        if (image_.isNull()) return false;
        image_.setDevicePixelRatio(1);  // drawn in pixels; the ratio is set once drawn
        const double width = size_.width(), height = size_.height();
        QPainter painter(&image_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (!picture) {
            painter.fillRect(QRect(QPoint(0, 0), size_), Qt::black);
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

private:
    QImage& image_;
    QSize size_;
};

}  // namespace

MonitorPictureWorker::MonitorPictureWorker(std::function<void()> finished) : finished_(std::move(finished)) {}

MonitorPictureWorker::~MonitorPictureWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void MonitorPictureWorker::request(Request request) {
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(request);
        // The thread starts with the first picture: a monitor never shown costs none.
        if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    }
    wake_.notify_all();
}

std::optional<MonitorPictureWorker::Picture> MonitorPictureWorker::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(done_, std::nullopt);
}

void MonitorPictureWorker::giveBack(QImage image) {
    if (image.isNull()) return;
    std::lock_guard lock(mutex_);
    // Two cover every step of the cycle (one drawn into while the other waits to be taken);
    // more would only hold memory.
    if (spares_.size() < maxSpares) spares_.push_back(std::move(image));
}

bool MonitorPictureWorker::isBusy() const {
    std::lock_guard lock(mutex_);
    return pending_ || drawing_ || done_;
}

MonitorPictureWorker::Picture MonitorPictureWorker::draw(const Request& request, QImage spare, VideoRenderer& renderer) {
    Picture picture;
    picture.sequence = request.sequence;
    if (request.frame && request.frame->pixelBuffer) picture.hostTime = request.frame->hostTime;
    ImageSurface surface(spare, request.size);
    if (renderer.render(request.frame, request.sequence, surface, true)) {
        spare.setDevicePixelRatio(request.devicePixelRatio);
        picture.image = std::move(spare);
    }
    return picture;
}

void MonitorPictureWorker::work() {
    pthread_setname_np(pthread_self(), "monitor");
    // The interface's priority, whichever thread started the worker: a monitor may fall behind
    // on a busy machine, the pictures it shows must not.
    ThreadPriority::applyToCurrentThread(ThreadPriority::Class::interface);
    VideoRenderer renderer;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || pending_; });
        if (stopping_) return;
        const Request request = std::move(*pending_);
        pending_.reset();
        drawing_ = true;
        // A finished picture nobody took yet gives its image back: the newer one replaces it.
        QImage spare;
        if (done_) {
            spare = std::move(done_->image);
            done_.reset();
        } else if (!spares_.empty()) {
            spare = std::move(spares_.back());
            spares_.pop_back();
        }
        // An image of another size is redrawn anew: the spares of the old size go with it.
        if (!spare.isNull() && spare.size() != request.size) spares_.clear();
        lock.unlock();
        Picture picture = draw(request, std::move(spare), renderer);
        lock.lock();
        done_ = std::move(picture);
        drawing_ = false;
        if (finished_) {
            lock.unlock();
            finished_();
            lock.lock();
        }
    }
}

}  // namespace velmorant
