#pragma once
// A clip's JPEG thumbnail in a table row or cell. The picture is decoded off the main thread at
// most 320 px on its longer side and kept in one memory cache of the whole process (300
// pictures), so every later thumbnail of the same file shows it in its first paint. A picture
// file that is not readable yet (the clip is still being written) is tried again 1 s apart, six
// decodes in all. Until there is a picture, and when there is none, the film symbol stands in.
//
// `ClipThumbnailLoad` is the loading alone (the table's cells use it without a widget);
// `ClipThumbnail` is the widget, which can also be dragged out as the clip's file.
#include <functional>
#include <memory>
#include <optional>

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QWidget>

class QPainter;
class QMimeData;

namespace velmorant {

namespace ClipThumbnails {

inline constexpr int maxPixelSize = 320;
inline constexpr int decodeTries = 6;
inline constexpr int retryMilliseconds = 1000;
inline constexpr int cacheCount = 300;

/// What loading needs of the world; tests replace it with a counting decoder and a timer they fire.
struct Environment {
    /// Runs on a worker thread: the picture of the file, or a null image.
    std::function<QImage(const QString& file, int maxPixelSize)> decode;
    /// Starts `work` on a worker thread.
    std::function<void(std::function<void()> work)> runInBackground;
    /// Calls `then` on the main thread after `milliseconds`, unless `context` is gone by then.
    std::function<void(int milliseconds, QObject* context, std::function<void()> then)> wait;
};
/// The real one: `ThumbnailImageCache::decode`, Qt's global thread pool, a single-shot QTimer.
Environment standardEnvironment();
/// The environment loads use; `set` swaps it (tests), `reset` brings the standard one back.
const Environment& environment();
void setEnvironment(Environment environment);
void resetEnvironment();

/// The process's cache of decoded pictures by file path. Main thread only.
QCache<QString, QImage>& cache();
/// The cached picture of `file`, if any.
std::optional<QImage> cached(const QString& file);

/// Draws the thumbnail: the well, then the picture fitted with its aspect ratio kept, or the film
/// symbol; clipped to a rounded rectangle of radius 4.
void paint(QPainter& painter, const QRectF& rect, const QImage* picture);

/// The file a drag carries: the movie, else the thumbnail, else nothing (never a folder).
std::optional<QString> dragFile(const std::optional<QString>& movie, const std::optional<QString>& thumbnail);
/// The drag data for that file, or null.
QMimeData* dragData(const std::optional<QString>& movie, const std::optional<QString>& thumbnail);

}  // namespace ClipThumbnails

/// One load of one picture file. The picture reaches `onLoaded` on the main thread. `cancel()`
/// stops further waits and decodes; a decode already running still completes, fills the cache
/// and reaches `onLoaded`. Destroying the load likewise stops it (the cache is still filled).
class ClipThumbnailLoad : public QObject {
public:
    ClipThumbnailLoad(QString file, std::function<void(const QImage&)> onLoaded, QObject* parent = nullptr);
    ~ClipThumbnailLoad() override;

    /// Serves the cache at once, else starts the first decode.
    void start();
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    /// Whether it stopped (loaded, out of tries or cancelled with nothing running).
    bool isFinished() const { return finished_; }
    const QString& file() const { return file_; }
    int decodes() const { return decodes_; }

private:
    void decode();
    void decoded(const QImage& picture);

    QString file_;
    std::function<void(const QImage&)> onLoaded_;
    int decodes_ = 0;
    bool cancelled_ = false;
    bool finished_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// The thumbnail widget: `url` is the picture file, `clipURL` the clip's movie (both optional).
class ClipThumbnail : public QWidget {
public:
    ClipThumbnail(std::optional<QString> url, std::optional<QString> clipURL, QWidget* parent = nullptr);

    /// A new picture file cancels the running load and, while shown, starts another.
    void setURL(std::optional<QString> url);
    void setClipURL(std::optional<QString> clipURL) { clipURL_ = std::move(clipURL); }
    const std::optional<QString>& url() const { return url_; }

    /// The picture this thumbnail loaded (null when none).
    const QImage& loaded() const { return loaded_; }
    /// The picture drawn now: `loaded`, else the cache's for `url`; null for the film symbol.
    QImage shownPicture() const;
    /// The running load (null when none).
    ClipThumbnailLoad* currentLoad() const { return load_; }
    /// The drag data a drag from here would carry (null: no drag).
    QMimeData* makeDragData() const;

    QSize sizeHint() const override { return {96, 54}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void startLoad();
    void stopLoad();

    std::optional<QString> url_;
    std::optional<QString> clipURL_;
    QImage loaded_;
    ClipThumbnailLoad* load_ = nullptr;
    QPoint pressAt_;
};

}  // namespace velmorant
