/*
 * Decodes clip pictures in the background, shares them through one cache and draws them in a
 * widget that can be dragged. A load asks the cache first; on a miss a worker decodes the file and
 * the result is queued back to the main thread, where it enters the cache and then goes to the
 * load if that still exists. A null result leads to a wait and another decode until the tries run
 * out or the load is cancelled. The widget loads on being shown and cancels on being hidden.
 */
#include "ui/playlists/ClipThumbnail.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include "media/ThumbnailImageCache.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace ClipThumbnails {

namespace {

QImage decodeOffMain(const QString& file, int maxPixelSize) {
    // Decoding a picture on the main thread would stall the interface for every row.
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread());
    const PixelBufferRef picture = ThumbnailImageCache::decode(file.toStdString(), maxPixelSize);
    if (!picture || picture->format() != PixelFormat::bgra) return {};
    // Wraps the buffer's memory without copying it. The stride is passed because rows may be
    // padded: 320 pixels take 1280 bytes, but the next row can start later than that.
    const QImage view(picture->data(), picture->width(), picture->height(), qsizetype(picture->stride()),
                      QImage::Format_ARGB32);
    return view.copy();  // the buffer goes back to its owner; the picture outlives it
}

Environment& current() {
    static Environment environment = standardEnvironment();
    return environment;
}

}  // namespace

Environment standardEnvironment() {
    Environment environment;
    environment.decode = decodeOffMain;
    environment.runInBackground = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
    environment.wait = [](int milliseconds, QObject* context, std::function<void()> then) {
        QTimer::singleShot(milliseconds, context, std::move(then));
    };
    return environment;
}

const Environment& environment() { return current(); }
// Takes effect from the next decode or wait; a background job already handed out keeps the decoder
// it copied.
void setEnvironment(Environment environment) { current() = std::move(environment); }
void resetEnvironment() { current() = standardEnvironment(); }

QCache<QString, QImage>& cache() {
    // An insert without a cost counts as 1, so the limit is a number of pictures: the 301st pushes
    // out the least recently used.
    static QCache<QString, QImage> pictures(cacheCount);
    return pictures;
}

// Returns a copy, which shares the pixels, because the cache owns its image and a later insert may
// delete it.
std::optional<QImage> cached(const QString& file) {
    if (const QImage* picture = cache().object(file)) return *picture;
    return std::nullopt;
}

// Fits the picture inside the rectangle around its centre: a 240 x 320 picture in 96 x 54 becomes
// 40.5 x 54, with the well showing at both sides. A null pointer and a null image both give the
// symbol.
void paint(QPainter& painter, const QRectF& rect, const QImage* picture) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect, 4, 4);
    painter.setClipPath(clip);
    painter.fillRect(rect, Theme::well());
    if (picture && !picture->isNull()) {
        QSizeF size = QSizeF(picture->size()).scaled(rect.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(rect.center());
        painter.drawImage(target, *picture);
    } else {
        // Drawn in the dark scheme whatever the window's appearance: the well is dark.
        const double side = std::min(rect.width(), rect.height()) * 0.45;
        QRectF symbol(0, 0, side, side);
        symbol.moveCenter(rect.center());
        SymbolIcon::paint(painter, symbol, "film", Theme::secondary(ColorScheme::dark));
    }
    painter.restore();
}

std::optional<QString> dragFile(const std::optional<QString>& movie, const std::optional<QString>& thumbnail) {
    if (movie && !movie->isEmpty()) return movie;
    if (thumbnail && !thumbnail->isEmpty()) return thumbnail;
    // Nothing to carry. Offering a folder instead would let a drop on the Trash take it whole.
    return std::nullopt;
}

QMimeData* dragData(const std::optional<QString>& movie, const std::optional<QString>& thumbnail) {
    const auto file = dragFile(movie, thumbnail);
    if (!file) return nullptr;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(*file)});
    return data;
}

}  // namespace ClipThumbnails

ClipThumbnailLoad::ClipThumbnailLoad(QString file, std::function<void(const QImage&)> onLoaded, QObject* parent)
    : QObject(parent), file_(std::move(file)), onLoaded_(std::move(onLoaded)) {}

ClipThumbnailLoad::~ClipThumbnailLoad() { *alive_ = false; }

void ClipThumbnailLoad::start() {
    // A hit calls back before start() returns and leaves decodes_ at 0, so the owner must be ready
    // for the picture by then.
    if (const QImage* picture = ClipThumbnails::cache().object(file_)) {
        finished_ = true;
        if (onLoaded_) onLoaded_(*picture);
        return;
    }
    decode();
}

void ClipThumbnailLoad::decode() {
    if (cancelled_) {
        finished_ = true;
        return;
    }
    ++decodes_;
    const auto& environment = ClipThumbnails::environment();
    // The job gets copies of what it needs, since it runs on another thread and may outlast both
    // this load and the current environment.
    auto decoder = environment.decode;
    std::weak_ptr<bool> alive = alive_;
    QPointer<ClipThumbnailLoad> self(this);
    QString file = file_;
    environment.runInBackground([decoder, file, alive, self]() {
        QImage picture = decoder ? decoder(file, ClipThumbnails::maxPixelSize) : QImage();
        // Back on the main thread; the application outlives every load.
        QMetaObject::invokeMethod(
            qApp,
            [picture = std::move(picture), file, alive, self]() {
                // The cache is filled even when the load was cancelled or is gone meanwhile.
                if (!picture.isNull()) ClipThumbnails::cache().insert(file, new QImage(picture));
                auto stillAlive = alive.lock();
                if (stillAlive && *stillAlive && self) self->decoded(picture);
            },
            Qt::QueuedConnection);
    });
}

void ClipThumbnailLoad::decoded(const QImage& picture) {
    if (!picture.isNull()) {
        finished_ = true;
        if (onLoaded_) onLoaded_(picture);
        return;
    }
    // With six tries, failures one to five each schedule a wait and the sixth ends the load, so it
    // gives up after about five seconds plus the decoding time.
    if (decodes_ >= ClipThumbnails::decodeTries || cancelled_) {
        finished_ = true;
        return;
    }
    // Passing this as the context drops the wait when the load is destroyed, so the lambda does
    // not run on a dead object.
    ClipThumbnails::environment().wait(ClipThumbnails::retryMilliseconds, this, [this] { decode(); });
}

ClipThumbnail::ClipThumbnail(std::optional<QString> url, std::optional<QString> clipURL, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), clipURL_(std::move(clipURL)) {
    // The corners outside the rounded clip stay unpainted, so Qt has to fill in the background
    // behind them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ClipThumbnail::setURL(std::optional<QString> url) {
    if (url == url_) return;
    url_ = std::move(url);
    // The old file's load goes: its picture is no longer wanted here (a decode under way still
    // fills the cache).
    if (load_) {
        load_->cancel();
        load_->deleteLater();
        load_ = nullptr;
    }
    loaded_ = QImage();
    if (isVisible()) startLoad();
    update();
}

QImage ClipThumbnail::shownPicture() const {
    if (!loaded_.isNull()) return loaded_;
    if (url_) {
        if (auto picture = ClipThumbnails::cached(*url_)) return *picture;
    }
    return {};
}

void ClipThumbnail::startLoad() {
    stopLoad();
    if (!url_) {
        loaded_ = QImage();
        return;
    }
    // load_ is set before start(), because start() may call back at once. The widget is the
    // parent, so the load is destroyed with it.
    load_ = new ClipThumbnailLoad(*url_, [this](const QImage& picture) {
        loaded_ = picture;
        update();
    }, this);
    load_->start();
}

void ClipThumbnail::stopLoad() {
    if (load_) load_->cancel();
}

void ClipThumbnail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Coming into view loads again (a picture that failed may be there by now); a load still
    // running for this file carries on.
    const bool running = load_ && !load_->isFinished() && !load_->isCancelled() && url_ && load_->file() == *url_;
    // Hiding cancels the load, so a new one replaces it here. loaded_ is kept for the same file,
    // and the earlier picture stays on screen until the new one arrives.
    if (!running) {
        delete load_;
        load_ = nullptr;
        startLoad();
    }
}

void ClipThumbnail::hideEvent(QHideEvent* event) {
    stopLoad();
    QWidget::hideEvent(event);
}

void ClipThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage picture = shownPicture();
    ClipThumbnails::paint(painter, rect(), picture.isNull() ? nullptr : &picture);
}

QMimeData* ClipThumbnail::makeDragData() const { return ClipThumbnails::dragData(clipURL_, url_); }

void ClipThumbnail::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void ClipThumbnail::mouseMoveEvent(QMouseEvent* event) {
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 right and 4
    // down begins a drag.
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    QMimeData* data = makeDragData();
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage picture = shownPicture();
    if (!picture.isNull()) drag->setPixmap(QPixmap::fromImage(picture.scaled(96, 54, Qt::KeepAspectRatio)));
    drag->exec(Qt::CopyAction);
}

}  // namespace velmorant
