#pragma once
// The picture of one input tile: the latest picture of a frame store, drawn by the compositor's
// renderer into an image of the tile's size that the tile blits when it paints. The owner calls
// `refresh` once per display refresh; the renderer draws only when the store published since
// (or the size changed, or a redraw is due), so an idle input costs a snapshot and a compare.
// Scaling is nearest-pixel: a tile is small and redrawn at display rate. Main thread only.
#include <memory>

#include <QImage>
#include <QSize>

#include "capture/VideoFrameStore.h"
#include "program/VideoRenderer.h"

namespace velmorant {

class StoreVideoSurface final : public VideoSurface {
public:
    StoreVideoSurface() = default;

    const std::shared_ptr<VideoFrameStore>& store() const { return store_; }
    /// Another store object (compared by identity) forces the next refresh to draw, whatever
    /// its sequence number; the same store changes nothing.
    void setStore(std::shared_ptr<VideoFrameStore> store);

    /// Draws the store's latest picture into an image of `pixelSize` when something changed;
    /// true when it drew.
    bool refresh(QSize pixelSize);
    /// The drawn picture (null before the first draw).
    const QImage& image() const { return drawable_; }

    /// Forces the next refresh to draw even when the sequence is unchanged.
    bool needsRedraw = true;

    // VideoSurface
    std::pair<double, double> drawableSize() const override;
    bool present(const PixelBufferRef& picture, double scaleX, double scaleY) override;
    bool drawsNearestPixel() const override { return true; }

private:
    std::shared_ptr<VideoFrameStore> store_;
    VideoRenderer renderer_;
    QImage drawable_;
    QSize size_;
};

}  // namespace velmorant
