#pragma once
// The widget that shows one picture store. Once per refresh of its screen it copies the store's
// picture and sequence and, when the sequence or the widget's size changed (or a redraw is
// forced), asks its worker to draw them: the worker converts the picture to BGRA and scales it,
// letterboxed, into an image of the widget's drawable size off the main thread. The widget
// shows each finished image as soon as it is ready (or at the next refresh), so the paint
// itself is one unscaled blit; a picture the worker had no time for is dropped, never queued.
//
// The refresh runs while the widget is shown. "Occluded" means its window is not exposed: with
// `pausesWhenOccluded` set, such a refresh draws nothing and forces the next draw. Main thread
// only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "base/Connection.h"
#include "capture/VideoFrameStore.h"
#include "ui/stage/MonitorPictureWorker.h"

class QWindow;

namespace velmorant {

class VideoSurfaceView : public QWidget {
public:
    explicit VideoSurfaceView(QWidget* parent = nullptr);
    ~VideoSurfaceView() override;

    /// The store shown; none shows black. The store must outlive the view or be replaced first.
    VideoFrameStore* store() const { return store_; }
    void setStore(VideoFrameStore* store) { store_ = store; }

    /// Told the latency in milliseconds (host clock now − the picture's host time) of each
    /// newly drawn picture.
    [[nodiscard]] Connection connectFrameDrawn(std::function<void(double)> listener) {
        return frameDrawn_.connect(std::move(listener));
    }
    /// Skip drawing while the window is not exposed (the full-screen output turns it off).
    bool pausesWhenOccluded = true;
    /// Forces the next refresh to draw even when the sequence is unchanged.
    bool needsRedraw = true;

    /// One refresh of the screen, as the refresh timer calls it: shows a finished picture and
    /// asks for the next one when something changed; true when it showed one.
    bool tick();
    /// A picture was asked for and is not shown yet.
    bool isDrawing() const { return worker_->isBusy(); }
    /// Pictures shown since the view was made, and the store sequence of the last one.
    uint64_t picturesShown() const { return picturesShown_; }
    uint64_t shownSequence() const { return shownSequence_; }
    /// The refresh timer runs (the widget is shown).
    bool isRefreshing() const { return refresh_.isActive(); }
    /// The refresh period in milliseconds, from the screen's refresh rate.
    int refreshInterval() const { return refresh_.interval(); }
    /// The window is not exposed.
    bool isOccluded() const;

    /// Drawable size in pixels.
    std::pair<double, double> drawableSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followScreen();
    /// Shows the worker's finished picture, if any; true when it did.
    bool showFinished();

    VideoFrameStore* store_ = nullptr;
    std::unique_ptr<MonitorPictureWorker> worker_;
    uint64_t requestedSequence_ = UINT64_MAX;
    QSize requestedSize_;
    uint64_t picturesShown_ = 0;
    uint64_t shownSequence_ = 0;
    QImage drawable_;
    QTimer refresh_;
    QPointer<QWindow> watchedWindow_;
    QMetaObject::Connection screenChanged_;
    Signal<double> frameDrawn_;
};

}  // namespace velmorant
