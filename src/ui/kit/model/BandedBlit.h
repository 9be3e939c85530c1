#pragma once
// Blits an image in bands of a few rows. Qt's raster engine splits a fill of 96 spans or more
// (an image over a clipped or partly covered widget gives one span per row and clip rectangle)
// across the global thread pool and waits for it, waking several threads for each tile or
// layer that repaints with every picture. For a small image the hand-off costs the painting
// thread more than the blit, and on a busy machine the pool's threads wait for a core while it
// waits for them. A band of `bandRows` device rows stays under that threshold with up to five
// spans a row, so each band is blitted on the painting thread; the pixels are the same.
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace velmorant::BandedBlit {

inline constexpr int bandRows = 16;

/// As `painter.drawImage(target, image, source)`. Bands only a blit of one image pixel to one
/// device pixel (a painter that only translates and scales, `source` whole rows); anything else
/// is drawn in one call.
void draw(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source);
/// The whole image with its top left at `at`, at its own pixel ratio.
void draw(QPainter& painter, const QPointF& at, const QImage& image);

}  // namespace velmorant::BandedBlit
