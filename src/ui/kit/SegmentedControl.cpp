#include "ui/kit/SegmentedControl.h"

#include <cmath>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace velmorant {

SegmentedControl::SegmentedControl(QStringList segments, QWidget* parent) : QWidget(parent), segments_(std::move(segments)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(segments_.join(", "));
}

void SegmentedControl::setSegments(QStringList segments) {
    segments_ = std::move(segments);
    if (current_ >= segments_.size()) current_ = 0;
    updateGeometry();
    update();
}

void SegmentedControl::setCurrentIndex(int index) {
    if (index < noSelection || index >= segments_.size() || index == current_) return;
    current_ = index;
    update();
}

int SegmentedControl::segmentAt(double x, double width, int count) {
    if (count <= 0 || !(width > 0) || x < 0 || x >= width) return -1;
    return std::min(count - 1, int(std::floor(x / (width / count))));
}

QSize SegmentedControl::sizeHint() const {
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& segment : segments_) widest = std::max(widest, metrics.horizontalAdvance(segment));
    return {int(segments_.size()) * (widest + 20), metrics.height() + 8};
}

QString SegmentedControl::helpAt(double x) const {
    const int index = segmentAt(x, width(), int(segments_.size()));
    if (index >= 0 && index < segmentHelp_.size() && !segmentHelp_[index].isEmpty()) return segmentHelp_[index];
    return toolTip();
}

bool SegmentedControl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpAt(help->pos().x());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void SegmentedControl::choose(int index) {
    if (index < 0 || index >= segments_.size() || index == current_) return;
    current_ = index;
    update();
    if (onChange) onChange(index);
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    choose(segmentAt(event->position().x(), width(), int(segments_.size())));
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) return choose(current_ - 1);
    if (event->key() == Qt::Key_Right) return choose(current_ + 1);
    QWidget::keyPressEvent(event);
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawRoundedRect(bounds, 6, 6);
    if (segments_.isEmpty()) return;
    const double segment = bounds.width() / segments_.size();
    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF cell(bounds.left() + i * segment, bounds.top(), segment, bounds.height());
        if (i == current_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette().color(QPalette::Highlight));
            painter.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 5, 5);
        }
        painter.setPen(palette().color(i == current_ ? QPalette::HighlightedText : QPalette::ButtonText));
        painter.drawText(cell, Qt::AlignCenter, segments_[i]);
    }
}

}  // namespace velmorant
