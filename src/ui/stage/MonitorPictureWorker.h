#pragma once
// Draws a monitor's pictures off the main thread: converts each picture asked for to BGRA and
// scales it, letterboxed on black, into an image of the monitor's drawable size on a thread of
// its own, and keeps the finished image for the main thread to take. It works on one picture at
// a time and keeps only the newest one asked for meanwhile: a picture that a newer one replaced
// before it was started is dropped, never queued, so a slow draw shows fewer pictures rather
// than later ones. `request`, `take` and `giveBack` may be called from any one thread.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QImage>
#include <QSize>

#include "capture/DisplayFrame.h"

namespace velmorant {

class MonitorPictureWorker {
public:
    struct Request {
        std::optional<DisplayFrame> frame;  // none draws black
        uint64_t sequence = 0;              // the store's, handed back with the image
        QSize size;                         // of the drawable, in pixels
        qreal devicePixelRatio = 1;
    };
    struct Picture {
        QImage image;  // of the request's size; null when nothing could be drawn
        uint64_t sequence = 0;
        std::optional<MediaTime> hostTime;  // of the frame drawn
    };

    /// `finished` is called on the worker's thread after each picture is ready to take.
    explicit MonitorPictureWorker(std::function<void()> finished = {});
    ~MonitorPictureWorker();
    MonitorPictureWorker(const MonitorPictureWorker&) = delete;
    MonitorPictureWorker& operator=(const MonitorPictureWorker&) = delete;

    /// Asks for a picture, replacing any asked for that has not been started.
    void request(Request request);
    /// The newest finished picture, once; none when none finished since the last take.
    std::optional<Picture> take();
    /// An image no longer shown, for the worker to draw into again when it has the right size.
    void giveBack(QImage image);
    /// A picture was asked for and has not been taken yet.
    bool isBusy() const;

    /// Draws one request on the calling thread, as the worker does, into `spare` when it has
    /// the request's size.
    static Picture draw(const Request& request, QImage spare, class VideoRenderer& renderer);

private:
    void work();

    std::function<void()> finished_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Request> pending_;
    std::optional<Picture> done_;
    // Images given back, kept for reuse: a steady stream of pictures then allocates nothing,
    // which keeps the allocator from growing its heaps with freed picture-sized blocks.
    std::vector<QImage> spares_;
    bool drawing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velmorant
