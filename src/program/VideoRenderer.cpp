#include "program/VideoRenderer.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

std::pair<double, double> letterboxScale(double pictureWidth, double pictureHeight, double drawableWidth,
                                         double drawableHeight) {
    if (!(pictureWidth > 0 && pictureHeight > 0 && drawableWidth > 0 && drawableHeight > 0)) return {1, 1};
    const double a = pictureWidth / pictureHeight, d = drawableWidth / drawableHeight;
    if (a > d) return {1, d / a};
    return {a / d, 1};
}

namespace {

/// Keeps `slot` when it has this size and nobody else holds it (a published picture is never
/// written over), else makes a new BGRA picture there.
void reuse(PixelBufferRef& slot, int width, int height) {
    if (!slot || slot.use_count() > 1 || slot->width() != width || slot->height() != height)
        slot = PixelBuffer::create(PixelFormat::bgra, width, height);
}

}  // namespace

VideoRenderer::VideoRenderer(RowWorkers& workers) : converter_(workers) {}

PixelBufferRef VideoRenderer::convert(const DisplayFrame& frame, PixelBufferRef& slot) {
    const auto& source = frame.pixelBuffer;
    if (!source) return nullptr;
    auto layout = PictureConverter::layoutOf(*source);
    if (!layout) return nullptr;
    if (*layout == CapturePixelFormat::bgra8) return source;
    reuse(slot, source->width(), source->height());
    if (!slot || !converter_.convert(*source, frame.format.colorspace, *slot)) return nullptr;
    return slot;
}

PixelBufferRef VideoRenderer::convertShown(const DisplayFrame& frame, int columns, int rows, PixelBufferRef& slot) {
    const auto& source = frame.pixelBuffer;
    if (!PictureConverter::layoutOf(*source) || columns <= 0 || rows <= 0 || columns > source->width() ||
        rows > source->height())
        return convert(frame, slot);
    reuse(slot, columns, rows);
    if (!slot || !converter_.convertShown(*source, frame.format.colorspace, *slot)) return nullptr;
    return slot;
}

bool VideoRenderer::render(const std::optional<DisplayFrame>& frame, uint64_t sequence, VideoSurface& surface,
                           bool force) {
    const auto size = surface.drawableSize();
    if (!(size.first > 0 && size.second > 0)) return false;
    if (!force && sequence == lastRenderedSequence_ && size == lastDrawableSize_) return false;
    const PixelBufferRef source = frame ? frame->pixelBuffer : nullptr;
    // The placement follows the picture's own size, whatever part of it is converted.
    auto [sx, sy] = source ? letterboxScale(source->width(), source->height(), size.first, size.second)
                           : std::pair<double, double>{1, 1};
    const int columns = int(std::ceil(size.first * sx)), rows = int(std::ceil(size.second * sy));
    PixelBufferRef picture;
    if (source && surface.drawsNearestPixel()) {
        picture = rows * 2 <= source->height() ? convertShown(*frame, columns, rows, rgbaTexture_) : convert(*frame, rgbaTexture_);
    } else if (source && 2 * columns <= source->width() && 2 * rows <= source->height() &&
               (2 * columns < source->width() || 2 * rows < source->height())) {
        // Shown at most half its size: twice the placed size, each pixel picked nearest, which the
        // surface's smooth scale then averages two by two, as it samples the whole picture; at a
        // fraction of converting and scaling the whole.
        picture = convertShown(*frame, 2 * columns, 2 * rows, rgbaTexture_);
    } else if (source) {
        picture = convert(*frame, rgbaTexture_);
    }
    if (!surface.present(picture, sx, sy)) return false;  // no drawable: try again next time
    lastRenderedSequence_ = sequence;
    lastDrawableSize_ = size;
    return true;
}

}  // namespace velmorant
