#pragma once
// Painting a translucent surface's look where there is no widget to carry it (a list cell, a
// picture): the shape, the look over a rect, and the HUD chip around a text.
#include <optional>

#include <QColor>
#include <QMarginsF>
#include <QRectF>

#include "ui/kit/model/SurfaceLook.h"

class QPainter;

namespace velmorant {

enum class SurfaceShape { capsule, roundedRectangle };

/// The corner radius of a rounded-rectangle surface unless its maker gives another.
inline constexpr double defaultSurfaceRadius = 8;

/// Paints `look` in `shape` over `bounds` (what a surface paints behind its content); a rounded
/// rectangle takes `radius`.
void paintSurface(QPainter& painter, const QRectF& bounds, SurfaceShape shape, const SurfaceLook& look,
                  double radius = defaultSurfaceRadius);

/// The chip's padding around its content: 6 points left and right and 2 top and bottom when
/// compact, 8 and 4 otherwise.
QMarginsF hudChipPadding(bool compact);

/// The HUD chip painted around `content` (a text's rect) where there is no widget, as in a list
/// cell; the content is then drawn over it by the caller, in light ink. Returns the chip's rect.
QRectF paintHudChip(QPainter& painter, const QRectF& content, bool compact, std::optional<QColor> tint = std::nullopt);

}  // namespace velmorant
