/*
 * Finds the part of the canvas to repaint by walking two operation lists index by index. An
 * operation that differs contributes its old area, so what it left behind is erased, and its new
 * area, so it appears there. Bounds may be too large but must not be too small, and a field that
 * affects painting must take part in the comparison, or stale pixels stay on screen.
 */
#include "ui/timeline/model/TimelineDrawDamage.h"

#include <algorithm>

namespace velmorant {

namespace {
// A marker symbol with its halo (see the renderer's symbol size) and the text box the painter
// centres a text in.
constexpr double symbolReach = 6 + 3;
constexpr double textHalfWidth = 200, textHalfHeight = 10;
constexpr double smoothing = 1;
}  // namespace

QRectF timelineOpBounds(const TimelineDrawOp& op) {
    using Kind = TimelineDrawOp::Kind;
    QRectF area;
    switch (op.kind) {
        case Kind::fillRect:
        case Kind::image:
        // A changed clip alters what later operations show even when those compare equal, so its
        // old and new rectangles are damaged like painted areas.
        case Kind::clipRect: area = op.rect; break;
        case Kind::fillPath:
            if (op.path) area = op.path->controlPointRect().translated(op.offset);
            break;
        case Kind::strokePath:
            if (op.path) {
                const double half = op.lineWidth / 2;
                // A vertical line of width 2 at x 10 has no width in its path; half the line width
                // on either side makes the area 9…11.
                area = op.path->controlPointRect().translated(op.offset).adjusted(-half, -half, half, half);
            }
            if (op.hatch) area = area.united(op.rect);
            break;
        case Kind::symbol:
            area = QRectF(op.center.x() - symbolReach, op.center.y() - symbolReach, 2 * symbolReach, 2 * symbolReach);
            break;
        case Kind::text:
            area = QRectF(op.center.x() - textHalfWidth, op.center.y() - textHalfHeight, 2 * textHalfWidth,
                          2 * textHalfHeight);
            break;
        case Kind::fillBars:
            for (const QRectF& bar : op.bars) area = area.united(bar);
            break;
        case Kind::restore: return {};
    }
    // Tested before the margin is added, or an operation without area would become a 2 by 2 spot.
    if (area.isEmpty()) return {};
    return area.adjusted(-smoothing, -smoothing, smoothing, smoothing);
}

bool sameTimelineOp(const TimelineDrawOp& a, const TimelineDrawOp& b) {
    // A shared path matches by pointer at once; separate ones are compared by content, and null
    // matches only null.
    const bool samePath = a.path == b.path || (a.path && b.path && *a.path == *b.path);
    return a.kind == b.kind && a.rect == b.rect && a.radius == b.radius && samePath && a.offset == b.offset &&
           a.antialias == b.antialias && a.hatch == b.hatch && a.hatchPhase == b.hatchPhase && a.bars == b.bars &&
           a.color == b.color && a.lineWidth == b.lineWidth && a.dash == b.dash && a.halo == b.halo &&
           a.text == b.text && a.center == b.center && a.style == b.style &&
           a.image.cacheKey() == b.image.cacheKey();
}

QRegion timelineDamage(const TimelineDrawList& before, const TimelineDrawList& after) {
    QRegion damage;
    const auto add = [&](const TimelineDrawOp& op) {
        const QRectF area = timelineOpBounds(op);
        if (!area.isEmpty()) damage += area.toAlignedRect();
    };
    const size_t common = std::min(before.size(), after.size());
    for (size_t i = 0; i < common; ++i) {
        if (sameTimelineOp(before[i], after[i])) continue;
        add(before[i]);
        add(after[i]);
    }
    for (size_t i = common; i < before.size(); ++i) add(before[i]);
    for (size_t i = common; i < after.size(); ++i) add(after[i]);
    return damage;
}

}  // namespace velmorant
