#pragma once
// The outline of the inputs bar's tiles that are not inputs (the add tile, the download tile):
// a rounded rectangle stroked inside its edge, secondary colour at 40 %, 1 point, dashed 4 on
// and 3 off.
#include <QColor>
#include <QRectF>

class QPainter;

namespace velmorant::TileOutline {

inline constexpr double corner = 6;

void paint(QPainter& painter, const QRectF& rect, const QColor& secondary);

}  // namespace velmorant::TileOutline
