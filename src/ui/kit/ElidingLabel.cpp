#include "ui/kit/ElidingLabel.h"

#include <QPainter>

namespace velmorant {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Opaque: a new text repaints the label alone, not the views behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ElidingLabel::setElideMode(Qt::TextElideMode mode) {
    if (mode == elide_) return;
    elide_ = mode;
    update();
}

QString ElidingLabel::shownText() const {
    if (elide_ == Qt::ElideNone) return text();
    return fontMetrics().elidedText(text(), elide_, contentsRect().width());
}

void ElidingLabel::paintEvent(QPaintEvent* event) {
    ++paints_;
    {
        QPainter background(this);
        background.fillRect(rect(), palette().color(backgroundRole()));
    }
    if (elide_ == Qt::ElideNone) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()), shownText());
}

}  // namespace velmorant
