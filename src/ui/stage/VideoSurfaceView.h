#pragma once
// The widget that shows one picture store. Once per refresh of its screen it copies the store's
// picture and sequence and asks the renderer to draw them; the renderer draws only when the
// sequence or the widget's size changed (or a redraw is forced), and the widget repaints only
// when it drew. Drawing converts the picture to BGRA and scales it, letterboxed, into the
// widget's own drawable; the paint itself is one unscaled blit of that drawable.
//
// The refresh runs while the widget is shown. "Occluded" means its window is not exposed: with
// `pausesWhenOccluded` set, such a refresh draws nothing and forces the next draw. Main thread
// only.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "base/Connection.h"
#include "capture/VideoFrameStore.h"
#include "program/VideoRenderer.h"

class QWindow;

namespace velmorant {

class VideoSurfaceView : public QWidget, public VideoSurface {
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

    /// One refresh of the screen, as the refresh timer calls it; true when it drew.
    bool tick();
    /// The refresh timer runs (the widget is shown).
    bool isRefreshing() const { return refresh_.isActive(); }
    /// The refresh period in milliseconds, from the screen's refresh rate.
    int refreshInterval() const { return refresh_.interval(); }
    /// The window is not exposed.
    bool isOccluded() const;

    // VideoSurface
    std::pair<double, double> drawableSize() const override;
    bool present(const PixelBufferRef& picture, double scaleX, double scaleY) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followScreen();

    VideoFrameStore* store_ = nullptr;
    VideoRenderer renderer_;
    QImage drawable_;
    QTimer refresh_;
    QPointer<QWindow> watchedWindow_;
    QMetaObject::Connection screenChanged_;
    Signal<double> frameDrawn_;
};

}  // namespace velmorant
