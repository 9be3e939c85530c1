#include "ui/kit/Popover.h"

#include <algorithm>

#include <QScreen>

namespace velmorant {

namespace {
constexpr int gap = 4;
}

Popover::Popover(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

QPoint Popover::placement(const QRect& anchor, const QSize& size, const QRect& screen) {
    int x = anchor.x() + anchor.width() / 2 - size.width() / 2;
    int y = anchor.bottom() + 1 + gap;
    if (y + size.height() > screen.bottom() + 1 && anchor.top() - gap - size.height() >= screen.top())
        y = anchor.top() - gap - size.height();
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - size.width()));
    return {x, y};
}

void Popover::showAnchored(QWidget* anchor) {
    anchor_ = anchor;
    adjustSize();
    if (anchor) {
        const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        const QScreen* screen = anchor->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
        move(placement(global, size(), available));
    }
    show();
}

}  // namespace velmorant
