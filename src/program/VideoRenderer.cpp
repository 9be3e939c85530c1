#include "program/VideoRenderer.h"

namespace velmorant {

std::pair<double, double> letterboxScale(double pictureWidth, double pictureHeight, double drawableWidth,
                                         double drawableHeight) {
    if (!(pictureWidth > 0 && pictureHeight > 0 && drawableWidth > 0 && drawableHeight > 0)) return {1, 1};
    const double a = pictureWidth / pictureHeight, d = drawableWidth / drawableHeight;
    if (a > d) return {1, d / a};
    return {a / d, 1};
}

VideoRenderer::VideoRenderer(RowWorkers& workers) : converter_(workers) {}

PixelBufferRef VideoRenderer::convert(const DisplayFrame& frame, PixelBufferRef& slot) {
    const auto& source = frame.pixelBuffer;
    if (!source) return nullptr;
    auto layout = PictureConverter::layoutOf(*source);
    if (!layout) return nullptr;
    if (*layout == CapturePixelFormat::bgra8) return source;
    // A slot still held elsewhere (a published picture) is never written over.
    if (!slot || slot.use_count() > 1 || slot->width() != source->width() || slot->height() != source->height())
        slot = PixelBuffer::create(PixelFormat::bgra, source->width(), source->height());
    if (!slot || !converter_.convert(*source, frame.format.colorspace, *slot)) return nullptr;
    return slot;
}

bool VideoRenderer::render(const std::optional<DisplayFrame>& frame, uint64_t sequence, VideoSurface& surface,
                           bool force) {
    const auto size = surface.drawableSize();
    if (!(size.first > 0 && size.second > 0)) return false;
    if (!force && sequence == lastRenderedSequence_ && size == lastDrawableSize_) return false;
    PixelBufferRef picture = frame ? convert(*frame, rgbaTexture_) : nullptr;
    auto [sx, sy] = picture ? letterboxScale(picture->width(), picture->height(), size.first, size.second)
                            : std::pair<double, double>{1, 1};
    if (!surface.present(picture, sx, sy)) return false;  // no drawable: try again next time
    lastRenderedSequence_ = sequence;
    lastDrawableSize_ = size;
    return true;
}

}  // namespace velmorant
