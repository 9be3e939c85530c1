#pragma once
// The CPU front end for pictures: turns a picture in any capture layout into BGRA, and draws a
// picture into a video surface, letterboxed or pillarboxed. The compositor uses its
// conversion; the interface's video surfaces use `render` on each display refresh.
#include <cstdint>
#include <optional>
#include <utility>

#include "base/PixelBuffer.h"
#include "base/RowWorkers.h"
#include "capture/DisplayFrame.h"
#include "program/PictureConverter.h"

namespace velmorant {

/// Scale of a picture drawn centred in a drawable, each side relative to the drawable's
/// (1 fills it): (1, d ÷ a) when the picture is wider than the drawable (letterbox), else
/// (a ÷ d, 1) (pillarbox), with a and d the picture's and the drawable's aspect ratios.
std::pair<double, double> letterboxScale(double pictureWidth, double pictureHeight, double drawableWidth,
                                         double drawableHeight);

/// What a view offers `VideoRenderer::render`: the size of its drawable and a way to show one
/// picture in it.
class VideoSurface {
public:
    virtual ~VideoSurface() = default;
    /// Drawable size in pixels.
    virtual std::pair<double, double> drawableSize() const = 0;
    /// Clears the drawable to opaque black and, when `picture` (BGRA) is given, draws it
    /// centred, scaled by (scaleX, scaleY) of the drawable's size. The picture may be reused
    /// after the call returns, so a surface that keeps it must copy it. False when nothing
    /// could be drawn (no drawable).
    virtual bool present(const PixelBufferRef& picture, double scaleX, double scaleY) = 0;
    /// The surface scales nearest-pixel: `render` then hands it only the picture's pixels it
    /// shows (the placed picture's size in pixels), so a small surface does not pay for
    /// converting a large picture whole.
    virtual bool drawsNearestPixel() const { return false; }
};

class VideoRenderer {
public:
    explicit VideoRenderer(RowWorkers& workers = RowWorkers::shared());

    /// The picture as BGRA: the frame's own buffer when it already is BGRA, else converted into
    /// `slot` (reused when it has the picture's size and nobody else holds it, else replaced).
    /// None for a layout without a conversion. One thread at a time.
    PixelBufferRef convert(const DisplayFrame& frame, PixelBufferRef& slot);

    /// Draws `frame` (black when none) into `surface`, converting only the pixels shown when the
    /// surface draws nearest-pixel and shows at most half the rows, and twice the placed size in
    /// nearest pixels when a smooth surface shows it at most half its size: false when the drawable is empty, or
    /// when not forced and neither `sequence` nor the drawable size changed since the last
    /// draw, or when the surface could not draw; true otherwise.
    bool render(const std::optional<DisplayFrame>& frame, uint64_t sequence, VideoSurface& surface, bool force);

private:
    /// The pixels of `frame`'s picture that a nearest-pixel scale to `columns` × `rows` shows,
    /// as BGRA in `slot`; the whole picture (`convert`) when that is larger than the picture.
    PixelBufferRef convertShown(const DisplayFrame& frame, int columns, int rows, PixelBufferRef& slot);

    PictureConverter converter_;
    PixelBufferRef rgbaTexture_;
    uint64_t lastRenderedSequence_ = UINT64_MAX;
    std::pair<double, double> lastDrawableSize_{0, 0};
};

}  // namespace velmorant
