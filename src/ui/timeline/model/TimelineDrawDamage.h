#pragma once
// What a new drawing of the timeline changes on screen: the drawing operations of two lists are
// compared in order, and the area of each one that differs (before and after) is damaged. A live
// head that moves a few points repaints the strips around it, not the whole canvas; an operation
// added or removed in the middle shifts the rest, which then all count as changed.
#include <QRectF>
#include <QRegion>

#include "ui/timeline/model/TimelineRenderer.h"

namespace velmorant {

/// The area an operation can paint, in points (with a point of margin for smoothing); empty
/// for a restore. A clip's rectangle is its area.
QRectF timelineOpBounds(const TimelineDrawOp& op);
/// Whether two operations paint the same (images by their cache key).
bool sameTimelineOp(const TimelineDrawOp& a, const TimelineDrawOp& b);
/// The area, in whole points, that painting `after` over `before` changes.
QRegion timelineDamage(const TimelineDrawList& before, const TimelineDrawList& after);

}  // namespace velmorant
