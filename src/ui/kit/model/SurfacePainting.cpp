/*
 * Paints a surface look with a caller's painter, layer first, then fill, then stroke. The HUD chip
 * pads its content rect, asks the HUD rules for the look under the current accessibility settings,
 * and paints that as a capsule.
 */
#include "ui/kit/model/SurfacePainting.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/SurfaceForm.h"

namespace velmorant {

void paintSurface(QPainter& painter, const QRectF& bounds, SurfaceShape shape, const SurfaceLook& look, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    auto pathIn = [&](const QRectF& area) {
        QPainterPath path;
        // A capsule rounds by half the height of the area it is given and ignores `radius`.
        const double corner = shape == SurfaceShape::capsule ? area.height() / 2 : radius;
        path.addRoundedRect(area, corner, corner);
        return path;
    };
    const QPainterPath path = pathIn(bounds);
    if (look.layer.isValid()) painter.fillPath(path, look.layer);
    painter.fillPath(path, look.fill);
    if (look.strokeWidth > 0) {
        // Stroked inside the shape.
        const double half = look.strokeWidth / 2;
        painter.setPen(QPen(look.stroke, look.strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(pathIn(bounds.adjusted(half, half, -half, -half)));
    }
    painter.restore();
}

QMarginsF hudChipPadding(bool compact) {
    const double horizontal = compact ? 6 : 8, vertical = compact ? 2 : 4;
    return {horizontal, vertical, horizontal, vertical};
}

QRectF paintHudChip(QPainter& painter, const QRectF& content, bool compact, std::optional<QColor> tint) {
    // Compact content of 40 by 12 gives a chip of 52 by 16.
    const QRectF chip = content.marginsAdded(hudChipPadding(compact));
    paintSurface(painter, chip, SurfaceShape::capsule,
                 HUDSurfaceRules::look(currentSurfaceForm(AccessibilitySettings::current().values()), tint));
    return chip;
}

}  // namespace velmorant
