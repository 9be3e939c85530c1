#include "ui/kit/Popover.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QScreen>

namespace velmorant {

namespace {
constexpr int anchorGap = 4;
}

Popover::Popover(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setArrow(ArrowSide::top, -1);
}

QPoint Popover::placement(const QRect& anchor, const QSize& size, const QRect& screen) {
    int x = anchor.x() + anchor.width() / 2 - size.width() / 2;
    int y = anchor.bottom() + 1 + anchorGap;
    if (y + size.height() > screen.bottom() + 1 && anchor.top() - anchorGap - size.height() >= screen.top())
        y = anchor.top() - anchorGap - size.height();
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - size.width()));
    return {x, y};
}

int Popover::arrowPosition(const QRect& anchor, int x, int width) {
    const int least = cornerRadius + arrowWidth / 2;
    const int wanted = anchor.x() + anchor.width() / 2 - x;
    return least > width - least ? width / 2 : std::clamp(wanted, least, width - least);
}

void Popover::setArrow(ArrowSide side, int x) {
    arrowSide_ = side;
    arrowX_ = x;
    // The arrow stands in the margin on its side, outside what the content lays out in.
    setContentsMargins(0, side == ArrowSide::top ? arrowHeight : 0, 0, side == ArrowSide::bottom ? arrowHeight : 0);
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
    update();
}

QPainterPath Popover::outline() const {
    const QRectF panel = QRectF(rect()).adjusted(0, arrowSide_ == ArrowSide::top ? arrowHeight : 0, 0,
                                                 arrowSide_ == ArrowSide::bottom ? -arrowHeight : 0);
    QPainterPath path;
    path.addRoundedRect(panel, cornerRadius, cornerRadius);
    const double tip = arrowX_ < 0 ? width() / 2.0 : arrowX_;
    const double half = arrowWidth / 2.0;
    QPainterPath arrow;
    // The base overlaps the panel by a point, so the two read as one shape.
    if (arrowSide_ == ArrowSide::top)
        arrow.addPolygon(QPolygonF({{tip - half, panel.top() + 1}, {tip, 0}, {tip + half, panel.top() + 1}}));
    else
        arrow.addPolygon(QPolygonF({{tip - half, panel.bottom() - 1}, {tip, double(height())}, {tip + half, panel.bottom() - 1}}));
    return path.united(arrow);
}

void Popover::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = outline();
    painter.fillPath(shape, palette().color(QPalette::Window));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(shape);
}

void Popover::showAnchored(QWidget* anchor) {
    anchor_ = anchor;
    adjustSize();
    if (anchor) {
        const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QScreen* screen = anchor->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
        const QPoint at = placement(global, size(), available);
        setArrow(at.y() > global.top() ? ArrowSide::top : ArrowSide::bottom, arrowPosition(global, at.x(), width()));
        move(at);
    }
    show();
}

}  // namespace velmorant
