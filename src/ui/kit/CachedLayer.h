#pragma once
// A translucent layer of a widget drawn once into an image and blitted at each paint while what
// it shows stays the same. Antialiased strokes, rounded fills and text cost far more than a blit
// at display rate, and Qt's raster engine hands long antialiased spans to its thread pool, where
// the painting thread then waits; a widget over a video picture repaints with every picture.
#include <functional>
#include <optional>

#include <QImage>
#include <QRectF>

class QPainter;

namespace velmorant {

class LayerImage {
public:
    /// Draws the layer at `painter`'s origin, drawing it again with `draw` (in logical
    /// coordinates, on a transparent image) first when `stale` or the size or scale changed.
    /// With `edge` set, only the bands that wide along the four sides are blitted: the layer
    /// draws nothing inside them.
    void paint(QPainter& painter, QSize size, double scale, bool stale, const std::function<void(QPainter&)>& draw,
               std::optional<double> edge = std::nullopt);
    /// How many times the layer was drawn (not blitted).
    int draws() const { return draws_; }

private:
    QImage image_;
    int draws_ = 0;
};

/// A layer drawn again whenever `Key` (everything it shows beyond its size) differs.
template <class Key>
class CachedLayer {
public:
    void paint(QPainter& painter, QSize size, double scale, const Key& key, const std::function<void(QPainter&)>& draw,
               std::optional<double> edge = std::nullopt) {
        const bool stale = key_ != key;
        if (stale) key_ = key;
        image_.paint(painter, size, scale, stale, draw, edge);
    }
    int draws() const { return image_.draws(); }

private:
    std::optional<Key> key_;
    LayerImage image_;
};

}  // namespace velmorant
